// The road of a download to the management window: a consult of the demo
// company with NF-e, CT-e and the national NFS-e ticked, over the real
// components against the fake national services, queues what it finds on
// the real central stand-in; the stand-in integrates it, and the management
// window's own selects (NF-e, CT-e and NFS-e lists, the items of a note, the
// events of a note) read the new documents. A confirmation sent from the
// management window then shows in the NF-e list.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "QtTeste.h"
#include "dfe/core/ChaveAcesso.h"
#include "fakes/FakeDistribuicao.h"
#include "fakes/FakeNFSeNacional.h"
#include "fakes/TestPki.h"
#include "nfse/nacional/RegistroNacional.h"
#include "platform/DateTime.h"
#include "platform/Text.h"
#include "support/EmpresaDemonstracao.h"
#include "support/CentralRows.h"
#include "support/DocumentosRecebidos.h"
#include "support/Files.h"
#include "support/ServicosNacionaisFalsos.h"
#include "windows/download/ComponentesVORu.h"
#include "windows/download/ConsultaDFeControle.h"
#include "tests/windows/download/VisaoMuda.h"
#include "windows/items/ItensNFe.h"
#include "windows/manager/ConsultasGerenciar.h"
#include "windows/manager/EnvioManifesto.h"
#include "windows/manager/RepositorioGerenciar.h"
#include "windows/manager/TabelasGerenciar.h"

namespace app_DownloadAoGerenciarFimAFim_test {

namespace {

using apptest::EsperaAte;
using fakes::FakeNFSeNacional;
using platform::TMemTable;

const std::string kEmpresa = "1";  // the demo company, holder of the test certificate
const std::string kCNPJ = "11222333000181";
const std::string kFornecedor = "61585865000151";
const std::string kTransportadora = "02012862000160";
const std::string kPrestador = "33444555000166";

using downloadtest::VisaoMuda;

struct SemAcompanhamento : gerenciar::IAcompanhamentoEnvio {
  void Status(const std::string&) override {}
  void AvancaProgresso() override {}
  void SituacaoNota(int, const std::string&) override {}
  void Pausa(int) override {}
};

// A date-time of the layouts, in Brasília time.
std::string DataHora(platform::TDateTime t) { return platform::FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss\"-03:00\"", t); }

// The row of `tabela` whose `campo` holds `valor` (the table stays there); false when none.
bool Localiza(TMemTable& tabela, const char* campo, const std::string& valor) {
  for (tabela.First(); !tabela.Eof(); tabela.Next())
    if (tabela.FieldByName(campo).AsString() == valor) return true;
  return false;
}

class DownloadAoGerenciarFimAFim : public apptest::JanelaComServidor {
 protected:
  static admin::TDadosBasico Empresa() { return testsupport::EmpresaDemonstracao(); }

  // The first day of the previous month to today: the lists' default period.
  template <class Filtro>
  static Filtro Periodo(Filtro f) {
    int a, m, d;
    platform::DecodeDate(platform::Date(), a, m, d);
    f.De = platform::IncMonth(platform::EncodeDate(a, m, 1), -1);
    f.Ate = platform::Date();
    return f;
  }

  // Reads a list through the management window's reader; false when the read failed.
  static bool Le(TMemTable& t, void (*declara)(TMemTable&), const std::string& sql) {
    declara(t);
    return gerenciar::LeTabela(t, sql).Ok;
  }
};

TEST_F(DownloadAoGerenciarFimAFim, DocumentosBaixadosAparecemNoGerenciarEAConfirmacaoTambem) {
  nfse::RegistrarPadraoNacionalNFSe();  // as the program does at start-up
  testsupport::ServicosNacionaisFalsos servicos(home.path());
  ASSERT_EQ(testsupport::ServicosNacionaisFalsos::CertificadoNoServidor(kEmpresa), "");

  // Yesterday's documents: an NF-e with items (its acknowledgement is
  // registered and it is downloaded by key), a CT-e the company took, and a
  // national NFS-e it took.
  const platform::TDateTime ontem = platform::Now() - 1;
  const std::string chaveNFe = dfe::util::GerarChaveAcesso(35, ontem, kFornecedor, 1, 8101, 1, 10008101, 55);
  const std::string chaveCTe = dfe::util::GerarChaveAcesso(35, ontem, kTransportadora, 2, 1234, 1, 10001234, 57);
  const std::string chaveNFSe =
      "3550308"
      "22" +
      kPrestador + "0000000000077" + platform::FormatDateTime("yymm", ontem) + "000000077" + "3";
  servicos.distNFe.Responder(
      fakes::UmDocumento("procNFe_v4.00.xsd", testsupport::NFeProcComItens(chaveNFe, kCNPJ, DataHora(ontem))));
  servicos.distCTe.Responder(fakes::UmDocumento(
      "procCTe_v4.00.xsd", platform::ReplaceAll(testsupport::CTeProcTomador(chaveCTe, kTransportadora,
                                                                            "TRANSPORTADORA RAPIDO SUL LTDA", kCNPJ),
                                                "2024-06-01T07:30:00-03:00", DataHora(ontem))));
  FakeNFSeNacional api(servicos.srv);
  const std::string notaNFSe = platform::ReplaceAll(FakeNFSeNacional::NotaModelo(chaveNFSe, 77, 77),
                                                    "2026-03-10T09:00:00-03:00", DataHora(ontem));
  api.ResponderDFe(0,
                   FakeNFSeNacional::Lote("DOCUMENTOS_LOCALIZADOS", {FakeNFSeNacional::NFSe(1, chaveNFSe, notaNFSe)}));
  api.ResponderDFe(1,
                   FakeNFSeNacional::Lote("DOCUMENTOS_LOCALIZADOS", {FakeNFSeNacional::NFSe(1, chaveNFSe, notaNFSe)}));
  api.ResponderDFe(2, FakeNFSeNacional::Lote("NENHUM_DOCUMENTO_LOCALIZADO", {}, "null", "null", 404));
  testsupport::WriteFileBytes(home.path() / "VORuNFSeServicos.ini", api.SecaoTabela());
  fakes::SharedPki().WriteCaFile((home.path() / "ca.pem").string());

  // The consult, as "Consultar DF-e" runs it with NF-e, CT-e and the national NFS-e ticked.
  download::TComponentesDFe componentes = download::CriaComponentesVORu();
  for (auto* nfse : {componentes.NFSeConsultaNew.get(), componentes.NFSTomados.get()})
    nfse->SSL().ArquivoCA = (home.path() / "ca.pem").string();
  VisaoMuda visao;
  download::TConsultaDFeControle controle(visao, std::move(componentes), {}, [] {});
  controle.ChamaForm(Empresa());
  download::TOpcoesConsulta opcoes;
  opcoes.ConsultarNFSe = false;  // the municipal services are not played here
  opcoes.Nacional = true;
  auto consulta = [&] {
    EXPECT_TRUE(controle.ConsultarDFe(opcoes));
    EXPECT_TRUE(controle.AguardaFim(std::chrono::seconds(120)));
    return controle.Log().Texto();
  };
  const std::string log = consulta();
  ASSERT_NE(log.find("PROCESSO CONCLUIDO"), std::string::npos) << log;

  // The management window's NF-e list, with its default filters, shows the
  // note once the central server integrated it.
  // Each document comes in the round of the integration that took it: a
  // list is read until it shows the document.
  const auto integrado = [](TMemTable& lista, void (*declara)(TMemTable&), const std::string& sql,
                            const char* campo, const std::string& valor) {
    return EsperaAte([&] { return Le(lista, declara, sql) && Localiza(lista, campo, valor); }, 60000);
  };
  TMemTable nfe;
  const auto filtroNFe = Periodo(gerenciar::TFiltroNFe{});
  auto filtro = filtroNFe;
  ASSERT_TRUE(integrado(nfe, gerenciar::DeclaraNotaFiscal, gerenciar::MontaSQLNFe(filtro, kEmpresa), "NFE_CHAVE",
                        chaveNFe))
      << log;
  const std::string idNFe = nfe.FieldByName("NFE_ID").AsString();
  EXPECT_EQ(nfe.FieldByName("NFE_NUMERO").AsString(), "8101");
  EXPECT_EQ(nfe.FieldByName("NFE_CNPJ_EMIT").AsString(), "61.585.865/0001-51");
  EXPECT_EQ(nfe.FieldByName("NFE_RAZAO_EMIT").AsString(), "DISTRIBUIDORA CAPIXABA DE ALIMENTOS LTDA");
  EXPECT_EQ(nfe.FieldByName("NFSITUACAO").AsString(), "Autorizada");
  EXPECT_EQ(nfe.FieldByName("NFATUAL").AsString(), "Ciência Operação");
  EXPECT_DOUBLE_EQ(nfe.FieldByName("NFE_VALOR").AsFloat(), 3318.0);
  EXPECT_EQ(nfe.FieldByName("TIPOITEM").AsInteger(), 2) << "both items wait for their type";

  // Its items, as the items page reads them.
  itens::TItensNFeControle itensControle;
  itensControle.SetDadosBasicos(Empresa());
  TMemTable itens;
  ASSERT_TRUE(itensControle.CarregaItensNFe(idNFe, itens));
  ASSERT_EQ(itens.RecordCount(), 2);
  itens.First();
  EXPECT_EQ(itens.FieldByName("NFPROD_CODPROD_EMIT").AsString(), "AR-5KG");
  EXPECT_EQ(itens.FieldByName("NFPROD_CFOP").AsString(), "5102");
  EXPECT_DOUBLE_EQ(itens.FieldByName("NFPROD_VALOR_TOTAL").AsFloat(), 2850.0);
  EXPECT_EQ(itens.FieldByName("PRODUTOINTERNO").AsString(), "PRODUTO NÃO RELACIONADO");
  EXPECT_EQ(itens.FieldByName("INFOPEDIDO").AsString(), "PC-77 - 1");

  // Its events: the acknowledgement the download window sent.
  TMemTable eventos;
  ASSERT_TRUE(Le(eventos, gerenciar::DeclaraEventos, gerenciar::SQLEventosNota(idNFe)));
  EXPECT_TRUE(Localiza(eventos, "TPE_CODIGO", "210210"));

  // The CT-e list.
  TMemTable cte;
  ASSERT_TRUE(integrado(cte, gerenciar::DeclaraNotaFiscal,
                        gerenciar::MontaSQLCTe(Periodo(gerenciar::TFiltroCTe{}), kEmpresa), "NFE_CHAVE", chaveCTe))
      << log;
  EXPECT_EQ(cte.FieldByName("NFE_NUMERO").AsString(), "1234");
  EXPECT_EQ(cte.FieldByName("NFSITUACAO").AsString(), "Autorizado");
  EXPECT_EQ(cte.FieldByName("NFATUAL").AsString(), "Não Manifestada");
  EXPECT_EQ(cte.FieldByName("NFE_TOMADOR_CTE").AsString(), "S");

  // The NFS-e list.
  TMemTable nfse;
  ASSERT_TRUE(integrado(nfse, gerenciar::DeclaraNFSe,
                        gerenciar::MontaSQLNFSe(Periodo(gerenciar::TFiltroNFSe{}), kEmpresa), "NFSTM_COD_VERIFICACAO",
                        chaveNFSe))
      << log;
  EXPECT_EQ(nfse.FieldByName("NFSTM_NUMERO").AsString(), "77");
  EXPECT_EQ(nfse.FieldByName("NFSTM_SITUACAO").AsString(), "R");
  EXPECT_EQ(nfse.FieldByName("NFSTM_CNPJ_EMIT").AsString(), kPrestador);
  EXPECT_EQ(nfse.FieldByName("NFSTM__MUNICIPIO").AsString(), "SÃO PAULO");

  // A second consult brings the same documents again: nothing doubles.
  consulta();
  EXPECT_TRUE(EsperaAte([&] {
    return testsupport::ContaLinhas(
               "SELECT F.INTF_ID FROM INTEGRACAO_FILA F INNER JOIN NFE_PROCESSAMENTO P ON "
               "(P.NFPROC_ID = F.INTF_ID AND F.INTF_TABELA = 'NFE_PROCESSAMENTO') WHERE "
               "P.NFPROC_FK_EMPRESA = 1") ==
           testsupport::ContaLinhas(
               "SELECT NFPROC_ID FROM NFE_PROCESSAMENTO WHERE NFPROC_FK_EMPRESA = 1 AND "
               "NFPROC_REGISTRO_PROCESSADO = 'N'");
  }));
  EXPECT_EQ(
      testsupport::ContaLinhas("SELECT NFE_ID FROM NFE WHERE NFE_CHAVE IN ('" + chaveNFe + "', '" + chaveCTe + "')"),
      2);
  EXPECT_EQ(testsupport::ContaLinhas("SELECT NFPROD_ID FROM NFE_PROD WHERE NFPROD_FK_NFE = " + idNFe), 2);
  EXPECT_EQ(
      testsupport::ContaLinhas("SELECT NFSTM_ID FROM NFS_TOMADOS WHERE NFSTM_COD_VERIFICACAO = '" + chaveNFSe + "'"),
      1);
  EXPECT_EQ(testsupport::ContaLinhas("SELECT INTF_ID FROM INTEGRACAO_FILA WHERE INTF_SITUACAO = 'E'"), 0);

  // "Confirmar" on the note from the management window's send run ...
  ASSERT_TRUE(Localiza(nfe, "NFE_CHAVE", chaveNFe));
  for (nfe.First(); !nfe.Eof(); nfe.Next()) {
    nfe.Edit();
    nfe.FieldByName("selecionar").SetAsBoolean(nfe.FieldByName("NFE_CHAVE").AsString() == chaveNFe);
    nfe.Post();
  }
  nfe.SetFilter("selecionar = True");
  nfe.SetFiltered(true);
  nfe.First();
  gerenciar::TConfiguradorGerenciar configurador(Empresa());
  gerenciar::TComponentesGerenciar componentesGerenciar;
  SemAcompanhamento acompanhamento;
  gerenciar::TEnvioManifesto envio(configurador, componentesGerenciar, acompanhamento);
  ASSERT_EQ(envio.Executa(gerenciar::TOperacao::opConfirmacao, nfe, ""), gerenciar::kConfiguracaoPronta)
      << configurador.Mensagem();
  EXPECT_EQ(envio.Falhas(), 0) << envio.MensagemErro(std::stoi(idNFe));

  // ... and "Pesquisar" shows it confirmed.
  EXPECT_TRUE(EsperaAte(
      [&] {
        auto f = filtroNFe;
        f.Manifesto = gerenciar::TManifestoNFe::Todas;
        TMemTable t;
        return Le(t, gerenciar::DeclaraNotaFiscal, gerenciar::MontaSQLNFe(f, kEmpresa)) &&
               Localiza(t, "NFE_CHAVE", chaveNFe) && t.FieldByName("NFATUAL").AsString() == "Confirmada";
      },
      60000));
}

}  // namespace

}  // namespace app_DownloadAoGerenciarFimAFim_test
