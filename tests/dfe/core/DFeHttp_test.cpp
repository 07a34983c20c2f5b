#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <map>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include "dfe/core/AutoridadesDosServicos.h"
#include "dfe/core/DFeHttpWinHttp.h"
#include "dfe/core/DFeSSL.h"
#include "dfe/core/VORuWinReqResp.h"
#include "fakes/ConnectProxy.h"
#include "fakes/DFeSSLFacade.h"
#include "fakes/TestPki.h"
#include "fakes/TlsServer.h"
#include "support/Messages.h"
#include "support/TempDir.h"

namespace {

using namespace dfe;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

using testsupport::MessageOf;

const char* kEnvelope =
    "<soap12:Envelope xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body>"
    "<nfeDistDFeInteresse>ação</nfeDistDFeInteresse></soap12:Body></soap12:Envelope>";

// The fake services' authority is one the installation trusts (its folder
// of authorities), so the exchanges run with the default verification.
class DFeHttp : public ::testing::Test {
 protected:
  void SetUp() override {
    ssl.TimeOut = 5000;
    fs::create_directories(PastaAutoridadesDaInstalacao());
    fakes::SharedPki().WriteCaFile((PastaAutoridadesDaInstalacao() / "testes.pem").string());
  }

  testsupport::ScopedAppHome home;
  fakes::TlsServer srv{fakes::SharedPki()};
  std::unique_ptr<TDFeSSL> facade = fakes::FacadeWithPfx(fakes::SharedPki().Client());
  TDFeSSL& ssl = *facade;
};

TEST_F(DFeHttp, SignsAndPostsSoapOverMutualTls) {
  srv.On("/ws/NFeDistribuicaoDFe.asmx", fakes::Reply::Ok("<retDistDFeInt>ok</retDistDFeInt>"));
  std::string assinatura = ssl.CalcHash(kEnvelope, TSSLDgst::dgstSHA1, TSSLHashOutput::outBase64, true);
  EXPECT_FALSE(assinatura.empty());
  std::string resposta = ssl.Enviar(kEnvelope, srv.Url("/ws/NFeDistribuicaoDFe.asmx"),
                                    "http://www.portalfiscal.inf.br/nfe/wsdl/NFeDistribuicaoDFe/nfeDistDFeInteresse");
  EXPECT_EQ(resposta, "<retDistDFeInt>ok</retDistDFeInt>");
  EXPECT_EQ(ssl.HTTPResultCode(), 200);
  auto reqs = srv.Requests();
  ASSERT_EQ(reqs.size(), 1u);
  const auto& r = reqs[0];
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.body, kEnvelope);
  EXPECT_EQ(r.clientSerial, fakes::SharedPki().Client().certificate.SerialHex());
  // The default SOAP type already names its charset; the charset setting is added once more.
  EXPECT_EQ(r.Header("Content-Type"), "application/soap+xml; charset=utf-8; charset=utf-8");
  EXPECT_EQ(r.Header("Accept-Charset"), "utf-8");
  EXPECT_EQ(r.Header("SOAPAction"),
            "\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeDistribuicaoDFe/nfeDistDFeInteresse\"");
  EXPECT_EQ(r.Header("User-Agent"), "WinHTTP VORu/1.0");
  EXPECT_EQ(r.Header("Host"), "127.0.0.1:" + std::to_string(srv.port()));
}

TEST_F(DFeHttp, EmptyContentIsAGetAndStatusIsValidated) {
  srv.On("/consulta", fakes::Reply::Status(203, "<parcial/>"));
  std::string msg = MessageOf([&] { ssl.Enviar("", srv.Url("/consulta"), "acao"); });
  EXPECT_EQ(srv.Requests().at(0).method, "GET");
  EXPECT_EQ(msg, "Erro Interno: 0\r\nErro HTTP: 203\r\nURL: " + srv.Url("/consulta") + "\r\n\r\n<parcial/>");
  EXPECT_EQ(ssl.Enviar("", srv.Url("/consulta"), "acao", {}, {}, false), "<parcial/>");
}

TEST_F(DFeHttp, AuthorizationHeaderAndGetPost) {
  srv.On("/rest", fakes::Reply::Ok("{}", "application/json"));
  ssl.Enviar("{\"a\":1}", srv.Url("/rest"), "", "application/json", "Bearer abc");
  EXPECT_EQ(srv.Requests().back().Header("Authorization"), "Bearer abc");
  EXPECT_EQ(srv.Requests().back().Header("Content-Type"), "application/json; charset=utf-8");
  EXPECT_EQ(ssl.HTTPPost("dados", srv.Url("/rest")), "{}");
  EXPECT_EQ(srv.Requests().back().body, "dados");
  EXPECT_EQ(ssl.HTTPGet(srv.Url("/rest")), "{}");
  EXPECT_EQ(srv.Requests().back().method, "GET");
}

TEST_F(DFeHttp, WithoutClientCertificateTheServerRefuses) {
  srv.On("/ws", fakes::Reply::Ok("<ok/>"));
  ssl.UseCertificateHTTP = false;
  std::string msg = MessageOf([&] { ssl.Enviar(kEnvelope, srv.Url("/ws"), "a"); });
  EXPECT_EQ(msg.rfind("Erro Interno: 12", 0), 0u) << msg;
  EXPECT_NE(msg.find("Erro HTTP: 0"), std::string::npos);
  EXPECT_TRUE(srv.Requests().empty());
}

// A set authorities file is the only one trusted: the installation's
// authorities and the system's no longer count.
TEST_F(DFeHttp, ServerIsVerifiedAgainstTheCaBundleAloneWhenOneIsSet) {
  srv.On("/ws", fakes::Reply::Ok("<ok/>"));
  testsupport::TempDir dir;
  std::string certa = (dir.path() / "ca.pem").string();
  fakes::SharedPki().WriteCaFile(certa);
  ssl.ArquivoCA = certa;
  EXPECT_EQ(ssl.Enviar(kEnvelope, srv.Url("/ws"), "a"), "<ok/>");

  fakes::TestPki outra("AC DESCONHECIDA");
  std::string errada = (dir.path() / "outra.pem").string();
  outra.WriteCaFile(errada);
  ssl.ArquivoCA = errada;
  std::string msg = MessageOf([&] { ssl.Enviar(kEnvelope, srv.Url("/ws"), "a"); });
  EXPECT_EQ(msg, "Erro Interno: 12045\r\nErro HTTP: 0\r\nURL: " + srv.Url("/ws") +
                     "\r\nErro: 12045 - Certificado raiz não é confiável pelo provedor de confiança "
                     "(servidor 127.0.0.1)\r\n");
  EXPECT_EQ(srv.Requests().size(), 1u);
}

// Without an authorities file the server is verified all the same, against
// the system's authorities, the ICP-Brasil roots and the installation's:
// a certificate of an authority none of them holds, one for another name
// and an expired one are refused before anything is sent, and the message
// names the server.
TEST_F(DFeHttp, ServerIsVerifiedByDefault) {
  ASSERT_TRUE(ssl.ArquivoCA.empty());
  srv.On("/ws", fakes::Reply::Ok("<ok/>"));
  EXPECT_EQ(ssl.Enviar(kEnvelope, srv.Url("/ws"), "a"), "<ok/>");

  fakes::TestPki desconhecida("AC DESCONHECIDA");
  fakes::CertOptions vencido;
  vencido.subject = {{"CN", "127.0.0.1"}};
  vencido.ipAddresses = {"127.0.0.1"};
  vencido.serverAuth = true;
  vencido.clientAuth = false;
  vencido.notBeforeDays = -30;
  vencido.notAfterDays = -1;
  const fakes::TestCert certificados[] = {desconhecida.Server(), fakes::SharedPki().IssueServer("outro.exemplo.com.br"),
                                          fakes::SharedPki().Issue(vencido)};
  const struct {
    const fakes::TestCert& certificado;
    int codigo;
    const char* texto;
  } casos[] = {
      {certificados[0], 12045, "Certificado raiz não é confiável pelo provedor de confiança"},
      {certificados[1], 12038, "O nome do certificado do servidor não corresponde ao endereço"},
      {certificados[2], 12037, "O certificado do servidor está vencido ou ainda não é válido"},
  };
  for (const auto& c : casos) {
    fakes::TlsServer::Options opcoes;
    opcoes.serverCertificate = &c.certificado;
    fakes::TlsServer outro(fakes::SharedPki(), opcoes);
    outro.On("/ws", fakes::Reply::Ok("<forjado/>"));
    const std::string codigo = std::to_string(c.codigo);
    std::string msg = MessageOf([&] { ssl.Enviar(kEnvelope, outro.Url("/ws"), "a"); });
    EXPECT_EQ(msg, "Erro Interno: " + codigo + "\r\nErro HTTP: 0\r\nURL: " + outro.Url("/ws") + "\r\nErro: " +
                       codigo + " - " + c.texto + " (servidor 127.0.0.1)\r\n");
    EXPECT_EQ(ssl.InternalErrorCode(), c.codigo);
    EXPECT_TRUE(outro.Requests().empty());
  }

  // The installation no longer trusts the fake services' authority.
  fs::remove(PastaAutoridadesDaInstalacao() / "testes.pem");
  std::string msg = MessageOf([&] { ssl.Enviar(kEnvelope, srv.Url("/ws"), "a"); });
  EXPECT_NE(msg.find("Erro: 12045 - Certificado raiz não é confiável pelo provedor de confiança (servidor 127.0.0.1)"),
            std::string::npos)
      << msg;
  EXPECT_EQ(srv.Requests().size(), 1u);
}

// The ICP-Brasil roots travel with the program, each the published one.
TEST(AutoridadesDosServicos, RaizesICPBrasilEmbutidas) {
  const std::map<std::string, std::string> esperadas = {
      {"Autoridade Certificadora Raiz Brasileira v5",
       "CAA53FC6091C6951887C976E378F6EF89AA6377C55D97B6475422B71ED7E9B17"},
      {"Autoridade Certificadora Raiz Brasileira v10",
       "6E0BFF069A26994C15DE2C4888CC54AF84882E5495B7FBF66BE9CCFFEC7489F6"},
      {"Autoridade Certificadora Raiz Brasileira v11",
       "1406710058180FA4081AAB3F246F1702429C552A11FA3143B84C88CB3AB8E5E7"},
      {"Autoridade Certificadora Raiz Brasileira v12",
       "D8478E37CE19C690CF657381E68FE600E4E1A042536830F06847E03E554C4B01"},
  };
  testsupport::ScopedAppHome home;
  const std::string pem = AutoridadesDosServicos();
  std::unique_ptr<BIO, decltype(&BIO_free)> in(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), BIO_free);
  std::map<std::string, std::string> lidas;
  while (X509* x = PEM_read_bio_X509(in.get(), nullptr, nullptr, nullptr)) {
    char nome[256] = {};
    X509_NAME_get_text_by_NID(X509_get_subject_name(x), NID_commonName, nome, sizeof nome);
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    X509_digest(x, EVP_sha256(), md, &n);
    static const char* hex = "0123456789ABCDEF";
    std::string impressao;
    for (unsigned int i = 0; i < n; ++i) impressao += {hex[md[i] >> 4], hex[md[i] & 15]};
    lidas[nome] = impressao;
    X509_free(x);
  }
  EXPECT_EQ(lidas, esperadas);
  EXPECT_EQ(RaizesICPBrasil().size(), 4u);
}

TEST_F(DFeHttp, TimeOutRaisesTheTimeOutException) {
  srv.On("/lento", fakes::Reply::Ok("<tarde/>").After(10s));
  ssl.TimeOut = 300;
  try {
    ssl.Enviar(kEnvelope, srv.Url("/lento"), "a");
    FAIL() << "sem exceção";
  } catch (const EVORuDFeExceptionTimeOut& e) {
    std::string msg = e.what();
    EXPECT_EQ(msg.rfind("Erro Interno: 12002\r\nErro HTTP: 0\r\n", 0), 0u) << msg;
    EXPECT_NE(msg.find("Erro: 12002 - TimeOut de Requisição"), std::string::npos);
  }
  EXPECT_EQ(ssl.InternalErrorCode(), 12002);
}

// An answer larger than the component's limit is refused with the
// exchange's Portuguese error, which names the service's address and the
// limit and carries none of the answer. Each kind of component has its
// limit.
TEST_F(DFeHttp, AnswerBeyondTheLimitIsRefusedNamingTheService) {
  EXPECT_EQ(ssl.LimiteResposta, kLimiteRespostaDFe);
  const std::string url = srv.Url("/ws/NFeDistribuicaoDFe.asmx");
  srv.On("/ws/NFeDistribuicaoDFe.asmx", fakes::Reply::Ok("<retDistDFeInt>" + std::string(3 << 20, 'x') + "</retDistDFeInt>"));
  ssl.LimiteResposta = 1 << 20;
  try {
    ssl.Enviar(kEnvelope, url, "a");
    FAIL() << "sem exceção";
  } catch (const EVORuDFeException& e) {
    const std::string msg = e.what();
    EXPECT_EQ(msg, "Erro Interno: 12184\r\nErro HTTP: 200\r\nURL: " + url +
                       "\r\nErro: 12184 - A resposta do servidor passou do tamanho permitido e foi recusada "
                       "(servidor 127.0.0.1, limite de 1 MB)\r\n");
  }
  EXPECT_EQ(ssl.InternalErrorCode(), 12184);
  // The same answer within the limit.
  ssl.LimiteResposta = 4 << 20;
  EXPECT_EQ(ssl.Enviar(kEnvelope, url, "a").size(), (3u << 20) + 31);
}

TEST_F(DFeHttp, AbortFromAnotherThread) {
  srv.On("/lento", fakes::Reply::Ok("<tarde/>").After(10s));
  ssl.TimeOut = 20000;
  auto pending = std::async(std::launch::async, [&] {
    return MessageOf([&] { ssl.Enviar(kEnvelope, srv.Url("/lento"), "a"); });
  });
  ASSERT_TRUE(srv.WaitForRequests(1));
  ssl.SSLHttpClass().Abortar();
  ASSERT_EQ(pending.wait_for(5s), std::future_status::ready);
  std::string msg = pending.get();
  EXPECT_EQ(msg.rfind("Erro Interno: 12017\r\n", 0), 0u) << msg;
  // The request object says why.
  EXPECT_EQ(MessageOf([&] {
              auto& http = static_cast<TDFeHttpWinHttp&>(ssl.SSLHttpClass());
              http.URL = srv.Url("/lento");
              http.Method = "GET";
              std::thread([&] {
                srv.WaitForRequests(2);
                http.Abortar();
              }).detach();
              http.Execute();
            }),
            "Conexão foi abortada");
}

// A redirect never sends the body again, nor the caller's header lines
// (the web-service password some providers carry in "Authorization"): 303
// and 301/302 after a POST continue with GET, 307 keeps the method alone.
TEST_F(DFeHttp, RedirectCarriesNoBody) {
  srv.On("/ws/v1/servico.asmx", fakes::Reply::Redirect(301, "/ws/v2/servico.asmx"));
  srv.On("/ws/v2/servico.asmx", fakes::Reply::Redirect(307, "novo.asmx"));
  srv.On("/ws/v2/novo.asmx", fakes::Reply::Ok("<fim/>"));
  EXPECT_EQ(ssl.Enviar(kEnvelope, srv.Url("/ws/v1/servico.asmx"), "a"), "<fim/>");
  auto reqs = srv.Requests();
  ASSERT_EQ(reqs.size(), 3u);
  EXPECT_EQ(reqs[1].method, "GET");  // 301 after a POST continues with GET
  EXPECT_EQ(reqs[2].path, "/ws/v2/novo.asmx");
  EXPECT_EQ(reqs[2].method, "GET");

  srv.On("/ws/temp", fakes::Reply::Redirect(307, "/ws/v2/novo.asmx"));
  EXPECT_EQ(ssl.Enviar(kEnvelope, srv.Url("/ws/temp"), "acao", "", "Basic dXN1YXJpbzpzZW5oYQ=="), "<fim/>");
  reqs = srv.Requests();
  ASSERT_EQ(reqs.size(), 5u);
  EXPECT_EQ(reqs[3].body, kEnvelope);
  EXPECT_EQ(reqs[3].Header("Authorization"), "Basic dXN1YXJpbzpzZW5oYQ==");
  const auto& seguinte = reqs[4];
  EXPECT_EQ(seguinte.method, "POST");
  EXPECT_EQ(seguinte.body, "");
  EXPECT_EQ(seguinte.Header("Authorization"), "");
  EXPECT_EQ(seguinte.Header("Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(seguinte.Header("SOAPAction"), "\"acao\"");
  EXPECT_EQ(seguinte.clientSerial, fakes::SharedPki().Client().certificate.SerialHex());
}

// Only https is followed, and http only from an address configured as http
// that never left it. A location of another scheme, or from https to http,
// ends the exchange with 12156: nothing reaches it and no local file is
// taken for the service's answer.
TEST_F(DFeHttp, RedirectFollowsOnlyTheWeb) {
  fakes::TlsServer::Options semTls;
  semTls.plainHttp = true;
  fakes::TlsServer claro(fakes::SharedPki(), semTls);
  testsupport::TempDir dir;
  const fs::path local = dir.path() / "local.xml";
  std::ofstream(local) << "<segredo/>";
  const std::string porta = std::to_string(claro.port());

  claro.On("/ws", fakes::Reply::Ok("<claro/>"));
  srv.On("/destino", fakes::Reply::Ok("<seguro/>"));
  srv.On("/arquivo", fakes::Reply::Redirect(307, "file://" + local.string()));
  srv.On("/desce", fakes::Reply::Redirect(307, claro.Url("/ws")));
  srv.On("/ftp", fakes::Reply::Redirect(307, "ftp://127.0.0.1:" + porta + "/ws"));
  srv.On("/outro", fakes::Reply::Redirect(307, srv.Url("/destino")));
  srv.On("/relativo", fakes::Reply::Redirect(302, "//127.0.0.1:" + std::to_string(srv.port()) + "/destino"));
  claro.On("/mesmo", fakes::Reply::Redirect(302, claro.Url("/ws")));
  claro.On("/sobe", fakes::Reply::Redirect(307, srv.Url("/destino")));
  claro.On("/vai-e-volta", fakes::Reply::Redirect(307, srv.Url("/desce")));

  struct Caso {
    std::string inicio;
    const char* resposta;  // null: refused
  } casos[] = {
      {srv.Url("/arquivo"), nullptr},
      {srv.Url("/desce"), nullptr},
      {srv.Url("/ftp"), nullptr},
      {claro.Url("/vai-e-volta"), nullptr},
      {srv.Url("/outro"), "<seguro/>"},
      {srv.Url("/relativo"), "<seguro/>"},
      {claro.Url("/mesmo"), "<claro/>"},
      {claro.Url("/sobe"), "<seguro/>"},
  };
  for (const auto& c : casos) {
    const auto antes = claro.Requests().size();
    if (c.resposta) {
      EXPECT_EQ(ssl.Enviar(kEnvelope, c.inicio, "a"), c.resposta) << c.inicio;
      continue;
    }
    const std::string msg = MessageOf([&] { ssl.Enviar(kEnvelope, c.inicio, "a"); });
    EXPECT_EQ(msg.rfind("Erro Interno: 12156\r\nErro HTTP: 307\r\n", 0), 0u) << c.inicio << ": " << msg;
    EXPECT_NE(msg.find("Erro: 12156 - O redirecionamento foi recusado"), std::string::npos) << msg;
    EXPECT_EQ(msg.find("segredo"), std::string::npos) << msg;
    // Only the starting request of a plain start reaches the plain server.
    const auto claroDepois = claro.Requests();
    for (auto i = antes; i < claroDepois.size(); ++i)
      EXPECT_NE(claroDepois[i].path, "/ws") << c.inicio;
  }
}

TEST_F(DFeHttp, SendThreadDeliversTheAnswer) {
  srv.On("/ws", fakes::Reply::Ok("<ok/>"));
  ssl.TimeOutPorThread = true;
  ssl.TimeOut = 5000;
  EXPECT_EQ(ssl.Enviar(kEnvelope, srv.Url("/ws"), "a"), "<ok/>");
  srv.On("/lento", fakes::Reply::Ok("<tarde/>").After(10s));
  ssl.TimeOut = 1900;  // the deadline counts whole seconds: 1 s, before the exchange's own 1.9 s
  EXPECT_EQ(MessageOf([&] { ssl.Enviar(kEnvelope, srv.Url("/lento"), "a"); }),
            "Timeout - Não foi possível obter a resposta do servidor");
}

TEST_F(DFeHttp, CertificateDownloadedFromAddress) {
  testsupport::TempDir dir;
  fakes::TlsServer::Options semCertificado;
  semCertificado.requireClientCertificate = false;
  fakes::TlsServer srv(fakes::SharedPki(), semCertificado);
  std::string pfx = fakes::SharedPki().Pfx(fakes::SharedPki().Client(), "1234");
  srv.On("/certificado.pfx", fakes::Reply::Ok(pfx, "application/x-pkcs12"));
  srv.On("/vazio.pfx", fakes::Reply::Ok("", "application/x-pkcs12"));
  srv.On("/falta.pfx", fakes::Reply::Status(404));
  std::string local = (dir.path() / "copia.pfx").string();

  auto porEndereco = [&](TDFeSSL& f, const std::string& arquivo, const std::string& caminho) {
    f.SetSSLCryptLib(TSSLCryptLib::cryWinCrypt);
    f.SetSSLHttpLib(TSSLHttpLib::httpWinHttp);
    f.SetSenha("1234");
    f.SetArquivoPFX(arquivo);
    f.SetURLPFX(srv.Url(caminho));
  };
  TDFeSSL a;
  porEndereco(a, local, "/certificado.pfx");
  a.CarregarCertificado();
  EXPECT_EQ(a.CertCNPJ(), "11222333000181");
  EXPECT_TRUE(a.UseCertificateHTTP);
  EXPECT_EQ(srv.Requests().size(), 1u);
  EXPECT_TRUE(srv.Requests()[0].clientSerial.empty());  // downloaded without client certificate
  std::ifstream in(local, std::ios::binary);
  std::string written((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(written, pfx);
  // A PFX: its owner's alone.
  EXPECT_EQ(fs::status(local).permissions(), fs::perms::owner_read | fs::perms::owner_write);

  // A local copy valid for more than 15 days is used without download.
  TDFeSSL b;
  porEndereco(b, local, "/certificado.pfx");
  b.CarregarCertificado();
  EXPECT_EQ(srv.Requests().size(), 1u);

  // Expiring within 15 days and written before today: downloaded again.
  std::string curta = fakes::SharedPki().Pfx(fakes::SharedPki().IssueClient("CURTA LTDA:11222333000181", 15), "1234");
  std::ofstream(local, std::ios::binary | std::ios::trunc) << curta;
  fs::last_write_time(local, fs::file_time_type::clock::now() - std::chrono::hours(48));
  TDFeSSL c;
  porEndereco(c, local, "/certificado.pfx");
  c.CarregarCertificado();
  EXPECT_EQ(srv.Requests().size(), 2u);
  EXPECT_EQ(c.CertRazaoSocial(), "EMPRESA TESTE LTDA");
  EXPECT_EQ(fs::status(local).permissions(), fs::perms::owner_read | fs::perms::owner_write);

  TDFeSSL d;
  porEndereco(d, "", "/falta.pfx");
  EXPECT_EQ(MessageOf([&] { d.CarregarCertificado(); }),
            "Http erro 404, baixando Certificado de " + srv.Url("/falta.pfx"));
  d.SetURLPFX(srv.Url("/vazio.pfx"));
  EXPECT_EQ(MessageOf([&] { d.CarregarCertificado(); }),
            "Certificado obtido de " + srv.Url("/vazio.pfx") + " é inválido");
}

// --- Request object -------------------------------------------------------

TEST(VORuWinReqResp, HostLineAndUrlParts) {
  struct Case {
    const char* url;
    const char* host;
    const char* uri;
    uint16_t port;
  } cases[] = {
      {"https://nfe.fazenda.gov.br/ws/a.asmx?wsdl", "Host: nfe.fazenda.gov.br", "/ws/a.asmx?wsdl", 443},
      {"https://h.gov.br:8443/x", "Host: h.gov.br:8443", "/x", 8443},
      {"http://h.gov.br:443/x", "Host: h.gov.br:443", "/x", 443},
      {"HTTP://h.gov.br", "Host: h.gov.br", "/", 80},
      {"h.gov.br/a", "Host: h.gov.br", "/a", 80},
      {"https://user:pw@[::1]:9000/a", "Host: [::1]:9000", "/a", 9000},
  };
  for (const auto& c : cases) {
    TVORuWinReqResp r;
    r.SetURL(c.url);
    r.MimeType.clear();
    EXPECT_EQ(r.MontarCabecalho().Lines().at(0), c.host) << c.url;
    EXPECT_EQ(r.URI(), c.uri) << c.url;
    EXPECT_EQ(r.PortNumber(), c.port) << c.url;
  }
}

TEST(VORuWinReqResp, HeadersAndErrorTexts) {
  TVORuWinReqResp r;
  r.SetURL("https://h/x");
  r.SOAPAction = "a\"b";
  r.HeaderReq.AddHeader("X-Extra", "1");
  r.HeaderReq.AddHeader("x-extra", "2");
  auto h = r.MontarCabecalho();
  EXPECT_EQ(h.Value("Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(h.Value("SOAPAction"), "\"a\"\"b\"");
  EXPECT_EQ(h.Value("X-Extra"), "2");
  EXPECT_EQ(h.Count(), 5);
  EXPECT_EQ(TVORuWinReqResp::GetWinInetError(12029), "Erro: 12029 - Conexão com o Servidor falhou");
  EXPECT_EQ(TVORuWinReqResp::GetWinInetError(0), "");
  EXPECT_EQ(TVORuWinReqResp::GetWinInetError(99), "Erro: 99 - ");
  r.ProxyHost = "proxy";
  r.ProxyPort = "3128";
  EXPECT_EQ(r.ProxyHostAndPort(), "proxy:3128");
  r.ProxyPort = "0";
  EXPECT_EQ(r.ProxyHostAndPort(), "proxy");
}

TEST(VORuWinReqResp, NameThatDoesNotResolve) {
  TVORuWinReqResp r;
  r.SetURL("https://nome-que-nao-existe.invalid/ws");
  r.TimeOut = 5000;
  std::string resposta;
  EXPECT_EQ(MessageOf([&] { r.Execute(resposta); }),
            "Falha Enviando a Requisição. Erro: 12007 - O nome do servidor não pode ser resolvido");
}

}  // namespace

namespace {

TEST_F(DFeHttp, OldTlsOnlyWhenAsked) {
  fakes::TlsServer::Options soTls10;
  soTls10.minTlsVersion = soTls10.maxTlsVersion = 0x0301;  // TLS 1.0
  fakes::TlsServer antigo(fakes::SharedPki(), soTls10);
  antigo.On("/ws", fakes::Reply::Ok("<ok/>"));
  ssl.SSLType = TSSLType::LT_TLSv1_2;
  EXPECT_EQ(MessageOf([&] { ssl.Enviar(kEnvelope, antigo.Url("/ws"), "a"); }).rfind("Erro Interno: 12157", 0),
            0u);
  ssl.SSLType = TSSLType::LT_TLSv1;
  EXPECT_EQ(ssl.Enviar(kEnvelope, antigo.Url("/ws"), "a"), "<ok/>");
  ssl.SSLType = TSSLType::LT_SSLv3;
  EXPECT_NE(MessageOf([&] { ssl.Enviar(kEnvelope, antigo.Url("/ws"), "a"); })
                .find("Erro: 12157 - Erro relacionado ao Canal Seguro"),
            std::string::npos);
}

}  // namespace

namespace {

TEST_F(DFeHttp, ThroughProxyWithCredentials) {
  // The server answers for the name the proxy takes to it.
  const fakes::TestCert certificado = fakes::SharedPki().IssueServer("sefaz.teste");
  fakes::TlsServer::Options opcoes;
  opcoes.serverCertificate = &certificado;
  fakes::TlsServer srv(fakes::SharedPki(), opcoes);
  srv.On("/ws", fakes::Reply::Ok("<ok/>"));
  fakes::ConnectProxy proxy("Basic dXN1YXJpbzpzZW5oYQ==");  // usuario:senha
  ssl.ProxyHost = "127.0.0.1";
  ssl.ProxyPort = std::to_string(proxy.port());
  ssl.ProxyUser = "usuario";
  ssl.ProxyPass = "senha";
  // "localhost" and the loopback addresses bypass the proxy; the fake proxy
  // takes any other name to this machine.
  std::string url = "https://sefaz.teste:" + std::to_string(srv.port()) + "/ws";
  EXPECT_EQ(ssl.Enviar(kEnvelope, url, "a"), "<ok/>");
  auto tunnels = proxy.Tunnels();
  ASSERT_FALSE(tunnels.empty());
  EXPECT_EQ(tunnels.back().target, "sefaz.teste:" + std::to_string(srv.port()));
  EXPECT_EQ(tunnels.back().authorization, "Basic dXN1YXJpbzpzZW5oYQ==");
  EXPECT_EQ(srv.Requests().back().clientSerial, fakes::SharedPki().Client().certificate.SerialHex());

  ssl.ProxyPass = "errada";
  std::string msg = MessageOf([&] { ssl.Enviar(kEnvelope, url, "a"); });
  EXPECT_NE(msg.find("Erro HTTP: 407"), std::string::npos) << msg;
}

}  // namespace
