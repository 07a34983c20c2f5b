// A note's correction letters (event 110110, numbered by nSeqEvento) from
// the distribution to the management window: the real NF-e and CT-e
// components against the fake national services queue what they find on the
// real central stand-in, run after run, in the order of each case (summaries
// and events, in separate runs or together, in reverse, read again, a queue
// write whose answer is lost); the stand-in integrates the queue, and the
// window's page of a note's events lists what it holds. Every order ends the
// same way: one queue row per letter, holding the letter itself, one event
// of the note per letter, and the latest letter on top of the page.
#include <gtest/gtest.h>

#include <atomic>

#include <chrono>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "QtTeste.h"
#include "dfe/core/ChaveAcesso.h"
#include "dfe/nfe/NSU.h"
#include "fakes/FakeDistribuicao.h"
#include "platform/Base64.h"
#include "platform/DateTime.h"
#include "platform/Text.h"
#include "platform/Zip.h"
#include "support/CentralComFalhas.h"
#include "support/CentralRows.h"
#include "support/DocumentosRecebidos.h"
#include "support/EmpresaDemonstracao.h"
#include "support/ServicosNacionaisFalsos.h"
#include "windows/download/ComponentesVORu.h"
#include "windows/download/ConsultaDFeControle.h"
#include "tests/windows/download/VisaoMuda.h"
#include "windows/manager/RepositorioGerenciar.h"

namespace app_CartasDeCorrecao_test {

namespace {

using apptest::EsperaAte;
using platform::TFieldType;
using platform::TMemTable;
using testsupport::TFalhaCentral;

const std::string kEmpresa = "1";  // the demo company, holder of the test certificate
const std::string kFornecedor = "61585865000151";
const std::string kTransportadora = "02012862000160";

using downloadtest::VisaoMuda;

// The registration of letter `seq`: a day apart, the later letter later.
std::string Registro(int seq) { return "2024-05-1" + std::to_string(seq) + "T10:00:00-03:00"; }
std::string Correcao(int seq) { return "Corrige o peso bruto, letra " + std::to_string(seq); }

// Letter `seq` of an NF-e, as its summary (resEvento) or itself (procEventoNFe).
std::string CartaNFe(const std::string& chave, int seq, bool resumo) {
  using platform::ReplaceAll;
  if (resumo)
    return ReplaceAll(ReplaceAll(ReplaceAll(fakes::XmlResEventoNFe(chave, "110110", seq), "2024-05-04T09:00:02-03:00",
                                            Registro(seq)),
                                 "2024-05-04T09:00:00-03:00", Registro(seq)),
                      "Ci&#234;ncia da Opera&ccedil;&atilde;o", "Carta de Correcao");
  return ReplaceAll(ReplaceAll(ReplaceAll(fakes::XmlProcEventoNFe(chave, "110110", seq), "2024-05-04T09:00:03-03:00",
                                          Registro(seq)),
                               "2024-05-04T09:00:00-03:00", Registro(seq)),
                    "<descEvento>Ciencia da Operacao</descEvento>",
                    "<descEvento>Carta de Correcao</descEvento><xCorrecao>" + Correcao(seq) + "</xCorrecao>");
}

// Letter `seq` of a CT-e (procEventoCTe).
std::string CartaCTe(const std::string& chave, int seq) {
  using platform::ReplaceAll;
  std::string xml = fakes::XmlProcEventoCTe(chave, "110110", seq);
  const auto de = xml.find("<evPrestDesacordo>"), ate = xml.find("</evPrestDesacordo>");
  xml = xml.substr(0, de) +
        "<evCCeCTe><descEvento>Carta de Correcao</descEvento><infCorrecao><grupoAlterado>ide</grupoAlterado>"
        "<campoAlterado>xObs</campoAlterado><valorAlterado>" + Correcao(seq) +
        "</valorAlterado></infCorrecao><xCondUso>Condicoes de uso</xCondUso></evCCeCTe>" +
        xml.substr(ate + std::string("</evPrestDesacordo>").size());
  return ReplaceAll(ReplaceAll(xml, "2024-06-02T11:00:04-03:00", Registro(seq)), "2024-06-02T11:00:00-03:00",
                    Registro(seq));
}

// The sequence an event document says it is (the first nSeqEvento in it).
int SequenciaDito(const std::string& xml) {
  const auto p = xml.find("<nSeqEvento>");
  return p == std::string::npos ? 0 : std::stoi(xml.substr(p + 12));
}

struct Caso {
  const char* nome;
  bool nfe;
  // One run each, with the documents the distribution adds for it: "R2" the
  // summary of letter 2, "E1" letter 1 itself. A run that starts with "*"
  // reads the company's range again from its start (a program killed before
  // it stored the NSU); with "!", the answer of the run's first queue write
  // of the note is lost on its way back (the stand-in did it).
  std::vector<const char*> consultas;
};

void PrintTo(const Caso& c, std::ostream* os) { *os << c.nome; }

class CartasDeCorrecao : public apptest::JanelaComServidor, public ::testing::WithParamInterface<Caso> {};

TEST_P(CartasDeCorrecao, CadaCartaUmaVezNaFilaENasNotasAUltimaNoTopo) {
  const Caso& caso = GetParam();
  testsupport::ServicosNacionaisFalsos servicos(home.path());
  ASSERT_EQ(testsupport::ServicosNacionaisFalsos::CertificadoNoServidor(kEmpresa), "");
  // Each case from NSU 0, documents dated 2024 taken.
  for (const char* campo : {"CONFIG_ULT_NSU", "CONFIG_UTL_NSU_CTE"})
    ASSERT_NE(testsupport::AlteraCampo("CONFIGURACAO", "CONFIG_FK_EMP", kEmpresa, campo, TFieldType::ftFloat, "0")
                  .find("Sucess:"),
              std::string::npos);
  ASSERT_NE(testsupport::AlteraCampo("CONFIGURACAO", "CONFIG_FK_EMP", kEmpresa, "CONFIG_DATA_INICIO_CONSULTA",
                                     TFieldType::ftDateTime, "01/01/2020")
                .find("Sucess:"),
            std::string::npos);

  // The note (each case its own), on the server with its XML.
  static int numero = 9100;
  ++numero;
  const platform::TDateTime ontem = platform::Now() - 1;
  const std::string chave = caso.nfe ? dfe::util::GerarChaveAcesso(35, ontem, kFornecedor, 1, numero, 1, numero, 55)
                                     : dfe::util::GerarChaveAcesso(35, ontem, kTransportadora, 2, numero, 1, numero, 57);
  const std::string idNota = std::to_string(900000 + numero);
  ASSERT_NE(testsupport::InsereLinha("NFE", "NFE_ID",
                                     {{"NFE_ID", static_cast<std::int64_t>(900000 + numero)},
                                      {"NFE_FK_EMPRESA", std::int64_t{1}},
                                      {"NFE_CHAVE", chave},
                                      {"NFE_TIPO", std::string(caso.nfe ? "N" : "C")},
                                      {"NFE_SITUACAO", std::string("A")},
                                      {"NFE_SIT_MANIFESTO", std::string("S")}})
                .find("Sucess:"),
            std::string::npos);
  ASSERT_NE(testsupport::InsereLinha("NFE_XML", "NFEXML_ID",
                                     {{"NFEXML_ID", static_cast<std::int64_t>(900000 + numero)},
                                      {"NFEXML_FK_NFE", static_cast<std::int64_t>(900000 + numero)},
                                      {"NFEXML_TP_ARQUIVO", std::string("1")}})
                .find("Sucess:"),
            std::string::npos);

  // The distribution answers what comes after the NSU asked for, and the
  // note to a request by its key (a summary's row is then complete).
  std::mutex trava;
  std::vector<fakes::DocDistribuido> documentos;
  (caso.nfe ? servicos.distNFe : servicos.distCTe).ResponderCom([&](const fakes::PedidoDistribuicao& p) {
    std::lock_guard<std::mutex> l(trava);
    fakes::RespostaDistribuicao r;
    if (p.forma != "distNSU")
      return fakes::UmDocumento("procNFe_v4.00.xsd", testsupport::NFeProcComItens(chave, "11222333000181",
                                                                                   "2024-05-10T08:00:00-03:00"));
    r.ultNSU = r.maxNSU = dfe::FormatarNSU(static_cast<std::int64_t>(documentos.size()));
    for (const auto& d : documentos)
      if (d.nsu > p.ultNSU) r.docs.push_back(d);
    if (!r.docs.empty()) r.cStat = 138;
    return r;
  });

  // A consult marked "!" loses the answer of its first queue write of the
  // note. The proxy's rule reads these while its server's threads live (they
  // outlive each consult), so they are made before it and outlive it.
  std::atomic<bool> perde{false}, perdida{false};
  testsupport::CentralComFalhas falhas(Servidor());
  falhas.WriteClientSettings(home.path());
  VisaoMuda visao;
  download::TConsultaDFeControle controle(visao, download::CriaComponentesVORu(), {}, [] {});
  controle.ChamaForm(testsupport::EmpresaDemonstracao());
  download::TOpcoesConsulta opcoes;
  opcoes.ConsultarNFe = caso.nfe;
  opcoes.ConsultarCTe = !caso.nfe;

  falhas.Regra([&](const fakes::Request& r) {
    if (!perde || (r.method != "PUT" && r.method != "POST") || r.path.find("NFE_PROCESSAMENTO") == std::string::npos ||
        r.body.find(chave) == std::string::npos || perdida.exchange(true))
      return TFalhaCentral::Nenhuma;
    return TFalhaCentral::PerdeResposta;
  });

  std::string log;
  for (const char* consulta : caso.consultas) {
    SCOPED_TRACE(std::string("consulta \"") + consulta + "\"");
    std::string docs = consulta;
    if (!docs.empty() && docs[0] == '*') {
      docs.erase(0, 1);
      ASSERT_NE(testsupport::AlteraCampo("CONFIGURACAO", "CONFIG_FK_EMP", kEmpresa,
                                         caso.nfe ? "CONFIG_ULT_NSU" : "CONFIG_UTL_NSU_CTE", TFieldType::ftFloat, "0")
                    .find("Sucess:"),
                std::string::npos);
    }
    perdida = false;
    perde = !docs.empty() && docs[0] == '!';
    if (perde) docs.erase(0, 1);
    const int falhasAntes = falhas.Falhas();
    {
      std::lock_guard<std::mutex> l(trava);
      std::istringstream quais(docs);
      for (std::string d; quais >> d;) {
        const int seq = d[1] - '0';
        const std::string nsu = dfe::FormatarNSU(static_cast<std::int64_t>(documentos.size()) + 1);
        if (!caso.nfe)
          documentos.push_back(fakes::DocGzip(nsu, "procEventoCTe_v4.00.xsd", CartaCTe(chave, seq)));
        else if (d[0] == 'R')
          documentos.push_back(fakes::DocGzip(nsu, "resEvento_v1.01.xsd", CartaNFe(chave, seq, true)));
        else
          documentos.push_back(fakes::DocGzip(nsu, "procEventoNFe_v1.00.xsd", CartaNFe(chave, seq, false)));
      }
    }
    ASSERT_TRUE(controle.ConsultarDFe(opcoes));
    ASSERT_TRUE(controle.AguardaFim(std::chrono::seconds(120)));
    log = controle.Log().Texto();
    // A lost answer holds its document for the next consult, and the run
    // ends saying so.
    ASSERT_NE(log.find(perde ? "PROCESSO ENCERRADO COM FALHAS" : "PROCESSO CONCLUIDO"), std::string::npos) << log;
    EXPECT_EQ(falhas.Falhas() - falhasAntes, perde ? 1 : 0) << log;
  }
  falhas.Regra({});

  // The queue: one row per letter, holding the letter itself.
  TMemTable fila;
  TRestEntityTrelvano leitor("", "", false);
  leitor.get(fila, "SELECT NFPROC_ID, NFPROC_XML_EVENTO FROM dbo.NFE_PROCESSAMENTO WHERE NFPROC_FK_EMPRESA = 1 AND "
                   "NFPROC_CHAVE = '" + chave + "' AND NFPROD_COD_EVENTO = '110110'");
  std::multiset<int> sequencias;
  std::vector<std::string> ids;
  if (fila.Active() && !fila.FindField("JSONNull"))
    for (fila.First(); !fila.Eof(); fila.Next()) {
      ids.push_back(fila.FieldByName("NFPROC_ID").AsString());
      std::string xml = platform::DecodeBase64(fila.FieldByName("NFPROC_XML_EVENTO").AsString());
      if (!caso.nfe) {
        std::string dentro;
        ASSERT_EQ(platform::UnzipFirstEntry(xml, 1 << 20, dentro), platform::ZipFirstEntryStatus::Ok);
        xml = dentro;
      }
      EXPECT_EQ(xml.find("<resEvento"), std::string::npos) << "only the summary of letter " << SequenciaDito(xml);
      sequencias.insert(SequenciaDito(xml));
    }
  EXPECT_EQ(sequencias, (std::multiset<int>{1, 2})) << log;

  // The stand-in integrates them: one event of the note per letter.
  const std::string esperando = "SELECT INTF_ID FROM INTEGRACAO_FILA WHERE INTF_TABELA = 'NFE_PROCESSAMENTO' AND "
                                "INTF_SITUACAO = 'P' AND INTF_ID IN (" +
                                [&] {
                                  std::string lista = "0";
                                  for (const auto& id : ids) lista += "," + id;
                                  return lista;
                                }() + ")";
  const std::string cartas = "SELECT NFE_EVENTOS_SEQUENCIA, NFE_EVENTOS_JUSTIFICATIVA FROM NFE_EVENTOS WHERE "
                             "NFE_EVENTOS_FK_NFE = " + idNota + " AND NFE_EVENTOS_FK_TP_EVENTO = 180";
  EXPECT_TRUE(EsperaAte(
      [&] { return testsupport::ContaLinhas(esperando) == 0 && testsupport::ContaLinhas(cartas) >= 2; }, 60000));
  TMemTable eventos;
  leitor.get(eventos, cartas + " ORDER BY NFE_EVENTOS_SEQUENCIA");
  std::vector<std::string> integradas;
  if (eventos.Active() && !eventos.FindField("JSONNull"))
    for (eventos.First(); !eventos.Eof(); eventos.Next())
      integradas.push_back(eventos.FieldByName("NFE_EVENTOS_SEQUENCIA").AsString() + " " +
                           eventos.FieldByName("NFE_EVENTOS_JUSTIFICATIVA").AsString());
  const std::vector<std::string> esperadas =
      caso.nfe ? std::vector<std::string>{"1 " + Correcao(1), "2 " + Correcao(2)} : std::vector<std::string>{"1 ", "2 "};
  EXPECT_EQ(integradas, esperadas);

  // The note's events page: both letters, the latest first.
  TMemTable pagina;
  ASSERT_TRUE(gerenciar::CarregaEventosNota(pagina, idNota));
  std::vector<std::string> linhas;
  for (pagina.First(); !pagina.Eof(); pagina.Next())
    linhas.push_back(pagina.FieldByName("TPE_CODIGO").AsString() + " " +
                     platform::FormatDateTime("yyyy-mm-dd", pagina.FieldByName("DATAEVENTO").AsDateTime()));
  EXPECT_EQ(linhas, (std::vector<std::string>{"110110 2024-05-12", "110110 2024-05-11"}));
}

INSTANTIATE_TEST_SUITE_P(
    Ordens, CartasDeCorrecao,
    ::testing::Values(Caso{"NFeInteirasEmConsultasSeparadas", true, {"E1", "E2"}},
                      Caso{"NFeResumosJuntosEInteirasJuntas", true, {"R1 R2", "E1 E2"}},
                      Caso{"NFeOrdemInversa", true, {"R2 R1", "E2 E1"}},
                      Caso{"NFeInteiraUmEResumoDois", true, {"E1", "R2", "E2"}},
                      Caso{"NFeLidasDeNovo", true, {"R1 E1 R2 E2", "*"}},
                      Caso{"NFeRespostaPerdidaAoCompletarOResumo", true, {"R1 R2", "!E1 E2", ""}},
                      Caso{"CTeEmConsultasSeparadas", false, {"E1", "E2"}},
                      Caso{"CTeJuntasELidasDeNovo", false, {"E1 E2", ""}},
                      Caso{"CTeOrdemInversa", false, {"E2", "E1"}},
                      Caso{"CTeRespostaPerdidaDaSegunda", false, {"E1", "!E2", ""}}),
    [](const ::testing::TestParamInfo<Caso>& i) { return i.param.nome; });

}  // namespace

}  // namespace app_CartasDeCorrecao_test
