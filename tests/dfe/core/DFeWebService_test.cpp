/*
 * Tests the TDFeWebService Executar cycle against a local mutual-TLS test server. A subclass
 * supplies the URL, service, SOAP action and message body; the base class wraps them in a SOAP 1.2
 * envelope, sends it, saves the request and reply files, logs, and hands the reply to the
 * subclass's TratarResposta. The fixture installs a test client certificate, a save directory, a
 * CA file from the shared test PKI, and a log hook, and it registers the status route. Tests
 * inspect the server's recorded requests, the saved files and the log. They cover the save and
 * display switches, SOAP action and header variants, missing steps, an expired certificate, failed
 * replies, retries and time-outs.
 */
#include "dfe/core/DFeWebService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>

#include "dfe/core/DFeUtil.h"
#include "dfe/core/VORuDFe.h"
#include "fakes/DFeSSLFacade.h"
#include "fakes/TestPki.h"
#include "fakes/TlsServer.h"
#include "platform/DateTime.h"
#include "support/Files.h"
#include "support/TempDir.h"
#include "support/Messages.h"

namespace {

using namespace dfe;
namespace fs = std::filesystem;

const std::string kNS = "http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4";
const std::string kPedido =
    "<consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
    "<cUF>35</cUF><xServ>STATUS</xServ></consStatServ>";
const std::string kRetorno =
    "<retConsStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
    "<cStat>107</cStat><xMotivo>Serviço em Operação</xMotivo></retConsStatServ>";
// The reply wraps kRetorno in nfeResultMsg inside the SOAP body; its lowercase utf-8 declaration
// is what the extracted return keeps.
const std::string kResposta =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\">"
    "<soap:Body><nfeResultMsg xmlns=\"" + kNS + "\">" + kRetorno + "</nfeResultMsg></soap:Body></soap:Envelope>";

// The service status consult, as a model component's service would build it.
class TWSStatusServico : public TDFeWebService {
 public:
  // Clear is called from the derived constructor, where the override is reachable, so the file
  // stems are set before the first Executar.
  TWSStatusServico(TVORuDFe& dono, std::string url) : TDFeWebService(dono), FUrl(std::move(url)) { Clear(); }
  void Clear() override {
    TDFeWebService::Clear();
    // The stems become the saved names ped-sta.xml, ped-sta-soap.xml, sta.xml and sta-soap.xml.
    FPArqEnv = "ped-sta";
    FPArqResp = "sta";
  }
  // "*" sends no SOAPAction header and an empty value raises an error, as
  // SoapActionAndHeaderVariants shows.
  std::string Acao = kNS + "/nfeStatusServicoNF";
  bool SemCabecalho = false;

 protected:
  void DefinirURL() override {
    FPURL = FUrl;
    FPVersaoServico = "4.00";
  }
  void DefinirServicoEAction() override {
    FPServico = kNS;
    FPSoapAction = Acao;
    // Clearing the header element removes soap12:Header from the envelope entirely.
    if (SemCabecalho) FPHeaderElement.clear();
  }
  void DefinirDadosMsg() override { FPDadosMsg = kPedido; }
  std::string GerarVersaoDadosSoap() override { return "<versaoDados>4.00</versaoDados>"; }
  // ChecarRespostaVazia raises "Erro ao obter resposta do webservice." followed by the raw reply
  // when no group was extracted; success requires cStat 107.
  bool TratarResposta() override {
    FPRetWS = util::ExtrairGrupoXml(FPRetornoWS, "retConsStatServ", "http://www.portalfiscal.inf.br/nfe");
    ChecarRespostaVazia();
    FPMsg = "Serviço em Operação";
    return FPRetWS.find("<cStat>107</cStat>") != std::string::npos;
  }
  // This becomes the final log line after a successful exchange.
  std::string MontarMsgLog() override { return "Status: " + FPMsg; }

 private:
  std::string FUrl;
};

// A service that provides none of the steps.
class TWSIncompleto : public TDFeWebService {
 public:
  using TDFeWebService::TDFeWebService;
};

class DFeWebService : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& c = dfe.Configuracoes();
    fakes::ConfigurarCertificadoDeTeste(c);
    c.Arquivos().SetPathSalvar((dir.path() / "Docs").string());
    c.WebServices().Salvar = true;
    fakes::SharedPki().WriteCaFile((dir.path() / "ca.pem").string());
    dfe.SSL().ArquivoCA = (dir.path() / "ca.pem").string();
    // Collects every log line so tests can check order and "ERRO: " entries.
    dfe.OnGerarLog = [this](const std::string& linha, bool&) { log.push_back(linha); };
    srv.On("/ws/NFeStatusServico4.asmx", fakes::Reply::Ok(kResposta));
  }

  // The saved files, name without the time prefix -> content.
  std::map<std::string, std::string> Arquivos() {
    std::map<std::string, std::string> out;
    if (!fs::exists(dir.path() / "Docs")) return out;
    for (const auto& e : fs::directory_iterator(dir.path() / "Docs")) {
      const std::string nome = e.path().filename().string();
      // Saved names start with a 14-digit timestamp and a dash, so the name proper starts at index
      // 15.
      EXPECT_EQ(nome.find('-'), 14u) << nome;  // yyyymmddhhnnss-
      out[nome.substr(15)] = testsupport::ReadFileBytes(e.path());
    }
    return out;
  }

  testsupport::TempDir dir;
  fakes::TlsServer srv{fakes::SharedPki()};
  TVORuDFe dfe;
  std::vector<std::string> log;
};

const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

TEST_F(DFeWebService, OneExchangeOverMutualTlsWithRequestAndReplyFiles) {
  TWSStatusServico ws(dfe, srv.Url("/ws/NFeStatusServico4.asmx"));
  ASSERT_TRUE(ws.Executar());
  // The message part keeps the reply's declaration.
  const std::string retorno = "<?xml version=\"1.0\" encoding=\"utf-8\"?>" + kRetorno;
  // RetWS keeps the reply's lowercase declaration, not the UTF-8 one added to outgoing files.
  EXPECT_EQ(ws.RetWS(), retorno);
  EXPECT_EQ(ws.Msg(), "Serviço em Operação");

  // The header carries cUF plus the versaoDados fragment from GerarVersaoDadosSoap; the body is
  // kPedido unchanged.
  const std::string envelope =
      "<soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
      "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">"
      "<soap12:Header><nfeCabecMsg xmlns=\"" + kNS + "\"><cUF>35</cUF><versaoDados>4.00</versaoDados></nfeCabecMsg>"
      "</soap12:Header><soap12:Body><nfeDadosMsg xmlns=\"" + kNS + "\">" + kPedido +
      "</nfeDadosMsg></soap12:Body></soap12:Envelope>";
  auto reqs = srv.Requests();
  ASSERT_EQ(reqs.size(), 1u);
  // The sent body is the envelope with a UTF-8 declaration prepended.
  EXPECT_EQ(reqs[0].body, kDecl + envelope);
  // The server records the certificate the client presented in the handshake, proving mutual TLS
  // used the configured one.
  EXPECT_EQ(reqs[0].clientSerial, fakes::SharedPki().Client().certificate.SerialHex());
  // The action goes out wrapped in double quotes.
  EXPECT_EQ(reqs[0].Header("SOAPAction"), "\"" + kNS + "/nfeStatusServicoNF\"");

  const auto arquivos = Arquivos();
  ASSERT_EQ(arquivos.size(), 4u);
  EXPECT_EQ(arquivos.at("ped-sta.xml"), kDecl + kPedido);
  EXPECT_EQ(arquivos.at("ped-sta-soap.xml"), kDecl + envelope);
  EXPECT_EQ(arquivos.at("sta.xml"), retorno);
  EXPECT_EQ(arquivos.at("sta-soap.xml"), kResposta);
  // The base class logs "Inicio" plus the class name before sending, then the MontarMsgLog text.
  EXPECT_EQ(log, (std::vector<std::string>{"Inicio TWSStatusServico", "Status: Serviço em Operação"}));
}

TEST_F(DFeWebService, SaveSwitchesAndDisplayHook) {
  dfe.Configuracoes().WebServices().Salvar = false;
  dfe.Configuracoes().WebServices().Visualizar = true;
  std::vector<std::string> exibidas;
  dfe.OnExibirMensagem = [&](const std::string& m) { exibidas.push_back(m); };
  TWSStatusServico ws(dfe, srv.Url("/ws/NFeStatusServico4.asmx"));
  ASSERT_TRUE(ws.Executar());
  const auto arquivos = Arquivos();
  // With Salvar off, only the plain request and reply files remain; the -soap files depend on that
  // switch.
  EXPECT_EQ(arquivos.size(), 2u);
  EXPECT_TRUE(arquivos.count("ped-sta.xml") && arquivos.count("sta.xml"));
  // Only the line asked to be shown reaches the display hook.
  EXPECT_EQ(exibidas, (std::vector<std::string>{"Status: Serviço em Operação"}));
}

TEST_F(DFeWebService, SoapActionAndHeaderVariants) {
  TWSStatusServico semAcao(dfe, srv.Url("/ws/NFeStatusServico4.asmx"));
  semAcao.Acao = "*";
  semAcao.SemCabecalho = true;
  ASSERT_TRUE(semAcao.Executar());
  auto reqs = srv.Requests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].Header("SOAPAction"), "");
  EXPECT_EQ(reqs[0].body.find("Header"), std::string::npos);
  // "*" also reads back as an empty SoapAction.
  EXPECT_EQ(semAcao.SoapAction(), "");

  TWSStatusServico vazia(dfe, srv.Url("/ws/NFeStatusServico4.asmx"));
  vazia.Acao.clear();
  EXPECT_EQ(testsupport::MessageOf([&] { vazia.Executar(); }), "SoapAction não definido para: TWSStatusServico");
  TWSStatusServico semUrl(dfe, "");
  EXPECT_EQ(testsupport::MessageOf([&] { semUrl.Executar(); }), "URL não definida para: TWSStatusServico");
  // The missing-action and missing-URL failures happen before any request leaves.
  EXPECT_EQ(srv.Requests().size(), 1u) << "nothing sent";

  TWSIncompleto incompleto(dfe);
  EXPECT_EQ(testsupport::MessageOf([&] { incompleto.Executar(); }), "DefinirURL não implementado para: TWSIncompleto");
  // Failures are logged with an "ERRO: " prefix before being rethrown.
  EXPECT_EQ(log.back(), "ERRO: DefinirURL não implementado para: TWSIncompleto");
}

TEST_F(DFeWebService, ExpiredCertificate) {
  const fakes::TestCert vencido = fakes::SharedPki().IssueClient("EMPRESA VENCIDA:11222333000181", -1);
  dfe.Configuracoes().Certificados().SetDadosPFX(fakes::SharedPki().Pfx(vencido, "1234"));
  TWSStatusServico ws(dfe, srv.Url("/ws/NFeStatusServico4.asmx"));
  const std::string msg = testsupport::MessageOf([&] { ws.Executar(); });
  // The expiry date is formatted dd/mm/yyyy from the loaded certificate.
  EXPECT_EQ(msg, "Data de Validade do Certificado já expirou: " +
                     platform::FormatDateTime("dd/mm/yyyy", dfe.SSL().CertDataVenc()));
  EXPECT_EQ(log.back(), "ERRO: " + msg);
  EXPECT_TRUE(srv.Requests().empty());
  EXPECT_EQ(Arquivos().count("ped-sta.xml"), 1u) << "the request is saved before the send";
  EXPECT_EQ(Arquivos().count("sta.xml"), 0u);

  // Unchecked, the send is attempted (and the test server refuses the
  // expired client certificate during the handshake).
  dfe.Configuracoes().Certificados().VerificarValidade = false;
  // With the check off, transport failures surface prefixed "Erro Interno: ".
  EXPECT_EQ(testsupport::MessageOf([&] { ws.Executar(); }).rfind("Erro Interno: ", 0), 0u);
}

TEST_F(DFeWebService, FailedRepliesAndRetries) {
  // An answer without the message part: the reply files are still saved.
  srv.On("/vazio", fakes::Reply::Ok("<soap:Envelope/>"));
  TWSStatusServico vazio(dfe, srv.Url("/vazio"));
  // The message is the fixed text, CRLF, then the raw reply.
  EXPECT_EQ(testsupport::MessageOf([&] { vazio.Executar(); }), "Erro ao obter resposta do webservice.\r\n<soap:Envelope/>");
  EXPECT_EQ(Arquivos().count("sta-soap.xml"), 1u);

  // An HTTP error: the facade's text, no reply files.
  fs::remove_all(dir.path() / "Docs");
  srv.On("/erro", fakes::Reply::Status(500, "falhou"));
  TWSStatusServico erro(dfe, srv.Url("/erro"));
  const std::string msg = testsupport::MessageOf([&] { erro.Executar(); });
  EXPECT_EQ(msg.rfind("Erro Interno: ", 0), 0u) << msg;
  // The HTTP status is carried inside the facade's text.
  EXPECT_NE(msg.find("Erro HTTP: 500"), std::string::npos);
  EXPECT_EQ(Arquivos().count("sta.xml"), 0u);

  // The transmit-error handler asks for one more attempt.
  std::atomic<int> chamadas{0};
  srv.On("/instavel", [&](const fakes::Request&) {
    // The first call answers 503 and later calls succeed, so a single retry is enough.
    return ++chamadas == 1 ? fakes::Reply::Status(503) : fakes::Reply::Ok(kResposta);
  });
  int erros = 0;
  dfe.OnTransmitError = [&](int32_t http, int32_t, const std::string&, const std::string&, const std::string&,
                            bool& retentar, bool&) {
    EXPECT_EQ(http, 503);
    // A retry is asked only on the first error; the test expects exactly two server calls.
    retentar = ++erros == 1;
  };
  TWSStatusServico instavel(dfe, srv.Url("/instavel"));
  EXPECT_TRUE(instavel.Executar());
  EXPECT_EQ(chamadas.load(), 2);
}

TEST_F(DFeWebService, TimeOutIsRaisedEvenWhenARetryIsAsked) {
  // 10060: the socket's time-out; 12002: the request's (what the HTTP client reports).
  for (int32_t codigo : {10060, 12002}) {
    SCOPED_TRACE(codigo);
    int envios = 0;
    // OnTransmit takes the place of the real send and reports the internal code, so no request
    // reaches the server.
    dfe.OnTransmit = [&](const std::string&, const std::string&, const std::string&, const std::string&,
                         std::string&, int32_t&, int32_t& interno) {
      ++envios;
      interno = codigo;
    };
    dfe.OnTransmitError = [](int32_t, int32_t, const std::string&, const std::string&, const std::string&,
                             bool& retentar, bool&) { retentar = true; };
    TWSStatusServico ws(dfe, srv.Url("/ws/NFeStatusServico4.asmx"));
    // A time-out code raises EVORuDFeExceptionTimeOut even though retentar is set, after a single
    // send.
    EXPECT_THROW(ws.Executar(), EVORuDFeExceptionTimeOut);
    EXPECT_EQ(envios, 1);
    EXPECT_EQ(log.back(), "ERRO: Connection Time Out");
    EXPECT_TRUE(srv.Requests().empty());
  }
}

}  // namespace
