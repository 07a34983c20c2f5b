/*
 * Tests the NF-e distribution service against a fake distribution endpoint prepared by
 * testdist::AmbienteDistribuicao. Each test queues replies with Responder and runs Executar. It
 * then checks the request the fake recorded (Pedidos), the parsed reply in retDistDFeInt, the
 * files written under the download and save folders, the status sequence and the captured log.
 * Queued replies are used one per Executar call in the order given, so a test that needs two
 * outcomes queues both first and calls Executar twice.
 */
#include <gtest/gtest.h>

#include "dfe/core/Exceptions.h"
#include "dfe/nfe/AmbienteDistribuicao.h"
#include "dfe/nfe/DistribuicaoDFe.h"
#include "dfe/nfe/NFeWebService.h"
#include "platform/Base64.h"

namespace nfe_DistribuicaoDFe_test {

namespace {

using namespace dfe;
using namespace dfe::nfe;
namespace fs = std::filesystem;

// Two distinct 44-digit access keys. Both carry model 55 in the model position, unlike the
// model-65 key used further down.
const std::string kChave = "35240511222333000181550010000001231123456786";
const std::string kChave2 = "35240511222333000181550010000001241123456780";
// The digits-only form of servico.CNPJCPF; the request is expected to carry this, so the
// punctuation is stripped before sending.
const std::string kCNPJ = "11222333000181";
// Saved downloads are expected to begin with exactly this declaration, followed directly by the
// document XML.
constexpr std::string_view kDeclaracao = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

class DistribuicaoNFe : public ::testing::Test {
 protected:
  DistribuicaoNFe() {
    // Binds the fake environment to the component's own configuration before any test changes it,
    // so settings made later through comp.Conf() reach the running service.
    amb.Configurar(comp, comp.Conf());
    // Keeps every log line for later assertions; the bool& out-parameter is ignored.
    comp.OnGerarLog = [this](const std::string& linha, bool&) { log.push_back(linha); };
    // Sent as the text "35" in the request's cUFAutor.
    servico.cUFAutor = 35;
    servico.CNPJCPF = "11.222.333/0001-81";
  }

  // Builds a fake reply with fixed ultNSU and maxNSU. maxNSU "000003000000000" parses to
  // 3000000000, which is beyond 32-bit int range, so the test compares it as a long long.
  static fakes::RespostaDistribuicao Resposta(int cStat, const std::string& xMotivo,
                                              std::vector<fakes::DocDistribuido> docs = {}) {
    fakes::RespostaDistribuicao r;
    r.cStat = cStat;
    r.xMotivo = xMotivo;
    r.ultNSU = "000000000000014";
    r.maxNSU = "000003000000000";
    r.docs = std::move(docs);
    return r;
  }

  // Declared before comp and servico and initialised first, because members are built in
  // declaration order and the constructor body then configures comp through it.
  testdist::AmbienteDistribuicao amb{fakes::FamiliaDist::NFe, "VORuNFeServicos", "NFe_AN_H",
                                     "NFeDistribuicaoDFe_1.01", "distDFeInt_v1.01.xsd"};
  testdist::TComponenteNFeTeste comp;
  // Built from comp, so it must follow comp in declaration order.
  TDistribuicaoDFe servico{comp};
  std::vector<std::string> log;
};

TEST_F(DistribuicaoNFe, DocumentosPorUltimoNSU) {
  amb.dist.Responder(Resposta(138, "Documento(s) localizado(s)",
                              {fakes::DocGzip("000000000000011", "resNFe_v1.01.xsd", fakes::XmlResNFe(kChave, kCNPJ, "A")),
                               fakes::DocGzip("000000000000012", "procNFe_v4.00.xsd",
                                              fakes::XmlNFeProc(kChave2, kCNPJ, "EMITENTE SA")),
                               fakes::DocGzip("000000000000013", "procEventoNFe_v1.00.xsd",
                                              fakes::XmlProcEventoNFe(kChave, "210210", 1)),
                               fakes::DocGzip("000000000000014", "resEvento_v1.01.xsd",
                                              fakes::XmlResEventoNFe(kChave, "210210", 1))}));
  // A short NSU is sent zero-padded to 15 digits: "10" becomes "000000000000010".
  servico.ultNSU = "10";
  ASSERT_TRUE(servico.Executar());

  const auto pedidos = amb.dist.Pedidos();
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_TRUE(pedidos[0].erros.empty()) << pedidos[0].erros.front();
  EXPECT_EQ(pedidos[0].versao, "1.01");
  EXPECT_EQ(pedidos[0].tpAmb, "2");
  EXPECT_EQ(pedidos[0].cUFAutor, "35");
  EXPECT_EQ(pedidos[0].CNPJ, kCNPJ);
  EXPECT_EQ(pedidos[0].forma, "distNSU");
  EXPECT_EQ(pedidos[0].ultNSU, "000000000000010");
  // The HTTPS request reached the fake server with a client certificate subject, so the
  // certificate was presented.
  EXPECT_FALSE(amb.srv.Requests()[0].clientSubject.empty());

  auto& ret = servico.retDistDFeInt();
  EXPECT_EQ(ret.cStat, 138);
  EXPECT_EQ(ret.maxNSUNumero(), 3000000000LL);
  EXPECT_EQ(servico.Msg(), "Documento(s) localizado(s)");

  const std::string down = amb.pastaDownload.string();
  // Notes are named key plus "-resNFe" or "-nfe". Events are named type code, then key, then
  // two-digit sequence, then the schema-derived suffix: for example "210210" + key +
  // "01-procEventoNFe.xml".
  const std::vector<std::string> esperados{
      down + "/" + kChave + "-resNFe.xml", down + "/" + kChave2 + "-nfe.xml",
      down + "/210210" + kChave + "01-procEventoNFe.xml", down + "/210210" + kChave + "01-resEventoNFe.xml"};
  // ListaArqs names all four documents even though only the two notes are written to disk below.
  EXPECT_EQ(servico.ListaArqs(), esperados);
  // NomeArq holds the name of the last document processed.
  EXPECT_EQ(servico.NomeArq(), esperados.back());
  EXPECT_EQ(ret.docZip.Items(1).NomeArq, esperados[1]);

  // Notes are saved; events only with SalvarEvento.
  EXPECT_EQ(testdist::ArquivosAbaixo(amb.pastaDownload),
            (std::vector<std::string>{kChave + "-resNFe.xml", kChave2 + "-nfe.xml"}));
  // The saved note is byte-for-byte the declaration followed by the decompressed XML.
  EXPECT_EQ(testsupport::ReadFileBytes(esperados[0]), std::string(kDeclaracao) + fakes::XmlResNFe(kChave, kCNPJ, "A"));

  // Request and reply traces in the save folder.
  const auto traces = testdist::ArquivosAbaixo(amb.pastaSalvar);
  // One request trace and one reply trace, with the request trace listed first.
  ASSERT_EQ(traces.size(), 2u);
  EXPECT_TRUE(traces[0].ends_with("-con-dist-dfe.xml"));
  EXPECT_TRUE(traces[1].ends_with("-dist-dfe.xml"));

  // The status goes to stDistDFeInt while the request runs, then back to stIdle.
  EXPECT_EQ(comp.Status, (std::vector<TStatusVORuNFe>{TStatusVORuNFe::stDistDFeInt, TStatusVORuNFe::stIdle}));
  ASSERT_FALSE(log.empty());
  // The last log line reports maxNSU in its 15-digit form.
  EXPECT_NE(log.back().find("Máximo NSU: 000003000000000"), std::string::npos);
}

TEST_F(DistribuicaoNFe, EventosSalvosComSalvarEvento) {
  // With SalvarEvento on, the event document is written as well as listed.
  comp.Conf().Arquivos().SalvarEvento = true;
  amb.dist.Responder(Resposta(138, "Documento(s) localizado(s)",
                              {fakes::DocGzip("000000000000013", "procEventoNFe_v1.00.xsd",
                                              fakes::XmlProcEventoNFe(kChave, "210210", 1))}));
  ASSERT_TRUE(servico.Executar());
  EXPECT_EQ(testdist::ArquivosAbaixo(amb.pastaDownload),
            (std::vector<std::string>{"210210" + kChave + "01-procEventoNFe.xml"}));
}

TEST_F(DistribuicaoNFe, NenhumDocumentoEUsoIndevido) {
  amb.dist.Responder(Resposta(137, "Nenhum documento localizado"));
  amb.dist.Responder(Resposta(656, "Rejeicao: Consumo Indevido"));
  // 137 (nothing found) counts as success and writes no files.
  EXPECT_TRUE(servico.Executar());
  EXPECT_TRUE(servico.ListaArqs().empty());
  // 656 makes Executar return false, and the service's xMotivo becomes Msg.
  EXPECT_FALSE(servico.Executar());
  EXPECT_EQ(servico.Msg(), "Rejeicao: Consumo Indevido");
  EXPECT_EQ(servico.retDistDFeInt().cStat, 656);
  // Passes whether the download folder was never created or is empty.
  EXPECT_FALSE(fs::exists(amb.pastaDownload) && !testdist::ArquivosAbaixo(amb.pastaDownload).empty());
}

TEST_F(DistribuicaoNFe, PorChaveEPorNSU) {
  amb.dist.Responder(Resposta(137, "Nenhum documento localizado"));
  // Surrounding spaces are trimmed before the key is sent.
  servico.chNFe = " " + kChave + " ";
  ASSERT_TRUE(servico.Executar());
  // With chNFe cleared and NSU set, the next query switches to consNSU.
  servico.chNFe.clear();
  servico.NSU = "3000000001";
  ASSERT_TRUE(servico.Executar());

  const auto pedidos = amb.dist.Pedidos();
  ASSERT_EQ(pedidos.size(), 2u);
  EXPECT_TRUE(pedidos[0].erros.empty());
  EXPECT_EQ(pedidos[0].forma, "consChNFe");
  EXPECT_EQ(pedidos[0].chave, kChave);
  EXPECT_TRUE(pedidos[1].erros.empty());
  EXPECT_EQ(pedidos[1].forma, "consNSU");
  // NSU "3000000001" is sent padded to 15 digits.
  EXPECT_EQ(pedidos[1].NSU, "000003000000001");
}

TEST_F(DistribuicaoNFe, NSUQueNaoENumeroNaoEEnviado) {
  // The last character is the letter O, not a zero, so validation throws before anything is sent.
  servico.ultNSU = "12O";
  try {
    servico.Executar();
    FAIL() << "sem exceção";
  } catch (const EVORuDFeException& e) {
    EXPECT_STREQ(e.what(), "NSU inválido: [12O]");
  }
  EXPECT_TRUE(amb.dist.Pedidos().empty());
  // The status returns to idle even though Executar threw.
  EXPECT_EQ(comp.Status.back(), TStatusVORuNFe::stIdle);
}

TEST_F(DistribuicaoNFe, ResultadoVazio) {
  const std::string envelope = fakes::EnvelopeResposta(fakes::FamiliaDist::NFe, "");
  amb.dist.ResponderBruto(envelope);
  try {
    servico.Executar();
    FAIL() << "sem exceção";
  } catch (const EVORuDFeException& e) {
    // The message is the fixed text, a CRLF, then the raw envelope, so the caller can see what
    // arrived.
    EXPECT_EQ(std::string(e.what()), "Erro ao obter resposta do webservice.\r\n" + envelope);
  }
}

TEST_F(DistribuicaoNFe, DocumentoCorrompidoNaoImpedeOsDemais) {
  std::string gz = fakes::Gzip(fakes::XmlResNFe(kChave2, kCNPJ, "B"));
  amb.dist.Responder(Resposta(138, "Documento(s) localizado(s)",
                              {{"000000000000011", "resNFe_v1.01.xsd", platform::EncodeBase64(gz.substr(0, 20))},
                               fakes::DocGzip("000000000000012", "resNFe_v1.01.xsd", fakes::XmlResNFe(kChave, kCNPJ, "A"))}));
  ASSERT_TRUE(servico.Executar());
  EXPECT_EQ(servico.ListaArqs().size(), 1u);
  EXPECT_EQ(testdist::ArquivosAbaixo(amb.pastaDownload), (std::vector<std::string>{kChave + "-resNFe.xml"}));
  // The broken document keeps its own Erro and is logged by NSU, and processing moves on to the
  // next document.
  EXPECT_FALSE(servico.retDistDFeInt().docZip.Items(0).Erro.empty());
  bool registrado = false;
  for (const auto& l : log) registrado |= l.starts_with("Documento NSU 000000000000011");
  EXPECT_TRUE(registrado);
}

// Names and folders come from digits of the reply only: a hostile key or
// name cannot place a file outside the download folder.
TEST_F(DistribuicaoNFe, DadosDaRespostaNaoEscolhemOCaminho) {
  // Both separations are on so that the name and the CNPJ would take part in the path.
  comp.Conf().Arquivos().DownloadDFe().SepararPorNome = true;
  comp.Conf().Arquivos().SepararPorCNPJ = true;
  amb.dist.Responder(Resposta(
      138, "Documento(s) localizado(s)",
      {fakes::DocGzip("1", "resNFe_v1.01.xsd", fakes::XmlResNFe("../../../fora/" + kChave, "../..", "../../fora")),
       fakes::DocGzip("2", "resNFe_v1.01.xsd", fakes::XmlResNFe("../../x", kCNPJ, "Y"))}));
  ASSERT_TRUE(servico.Executar());
  for (const auto& nome : servico.ListaArqs())
    EXPECT_EQ(fs::weakly_canonical(nome).string().rfind(amb.pastaDownload.string(), 0), 0u) << nome;
  // Every file under home is accounted for by the known folders plus two more, so nothing was
  // written elsewhere.
  EXPECT_EQ(testdist::ArquivosAbaixo(amb.home.path()).size(),
            testdist::ArquivosAbaixo(amb.pastaDownload).size() + testdist::ArquivosAbaixo(amb.pastaSalvar).size() +
                testdist::ArquivosAbaixo(amb.pastaSchemas).size() + 2);  // service table and CA file
  // Only one file results: the name reduced to "fora", the CNPJ taken from the certificate, and
  // the key's digits. The document whose key has no digits writes nothing.
  EXPECT_EQ(testdist::ArquivosAbaixo(amb.pastaDownload),
            (std::vector<std::string>{"fora/" + kCNPJ + "/" + kChave + "-resNFe.xml"}));  // CNPJ of the certificate
}

TEST_F(DistribuicaoNFe, ChaveDeModelo65UsaSecaoNFCe) {
  servico.chNFe = "35240511222333000181650010000001231123456786";
  // A model-65 key makes Executar throw before any request reaches the fake.
  EXPECT_THROW(servico.Executar(), EVORuDFeException);
  EXPECT_TRUE(amb.dist.Pedidos().empty());
}

TEST_F(DistribuicaoNFe, ModeloPorChave) {
  // In these cases only the model digits 65 give moNFCe; a blank key and model 57 both give moNFe.
  EXPECT_EQ(servico.ModeloDFPorChave("35240511222333000181650010000001231123456786"), TpcnModeloDF::moNFCe);
  EXPECT_EQ(servico.ModeloDFPorChave("   "), TpcnModeloDF::moNFe);
  EXPECT_EQ(servico.ModeloDFPorChave("35240511222333000181570010000001231123456786"), TpcnModeloDF::moNFe);
}

}  // namespace

}  // namespace nfe_DistribuicaoDFe_test
