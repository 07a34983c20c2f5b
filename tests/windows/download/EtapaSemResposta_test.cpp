// A step of the download run whose service does not answer (the connection
// refused, no answer in time, TLS refused, an HTTP error page, a reply that
// cannot be read) is a failed step, whichever step it is: the run ends "com
// falhas" naming the step and the service's address, says neither "não há
// notas", "não liberado" nor "concluída" for it, leaves every row of the
// company's queue exactly as it was (the next run asks again) and does not
// move the company's last consult. The real NF-e, CT-e and NFS-e components
// over mutual TLS, the fake services and the real central stand-in; each
// failing service is a loopback endpoint of its own.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ConsultaNFSeFixture.h"
#include "DownloadFixture.h"
#include "fakes/FakeDistribuicao.h"
#include "platform/Text.h"
#include "support/PortaFechada.h"
#include "support/ServidorParado.h"
#include "windows/download/ComponentesVORu.h"

namespace downloadtest {
namespace {
namespace download_EtapaSemResposta_test {

const std::string kFornecedor = "61585865000151";
const std::string kUltimaAntes = "02/01/2020 08:00:00";
// The time-out of a request when the service never answers: short, for the
// test's sake (the run's own is 45 s for NF-e and CT-e, 90 s for NFS-e); the
// others keep one the services that answer never come near.
constexpr int kTempoLimiteCurtoMs = 1000;
constexpr int kTempoLimiteMs = 20000;

// How the service fails.
enum class Falha { Recusada, SemRespostaNoPrazo, TlsRecusado, ErroHttp, RespostaIlegivel };
constexpr Falha kFalhas[] = {Falha::Recusada, Falha::SemRespostaNoPrazo, Falha::TlsRecusado, Falha::ErroHttp,
                             Falha::RespostaIlegivel};
const char* Nome(Falha f) {
  static const char* const kNomes[] = {"connection refused", "no answer in time", "TLS refused", "HTTP error page",
                                       "a reply that cannot be read"};
  return kNomes[static_cast<int>(f)];
}

// The step whose service fails, and the boxes the run has ticked for it.
enum class Passo { DistribuicaoNFe, SituacaoNFe, Manifesto, DistribuicaoCTe, NFSePrestados, NFSeTomados, NFSeNacional };

class EtapaSemResposta : public ConsultaNFSeTest {
 protected:
  void SetUp() override {
    ConsultaNFSeTest::SetUp();
    servicos = std::make_unique<testsupport::ServicosNacionaisFalsos>(home.path());
    // Every request to the NF-e distribution answers "nothing new".
    servicos->distNFe.Responder({});
    servicos->distCTe.Responder({});
    RespondeTomados({});
    servico.Responder("/proprio", testnfse::kAcaoFaixa, Lista("ConsultarNfseFaixa", {}));
    certificadoImpostor = fakes::SharedPki().IssueServer("outro.exemplo.com.br");
    fakes::TlsServer::Options opcoes;
    opcoes.serverCertificate = &certificadoImpostor;
    impostor = std::make_unique<fakes::TlsServer>(fakes::SharedPki(), opcoes);
    erroHttp.OnAnyOther([](const fakes::Request&) { return FakeNFSe::PaginaHtml(503, "Service Unavailable"); });
    ilegivel.OnAnyOther(
        [](const fakes::Request&) { return fakes::Reply::Ok("isto não é uma resposta do serviço", "text/plain"); });
  }

  // The address of a service (its path) where it fails so.
  std::string Endereco(Falha f, const std::string& path) const {
    switch (f) {
      case Falha::Recusada: return "https://127.0.0.1:" + std::to_string(portaFechada) + path;
      case Falha::SemRespostaNoPrazo: return "https://127.0.0.1:" + std::to_string(parado.Porta()) + path;
      case Falha::TlsRecusado: return impostor->Url(path);
      case Falha::ErroHttp: return erroHttp.Url(path);
      case Falha::RespostaIlegivel: return ilegivel.Url(path);
    }
    return {};
  }

  // The NF-e and CT-e services' table: the fakes, but the one given.
  void TabelaNFe(const std::string& distribuicao, const std::string& eventos, const std::string& situacao,
                 const std::string& cte) const {
    std::ofstream(home.path() / "VORuNFeServicos.ini")
        << "[NFe_AN_H]\nNFeDistribuicaoDFe_1.01=" << distribuicao << "\nRecepcaoEvento_4.00=" << eventos
        << "\n[NFe_SP_H]\nRecepcaoEvento_4.00=" << eventos << "\nNfeConsultaProtocolo_4.00=" << situacao << "\n";
    std::ofstream(home.path() / "VORuCTeServicos.ini") << "[CTe_AN_H]\nCTeDistribuicaoDFe_1.00=" << cte << "\n";
  }

  // The company's queue: a note waiting for its XML, an event of another note
  // waiting for it and, when asked, a typed key (which every run works on).
  void FilaPendente(bool chaveInformada) {
    using platform::TFieldType;
    TRestEntityTrelvano seq("", "", false);
    const struct {
      int numero;
      const char* tipo;
      const char* registro;
      const char* evento;
    } linhas[] = {{901, "N", "F", ""}, {902, "N", "P", ""}, {903, "E", "P", "110110"}};
    for (const auto& l : linhas)
      if (chaveInformada || *l.registro != 'F')
        Insere("NFE_PROCESSAMENTO",
               {{"NFPROC_ID", TFieldType::ftInteger, std::to_string(seq.getID("GERA_ID_PROCESSAMENTO"))},
                {"NFPROC_FK_EMPRESA", TFieldType::ftInteger, Id()},
                {"NFPROC_CHAVE", TFieldType::ftString, Chave(kFornecedor, l.numero)},
                {"NFPROC_TIPO", TFieldType::ftString, l.tipo},
                {"NFPROC_SITUACAO_NFE", TFieldType::ftInteger, "1"},
                {"NFPROC_REGISTRO_PROCESSADO", TFieldType::ftString, l.registro},
                {"NFPROC_SITUACAO_MANIFESTO", TFieldType::ftString, "S"},
                {"NFPROD_COD_EVENTO", TFieldType::ftString, l.evento},
                {"NFPROC_CNPJ_EMIT", TFieldType::ftString, kFornecedor},
                {"NFPROC_DATA_HORA_GRAVACAO", TFieldType::ftDateTime,
                 platform::FormatDateTime("dd/mm/yyyy hh:nn:ss", platform::Now() - 2 + l.numero / 10000.0)}});
  }

  // Every row of the company's queue, every column as the server holds it.
  std::string Fila() {
    platform::TMemTable t;
    Le(t, "SELECT * FROM NFE_PROCESSAMENTO WHERE NFPROC_FK_EMPRESA = " + Id() + " ORDER BY NFPROC_ID");
    std::string texto;
    if (t.FindField("JSONNull")) return texto;
    for (t.First(); !t.Eof(); t.Next()) {
      for (std::size_t i = 0; i < t.FieldCount(); ++i)
        texto += t.Fields(i).FieldName() + "=" + t.Fields(i).AsString() + ";";
      texto += "\n";
    }
    return texto;
  }
  std::string UltimaConsulta() {
    return Valor("SELECT CONS_DTHR_CONSULTA_SEFAZ FROM EMPRESA_CONSULTA_SEFAZ WHERE CONS_FK_EMPRESA = " + Id(),
                 "CONS_DTHR_CONSULTA_SEFAZ");
  }
  int ChamadasPorChave() {
    return ContaLinhas("SELECT ORCDL_CHAVE FROM ORCAMENTO_DOWNLOAD WHERE ORCDL_FK_EMPRESA = " + Id());
  }

  // The controller over the real components, every request with that
  // time-out.
  void NovoControleReal(int tempoLimiteMs) {
    TComponentesDFe c = CriaComponentesVORu();
    ConfiaNaAutoridade(c, tempoLimiteMs);
    c.TimeOutDFe = tempoLimiteMs;
    controle = std::make_unique<TConsultaDFeControle>(visao, std::move(c), relogio.Funcao(), [] {},
                                                      relogio.Decorrido());
    controle->ChamaForm(dados);
  }

  std::unique_ptr<testsupport::ServicosNacionaisFalsos> servicos;
  const int portaFechada = testsupport::PortaFechada();
  testsupport::ServidorParado parado;
  fakes::TestCert certificadoImpostor;
  std::unique_ptr<fakes::TlsServer> impostor;
  fakes::TlsServer erroHttp{fakes::SharedPki()};
  fakes::TlsServer ilegivel{fakes::SharedPki()};
};

TEST_F(EtapaSemResposta, EveryStepOfTheRunIsAFailedStepAndNoRowChanges) {
  ASSERT_TRUE(ComponentesVORuDisponiveis()) << "the real NF-e and CT-e components are part of every build";
  const std::string distribuicao = servicos->distNFe.Url(), eventos = servicos->eventos.Url(),
                    situacao = servicos->consulta.Url(), cte = servicos->distCTe.Url();
  struct Caso {
    Passo passo;
    const char* nome;
    std::vector<std::string> etapas;  // the failed steps, as the run's end names them
    std::vector<std::string> nunca;   // what the log never says for them
  };
  const Caso casos[] = {
      {Passo::DistribuicaoNFe, "NF-e distribution (by NSU and by key)",
       {"download da NF-e por chave", "consulta NF-e"}, {"DOWNLOAD NÃO LIBERADO", "DOWNLOAD LIBERADO"}},
      {Passo::SituacaoNFe, "situation of a pending note", {"consulta da situação da NF-e"},
       {"DOWNLOAD NÃO LIBERADO", "CONFIGURANDO DADOS PARA ENVIO"}},
      {Passo::Manifesto, "recipient's manifest", {"manifesto do destinatário"},
       {"DOWNLOAD NÃO LIBERADO", "CONFIGURANDO DADOS PARA DOWNLOAD DA NF-E"}},
      {Passo::DistribuicaoCTe, "CT-e distribution", {"consulta CT-e"}, {}},
      {Passo::NFSePrestados, "municipal NFS-e issued", {"consulta NFS-e de serviços prestados"},
       {"NÃO HÁ NOTAS DE SERVIÇOS PRESTADAS"}},
      {Passo::NFSeTomados, "municipal NFS-e taken", {"consulta NFS-e de serviços tomados [ itatiba ]"}, {}},
      {Passo::NFSeNacional, "national NFS-e", {TConsultaNFSe::EtapaNacional()},
       {"NÃO HÁ NOTAS SERVIÇO PADRÃO NACIONAL"}},
  };
  // The path of each step's service, where its failing one answers too.
  const std::map<Passo, std::string> caminhos{{Passo::DistribuicaoNFe, "/ws/distribuicao"},
                                              {Passo::SituacaoNFe, "/ws/consultaprotocolo"},
                                              {Passo::Manifesto, "/ws/recepcaoevento"},
                                              {Passo::DistribuicaoCTe, "/ws/cte/distribuicao"},
                                              {Passo::NFSePrestados, "/proprio"},
                                              {Passo::NFSeTomados, "/m3523404"},
                                              {Passo::NFSeNacional, FakeNFSeNacional::kBaseDistribuicao}};
  for (const Caso& c : casos) {
    for (const Falha f : kFalhas) {
      SCOPED_TRACE(std::string(c.nome) + ", " + Nome(f));
      NovaEmpresaNFSe();
      Insere("EMPRESA_CONSULTA_SEFAZ", {{"CONS_FK_EMPRESA", platform::TFieldType::ftInteger, Id()},
                                        {"CONS_DTHR_CONSULTA_SEFAZ", platform::TFieldType::ftDateTime, kUltimaAntes},
                                        {"CONS_FK_CT_USUARIO", platform::TFieldType::ftInteger, "1"}});
      // The typed keys are worked on by every run: the NF-e side's own steps
      // have one.
      const bool ladoNFe = c.passo == Passo::DistribuicaoNFe || c.passo == Passo::SituacaoNFe ||
                           c.passo == Passo::Manifesto;
      FilaPendente(ladoNFe);
      const std::string filaAntes = Fila(), ultimaAntes = UltimaConsulta();
      ASSERT_FALSE(ultimaAntes.empty());

      // The failing service's address, and the boxes its step needs.
      const std::string falho = Endereco(f, caminhos.at(c.passo));
      TOpcoesConsulta o;
      o.ConsultarNFe = o.ConsultarCTe = o.ConsultarNFSe = o.Nacional = false;
      const auto qual = [&](Passo p, const std::string& bom) { return c.passo == p ? falho : bom; };
      TabelaNFe(qual(Passo::DistribuicaoNFe, distribuicao), qual(Passo::Manifesto, eventos),
                qual(Passo::SituacaoNFe, situacao), qual(Passo::DistribuicaoCTe, cte));
      std::string secaoNacional = api.SecaoTabela();
      if (c.passo == Passo::NFSeNacional)
        secaoNacional = platform::ReplaceAll(secaoNacional, srvNacional.Url(FakeNFSeNacional::kBaseDistribuicao), falho);
      EscreveTabelaNFSe(home.path(),
                        {.secaoNacional = secaoNacional,
                         .enderecoProprio = qual(Passo::NFSePrestados, servico.Url("/proprio")),
                         .enderecoTomados = [&](int m) {
                           const std::string bom = servico.Url("/m" + std::to_string(m));
                           return m == 3523404 ? qual(Passo::NFSeTomados, bom) : bom;
                         }});
      switch (c.passo) {
        case Passo::DistribuicaoNFe:
        case Passo::SituacaoNFe:
        case Passo::Manifesto: o.ConsultarNFe = true; break;
        case Passo::DistribuicaoCTe: o.ConsultarCTe = true; break;
        case Passo::NFSePrestados:
        case Passo::NFSeTomados: o.ConsultarNFSe = true; break;
        case Passo::NFSeNacional: o.Nacional = true; break;
      }

      NovoControleReal(f == Falha::SemRespostaNoPrazo ? kTempoLimiteCurtoMs : kTempoLimiteMs);
      const std::string log = Executa(o);
      const TFimConsulta fim = visao.Fim();

      EXPECT_EQ(fim.Desfecho, TDesfecho::ComFalhas) << log;
      EXPECT_EQ(fim.Titulo(), "Consulta encerrada com falhas");
      EXPECT_EQ(log.find("PROCESSO CONCLUIDO"), std::string::npos) << log;
      const auto fimDoLog = log.find("PROCESSO ENCERRADO COM FALHAS");
      EXPECT_NE(fimDoLog, std::string::npos) << log;
      const std::string linhasFinais = fimDoLog == std::string::npos ? std::string() : log.substr(fimDoLog);
      for (const std::string& etapa : c.etapas) {
        bool nomeada = false;
        for (const TFalhaEtapa& falha : fim.Falhas)
          nomeada = nomeada || (falha.Etapa == etapa && falha.Causa.find(falho) != std::string::npos);
        EXPECT_TRUE(nomeada) << etapa << " with " << falho << "\n" << fim.Detalhe();
        EXPECT_NE(linhasFinais.find(platform::AnsiUpperCase(etapa)), std::string::npos) << linhasFinais;
      }
      // The log keeps an address's letters as they are.
      EXPECT_NE(linhasFinais.find(falho), std::string::npos) << linhasFinais;
      for (const std::string& texto : c.nunca) EXPECT_EQ(log.find(texto), std::string::npos) << texto << "\n" << log;

      EXPECT_EQ(Fila(), filaAntes) << log;
      EXPECT_EQ(UltimaConsulta(), ultimaAntes);
      // At most the one call that found the download service silent.
      EXPECT_EQ(ChamadasPorChave(), c.passo == Passo::DistribuicaoNFe ? 1 : 0) << log;
      controle.reset();
    }
  }
}

}  // namespace download_EtapaSemResposta_test
}  // namespace
}  // namespace downloadtest
