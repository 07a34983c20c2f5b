/*
 * Tests the NFS-e web-service clients against a fake HTTPS service. Each test builds a client
 * (SOAP 1.1 or 1.2, plain, REST, JSON, or multipart) bound to a TVORuNFSe whose configuration
 * AmbienteCliente points at the fake. It then calls Executar or a dialect operation and checks two
 * things: the request the fake recorded, read back in sending order through Requisicoes(), and the
 * reply or exception the client returned. Tests that change the component's configuration build a
 * new client afterwards rather than reusing one. Other groups cover service failures, transmit
 * hooks, reply paths, saved file names, dialect tables and logging.
 */
#include "nfse/framework/WebserviceNFSe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "AmbienteProvedor.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "platform/Codepage.h"

namespace nfse {
namespace {

namespace fs = std::filesystem;
using fakes::FakeNFSe;
using fakes::Reply;

// A component reaching the fake service, without a provider (the clients
// then take the defaults of the provider settings).
// Whether the request the client handed to the component's HTTP client
// carried the header with an empty value.
bool TemCabecalhoVazio(TVORuNFSe& nfse, const std::string& nome) {
  // This reads the header list held by the component's HTTP client, not by the fake, so call it
  // right after the Executar being checked. An empty-valued header is listed as "Name: " with a
  // trailing space, and the match is exact against that form.
  for (const auto& linha : nfse.SSL().SSLHttpClass().HeaderReq.Lines())
    if (linha == nome + ": ") return true;
  return false;
}

struct AmbienteCliente : testnfse::AmbienteNFSe {
  // Configurar runs in the body, after the base and the nfse member are both built. Calling it
  // from the initializer list would hand it an unconstructed member. The options go to the fake's
  // TLS server.
  explicit AmbienteCliente(fakes::TlsServer::Options o = {}) : AmbienteNFSe(o) { Configurar(nfse); }
  TVORuNFSe nfse;
};

TEST(TransporteSoap11, EnvelopeCabecalhoEAcao) {
  AmbienteCliente a;
  // The empty action registered here answers both requests in this test: the one sent with
  // "urn:acao" and the one sent with no action.
  a.servico.Responder("/ws", "", FakeNFSe::Soap11("<R><x>1</x></R>"));
  TVORuNFSeWebserviceSoap11 c(&a.nfse, TMetodo::tmConsultarNFSe, a.servico.Url("/ws"), "POST",
                              "text/xml; charset=utf-8");
  // The arguments are the action, the message, the reply path and extra namespace declarations.
  // The path {"x"} picks the x element out of the reply's R root, tags included.
  const std::string r = c.Executar("urn:acao", "<m>ação</m>", {"x"}, {"xmlns:a=\"urn:a\"", "xmlns:b=\"urn:b\""});
  EXPECT_EQ(r, "<x>1</x>");
  const auto req = a.servico.Requisicoes();
  ASSERT_EQ(req.size(), 1u);
  // The extra declarations follow soapenv's own, in the order given. With no header text the
  // Header element is self-closed. The message goes into Body unchanged, accents kept in UTF-8.
  EXPECT_EQ(req[0].body,
            "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:a=\"urn:a\" "
            "xmlns:b=\"urn:b\"><soapenv:Header/><soapenv:Body><m>ação</m></soapenv:Body></soapenv:Envelope>");
  EXPECT_TRUE(req[0].temSoapActionHeader);
  EXPECT_EQ(req[0].soapActionHeader, "urn:acao");  // as given, no quotes added
  EXPECT_EQ(req[0].contentType.rfind("text/xml", 0), 0u);
  EXPECT_FALSE(req[0].clientSubject.empty());  // the company's certificate went with it

  TVORuNFSeWebserviceSoap11 semAcao(&a.nfse, TMetodo::tmConsultarNFSe, a.servico.Url("/ws"));
  // This overload takes the header content as its third argument. That content is placed between
  // open and close Header tags instead of the empty one.
  semAcao.Executar("", "<m/>", "<h>cab</h>", {}, {});
  const auto req2 = a.servico.Requisicoes().back();
  EXPECT_NE(req2.body.find("<soapenv:Header><h>cab</h></soapenv:Header>"), std::string::npos);
  // An empty action still sends the header, empty (the fake's HTTP parser
  // drops empty headers, so the request as handed to the HTTP client is
  // checked).
  EXPECT_TRUE(TemCabecalhoVazio(a.nfse, "SOAPAction"));
}

TEST(TransporteSoap12, AcaoNoTipoDeConteudo) {
  AmbienteCliente a;
  a.servico.Responder("/ws", "urn:op", FakeNFSe::Soap12("<R>ok</R>"));
  TVORuNFSeWebserviceSoap12 c(&a.nfse, TMetodo::tmConsultarNFSe, a.servico.Url("/ws"), "POST",
                              "application/soap+xml");
  // In SOAP 1.2 the action travels as a parameter of the content type, so there is no SOAPAction
  // header at all.
  EXPECT_EQ(c.Executar("urn:op", "<m/>", {"R"}, {}), "<R>ok</R>");
  const auto req = a.servico.Requisicoes();
  ASSERT_EQ(req.size(), 1u);
  EXPECT_EQ(req[0].contentType.rfind("application/soap+xml;action=\"urn:op\"", 0), 0u) << req[0].contentType;
  EXPECT_FALSE(req[0].temSoapActionHeader);
  EXPECT_NE(req[0].body.find("xmlns:soapenv=\"http://www.w3.org/2003/05/soap-envelope\""), std::string::npos);
}

// Bodies of the plain transports: UTF-8 for NoSoap, Windows-1252 for REST.
TEST(TransportesSemEnvelope, CorpoECodificacao) {
  AmbienteCliente a;
  a.servico.Responder("/p", "", Reply::Ok("<soap:Body>texto</soap:Body>", "text/xml"));
  TVORuNFSeWebserviceNoSoap nosoap(&a.nfse, TMetodo::tmConsultarNFSe, a.servico.Url("/p"));
  // NoSoap does not unwrap a soap:Body; the reply text is returned as received.
  EXPECT_EQ(nosoap.Executar("", "<m>ação</m>", {}, {}), "<soap:Body>texto</soap:Body>");  // the reply as it came
  EXPECT_TRUE(TemCabecalhoVazio(a.nfse, "SOAPAction"));
  TVORuNFSeWebserviceRest rest(&a.nfse, TMetodo::tmConsultarNFSe, a.servico.Url("/p"), "POST", "application/json");
  // REST converts the UTF-8 body to Windows-1252 before sending. The expected body at index 1 is
  // built with the same conversion.
  rest.Executar("", "{\"d\": \"ação\"}", {}, {});
  TVORuNFSeWebserviceRest get(&a.nfse, TMetodo::tmConsultarNFSe, a.servico.Url("/p?nsu=1"), "GET", "application/json");
  // A GET sends no body, so the text given here is dropped. The query string stays on the URL.
  get.Executar("", "ignorado", {}, {});
  const auto req = a.servico.Requisicoes();
  ASSERT_EQ(req.size(), 3u);
  EXPECT_EQ(req[0].body, "<m>ação</m>");
  EXPECT_EQ(req[1].body, platform::Utf8ToCp1252("{\"d\": \"ação\"}"));
  EXPECT_FALSE(req[1].temSoapActionHeader);
  EXPECT_EQ(req[1].contentType.rfind("application/json", 0), 0u);
  EXPECT_EQ(req[2].method, "GET");
  EXPECT_EQ(req[2].query, "nsu=1");
  EXPECT_EQ(req[2].body, "");
}

// The JSON body of Rest2: byte for byte the usual form for ordinary input,
// and real JSON escaping for backslashes, control characters and the
// credentials.
TEST(TransporteRest2, CorpoJsonComEscapeReal) {
  AmbienteCliente a;
  a.servico.Responder("/j", "", FakeNFSe::Json("{\"ok\":true}"));
  auto& emitente = a.nfse.Configuracoes().Geral().Emitente;
  emitente.WSUser = " usuario ";
  emitente.WSSenha = "senha";
  TVORuNFSeWebserviceRest2 c(&a.nfse, TMetodo::tmConsultarNFSe, a.servico.Url("/j"));
  // Traced: "<a b=\"1\">\r\nx</a>\n" loses its CR, LF and trailing newline, and its quotes are
  // escaped, giving "<a b=\"1\">x</a>". The user " usuario " is trimmed to "usuario".
  EXPECT_EQ(c.Executar("", "<a b=\"1\">\r\nx</a>\n", {}, {}), "{\"ok\":true}");
  emitente.WSSenha = "p\"a\\ss";
  TVORuNFSeWebserviceRest2 c2(&a.nfse, TMetodo::tmConsultarNFSe, a.servico.Url("/j"));
  c2.Executar("", "<a>c:\\dir\ttab</a>", {}, {});
  const auto req = a.servico.Requisicoes();
  ASSERT_EQ(req.size(), 2u);
  EXPECT_EQ(req[0].body, "{\"xml\": \"<a b=\\\"1\\\">x</a>\", \"usuario\": \"usuario\", \"senha\": \"senha\"}");
  EXPECT_EQ(req[1].body, "{\"xml\": \"<a>c:\\\\dir\\ttab</a>\", \"usuario\": \"usuario\", \"senha\": \"p\\\"a\\\\ss\"}");

  // A user made only of spaces counts as missing. The client throws before sending, so the request
  // count below stays at two.
  emitente.WSUser = "   ";
  TVORuNFSeWebserviceRest2 c3(&a.nfse, TMetodo::tmConsultarNFSe, a.servico.Url("/j"));
  try {
    c3.Executar("", "<a/>", {}, {});
    FAIL() << "sem exceção";
  } catch (const dfe::EVORuDFeException& e) {
    EXPECT_STREQ(e.what(),
                 "O provedor  necessita que a propriedade: Configuracoes.Geral.Emitente.WSUser seja informada.");
  }
  EXPECT_EQ(a.servico.Requisicoes().size(), 2u);
}

TEST(TransportesMultipart, Multi1EMulti2) {
  AmbienteCliente a;
  a.servico.Responder("/m", "", Reply::Ok("<ok/>", "text/xml"));
  auto& emitente = a.nfse.Configuracoes().Geral().Emitente;
  emitente.WSUser = "login1";
  emitente.WSSenha = "s3";
  // The content type given here is ignored; Multi1 reports its own multipart type, built from its
  // boundary.
  TVORuNFSeWebserviceMulti1 m1(&a.nfse, TMetodo::tmConsultarNFSe, a.servico.Url("/m"), "POST", "ignorado");
  TVORuNFSeWebserviceMulti1 outro(&a.nfse, TMetodo::tmConsultarNFSe, a.servico.Url("/m"));
  EXPECT_NE(m1.Boundary(), outro.Boundary());
  // Each Multi1 gets its own eight leading characters, followed by a fixed 17-character suffix,
  // giving 25 in all.
  ASSERT_EQ(m1.Boundary().size(), 8u + 17u);
  EXPECT_EQ(m1.Boundary().substr(8), "_Synapse_boundary");
  EXPECT_EQ(m1.MimeType(), "multipart/form-data; boundary=\"" + m1.Boundary() + "\"");
  m1.SetPrefixo("P1");
  // The form carries login and senha from WSUser and WSSenha, then a file part named f1. Its file
  // name is the prefix plus "-con-nfse.xml" for this consult method. The whole body is sent in
  // Windows-1252.
  m1.Executar("", "<x>ç</x>", {}, {});
  const std::string b = m1.Boundary();
  // What the service read of the parts.
  auto parte = [&](const std::string& nome) {
    // Each lookup reads the latest request, so the same lambda serves the Multi2 checks below.
    const auto requisicoes = a.servico.Requisicoes();
    for (const auto& p : requisicoes.back().partes)
      if (p.name == nome) return p;
    // A missing part comes back as an empty RequestPart, so a failed lookup compares as empty
    // strings instead of crashing.
    return fakes::RequestPart{};
  };
  EXPECT_EQ(parte("login").content, "login1");
  EXPECT_EQ(parte("senha").content, "s3");
  EXPECT_EQ(parte("f1").filename, "P1-con-nfse.xml");
  EXPECT_EQ(parte("f1").content, platform::Utf8ToCp1252("<x>ç</x>"));
  EXPECT_EQ(m1.Envio(),
            platform::Utf8ToCp1252("--" + b + "\r\nContent-Disposition: form-data; name=\"login\"\r\n\r\nlogin1\r\n--" + b +
                                   "\r\nContent-Disposition: form-data; name=\"senha\"\r\n\r\ns3\r\n--" + b +
                                   "\r\nContent-Disposition: form-data; name=\"f1\"; filename=\"P1-con-nfse.xml\"\r\n"
                                   "Content-Type: text/xml\r\n\r\n<x>ç</x>\r\n--" + b + "--\r\n"));

  // Unlike Multi1, Multi2 sends no login or senha parts. Its single part is named after the file,
  // here "L5-env-lot.xml" from the prefix and the send-batch method. It carries its own charset
  // and binary transfer-encoding lines.
  TVORuNFSeWebserviceMulti2 m2(&a.nfse, TMetodo::tmRecepcionar, a.servico.Url("/m"));
  EXPECT_EQ(m2.Boundary().rfind("----=_Part_3_", 0), 0u);
  m2.SetPrefixo("L5");
  m2.Executar("", "<lote/>", {}, {});
  const std::string b2 = m2.Boundary();
  EXPECT_EQ(parte("L5-env-lot.xml").filename, "L5-env-lot.xml");
  EXPECT_EQ(parte("L5-env-lot.xml").content, "<lote/>");
  EXPECT_EQ(m2.Envio(),
            "--" + b2 + "\r\nContent-Type: text/xml; charset=Cp1252; name=L5-env-lot.xml\r\n"
                        "Content-Transfer-Encoding: binary\r\nContent-Disposition: form-data; name=\"L5-env-lot.xml\"; "
                        "filename=\"L5-env-lot.xml\"\r\n\r\n<lote/>\r\n--" + b2 + "--\r\n");
}

// ---- Failures -------------------------------------------------------------------------------------

TEST(FalhasDoServico, FalhasSoapPaginaHtmlECorpoVazio) {
  AmbienteCliente a;
  a.servico.Responder("/f11", "", FakeNFSe::FalhaSoap11("soap:Server", "Falha no processamento"));
  a.servico.Responder("/f12", "", FakeNFSe::FalhaSoap12("soap:Receiver", "Motivo", "Detalhe"));
  // This reply is a bare Fault with no envelope, status 500, and no faultstring. With an empty
  // reply path, the message lists the internal code, the HTTP status and the URL, then a blank
  // line, then "s:1 - Erro Desconhecido.".
  Reply raiz = Reply::Ok("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Fault><faultcode>s:1</faultcode></Fault>",
                         "text/xml");
  raiz.status = 500;
  a.servico.Responder("/raiz", "", raiz);
  a.servico.Responder("/html", "", FakeNFSe::PaginaHtml(503, "Serviço Indisponível"));
  // An empty body is refused even with status 200. The message uses the same layout as the bare
  // fault.
  a.servico.Responder("/vazio", "", FakeNFSe::Vazia(200));
  auto executar = [&](const std::string& path, std::vector<std::string> caminho) -> std::string {
    // A fresh client per path, so nothing from an earlier failure carries over. The lambda returns
    // the exception text, or "sem exceção" when nothing was thrown.
    TVORuNFSeWebserviceSoap11 c(&a.nfse, TMetodo::tmConsultarNFSe, a.servico.Url(path));
    try {
      c.Executar("a", "<m/>", caminho, {});
    } catch (const dfe::EVORuDFeException& e) {
      return e.what();
    }
    return "sem exceção";
  };
  // A fault's code and text are joined with " - ". A SOAP 1.2 fault adds its detail as a third
  // piece.
  EXPECT_EQ(executar("/f11", {"R"}), "soap:Server - Falha no processamento");
  EXPECT_EQ(executar("/f12", {"R"}), "soap:Receiver - Motivo - Detalhe");
  const std::string url = a.servico.Url("/raiz");
  EXPECT_EQ(executar("/raiz", {}), "Erro Interno: 0\r\nErro HTTP: 500\r\nURL: " + url + "\r\n\r\ns:1 - Erro Desconhecido.");
  const std::string html = executar("/html", {"R"});
  // Only the start is compared, since the page text follows after the status and title.
  EXPECT_EQ(html.rfind("O WebService respondeu com um conteúdo que não é XML (HTTP 503): Serviço Indisponível", 0), 0u)
      << html;
  EXPECT_EQ(executar("/vazio", {"R"}),
            "Erro Interno: 0\r\nErro HTTP: 200\r\nURL: " + a.servico.Url("/vazio") + "\r\n\r\nWebService retornou um XML vazio.");
  // Without a response path the body of the fault envelope is the answer.
  TVORuNFSeWebserviceSoap11 c(&a.nfse, TMetodo::tmConsultarNFSe, a.servico.Url("/f11"));
  // With a reply path of {"R"} this same fault throws. With no path it does not throw, and the
  // fault envelope's body is returned.
  EXPECT_NE(c.Executar("a", "<m/>", {}, {}).find("<faultcode>soap:Server</faultcode>"), std::string::npos);
}

TEST(FalhasDoServico, TempoEsgotado) {
  AmbienteCliente a;
  a.nfse.Configuracoes().WebServices().SetTimeOut(300);
  // The fake waits twenty seconds before answering, far past the timeout set above.
  a.servico.Responder("/lento", "", FakeNFSe::Atrasada(FakeNFSe::Soap11("<R/>"), std::chrono::seconds(20)));
  TVORuNFSeWebserviceSoap11 c(&a.nfse, TMetodo::tmConsultarNFSe, a.servico.Url("/lento"));
  const auto inicio = std::chrono::steady_clock::now();
  try {
    c.Executar("a", "<m/>", {"R"}, {});
    FAIL() << "sem exceção";
  } catch (const dfe::EVORuDFeExceptionTimeOut& e) {
    // The timeout surfaces as the EVORuDFeExceptionTimeOut subclass, whose message starts with its
    // own internal code.
    EXPECT_EQ(std::string(e.what()).rfind("Erro Interno: 12002\r\n", 0), 0u) << e.what();
  }
  // Finishing well under ten seconds shows that the timeout cut the wait short, instead of the
  // client sitting out the fake's delay.
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(10));
}

// A provider's answer past the NFS-e component's limit is refused with the
// error that names the service's address and the limit, none of the
// answer in it.
TEST(FalhasDoServico, RespostaAlemDoLimite) {
  AmbienteCliente a;
  EXPECT_EQ(a.nfse.SSL().LimiteResposta, dfe::kLimiteRespostaNFSe);
  // 256 << 10 is 262144 bytes, which the message reports as "256 KB". The reply of 1 << 20 x's is
  // four times larger.
  a.nfse.SSL().LimiteResposta = 256 << 10;
  a.servico.Responder("/grande", "", FakeNFSe::Soap11("<R>" + std::string(1 << 20, 'x') + "</R>"));
  TVORuNFSeWebserviceSoap11 c(&a.nfse, TMetodo::tmConsultarNFSe, a.servico.Url("/grande"));
  try {
    c.Executar("a", "<m/>", {"R"}, {});
    FAIL() << "sem exceção";
  } catch (const dfe::EVORuDFeException& e) {
    const std::string msg = e.what();
    EXPECT_EQ(msg.rfind("Erro Interno: 12184\r\nErro HTTP: 200\r\nURL: " + a.servico.Url("/grande") +
                            "\r\nErro: 12184 - A resposta do servidor passou do tamanho permitido e foi recusada "
                            "(servidor 127.0.0.1, limite de 256 KB)\r\n",
                        0),
              0u)
        << msg;
    // None of the oversized body leaks into the error text.
    EXPECT_EQ(msg.find("xxx"), std::string::npos);
  }
}

TEST(FalhasDoServico, CertificadoDoClienteExigido) {
  testnfse::AmbienteProvedor a;  // the server demands a certificate of the test authority
  a.servico.Responder("/ws", "", FakeNFSe::Soap11("<R/>"));
  // Without the HTTP certificate the handshake fails before any request is read, so the fake
  // records nothing.
  a.Provedor().ConfigGeral().UseCertificateHTTP = false;
  TVORuNFSeWebserviceSoap11 semCertificado(&a.nfse, TMetodo::tmConsultarNFSe, a.servico.Url("/ws"));
  try {
    semCertificado.Executar("a", "<m/>", {"R"}, {});
    FAIL() << "sem exceção";
  } catch (const dfe::EVORuDFeException& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Erro Interno: ", 0), 0u) << e.what();
  }
  EXPECT_TRUE(a.servico.Requisicoes().empty());
  a.Provedor().ConfigGeral().UseCertificateHTTP = true;
  TVORuNFSeWebserviceSoap11 comCertificado(&a.nfse, TMetodo::tmConsultarNFSe, a.servico.Url("/ws"));
  EXPECT_NO_THROW(comCertificado.Executar("a", "<m/>", {"R"}, {}));
  ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
  // With UseCertificateHTTP on, the server sees the test company's certificate.
  EXPECT_NE(a.servico.Requisicoes()[0].clientSubject.find("EMPRESA TESTE LTDA"), std::string::npos);
}

TEST(FalhasDoServico, CertificadoVencidoNaoEhEnviado) {
  AmbienteCliente a;
  fakes::CertOptions o;
  o.subject = {{"C", "BR"}, {"O", "ICP-Brasil"}, {"CN", "EMPRESA VENCIDA:11222333000181"}};
  // This certificate's validity began thirty days ago and ended two days ago.
  o.notBeforeDays = -30;
  o.notAfterDays = -2;
  const fakes::TestCert vencido = fakes::SharedPki().Issue(o);
  a.nfse.Configuracoes().Certificados().SetDadosPFX(fakes::SharedPki().Pfx(vencido, "1234"));
  TVORuNFSeWebserviceSoap11 c(&a.nfse, TMetodo::tmConsultarNFSe, a.servico.Url("/ws"));
  try {
    c.Executar("a", "<m/>", {"R"}, {});
    FAIL() << "sem exceção";
  } catch (const dfe::EVORuDFeException& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Data de Validade do Certificado já expirou: ", 0), 0u) << e.what();
  }
  // The expiry check happens before connecting, so the fake receives nothing.
  EXPECT_TRUE(a.servico.Requisicoes().empty());
}

// The transmit hooks: a transmit hook replaces the HTTP exchange; the error
// hook decides the retries.
TEST(Transmissao, GanchosDeTransmissaoERetentativa) {
  AmbienteCliente a;
  // The first attempt gets an empty 500 reply, the second a normal one.
  a.servico.ResponderSequencia("/r", "", {FakeNFSe::Vazia(500), FakeNFSe::Soap11("<R>2</R>")});
  int erros = 0;
  a.nfse.OnTransmitError = [&](int32_t http, int32_t, const std::string&, const std::string&, const std::string&,
                               bool& retentar, bool&) {
    ++erros;
    EXPECT_EQ(http, 500);
    // On the first error the hook sees status 500 and asks for a retry, since erros is 1. The
    // retry succeeds, so the hook is never called a second time.
    retentar = erros < 2;
  };
  TVORuNFSeWebserviceSoap11 c(&a.nfse, TMetodo::tmConsultarNFSe, a.servico.Url("/r"));
  EXPECT_EQ(c.Executar("a", "<m/>", {"R"}, {}), "<R>2</R>");
  EXPECT_EQ(erros, 1);

  a.nfse.OnTransmit = [](const std::string& dados, const std::string&, const std::string& acao, const std::string&,
                         std::string& resposta, int32_t& http, int32_t& interno) {
    // With OnTransmit set, the URL is never contacted. Here the reply is built from action "x" and
    // a non-empty message ("1"). The reply path then picks "<R>x1</R>" out of the bare soap:Body.
    resposta = "<soap:Body><R>" + acao + std::to_string(dados.size() > 0) + "</R></soap:Body>";
    http = 200;
    interno = 0;
  };
  TVORuNFSeWebserviceSoap11 gancho(&a.nfse, TMetodo::tmConsultarNFSe, "https://nunca.usado/");
  EXPECT_EQ(gancho.Executar("x", "<m/>", {"R"}, {}), "<R>x1</R>");
  a.nfse.OnTransmitError = nullptr;
  a.nfse.OnTransmit = [](const std::string&, const std::string&, const std::string&, const std::string&,
                         std::string&, int32_t&, int32_t& interno) { interno = 7; };
  TVORuNFSeWebserviceSoap11 falha(&a.nfse, TMetodo::tmConsultarNFSe, "https://nunca.usado/");
  EXPECT_THROW(
      {
        try {
          falha.Executar("x", "<m/>", {"R"}, {});
        } catch (const dfe::EVORuDFeException& e) {
          EXPECT_STREQ(e.what(), "Erro ao Transmitir");
          // The rethrow lets EXPECT_THROW check the exception type after the inner block has
          // checked its text.
          throw;
        }
      },
      dfe::EVORuDFeException);
}

// A token flow played by the fake service: the token route answers, every
// other request needs the token in its header.
TEST(Transmissao, FluxoDeTokenECabecalhoDeAutorizacao) {
  testnfse::AmbienteProvedor a;
  // Every path except /token now needs Authorization "TK-9".
  a.servico.ExigirToken("/token", "Authorization", "TK-9");
  a.servico.Responder("/token", "", FakeNFSe::Json("{\"token\":\"TK-9\"}"));
  a.servico.Responder("/dados", "", FakeNFSe::Json("{\"itens\":[]}"));
  TVORuNFSeWebserviceRest sem(&a.nfse, TMetodo::tmConsultarNFSe, a.servico.Url("/dados"), "GET", "application/json");
  // The fake's refusal is an ordinary reply containing "token ausente", and the client returns it
  // rather than throwing.
  EXPECT_NE(sem.Executar("", "", {}, {}).find("token ausente"), std::string::npos);
  TVORuNFSeWebserviceRest token(&a.nfse, TMetodo::tmGerarToken, a.servico.Url("/token"), "POST", "application/json");
  EXPECT_EQ(token.Executar("", "{}", {}, {}), "{\"token\":\"TK-9\"}");
  a.Provedor().ConfigGeral().UseAuthorizationHeader = true;
  a.nfse.Configuracoes().Geral().Emitente.WSChaveAutoriz = "TK-9";
  TVORuNFSeWebserviceRest com(&a.nfse, TMetodo::tmConsultarNFSe, a.servico.Url("/dados"), "GET", "application/json");
  EXPECT_EQ(com.Executar("", "", {}, {}), "{\"itens\":[]}");
  // The key is sent as the Authorization value exactly as configured, with no scheme word before
  // it.
  EXPECT_EQ(a.servico.Requisicoes().back().authorization, "TK-9");
}

// ---- Reading the reply ------------------------------------------------------------------------------

TEST(LeituraDaResposta, CaminhoDaRespostaEFallbacks) {
  AmbienteCliente a;
  a.servico.Responder("/a", "", FakeNFSe::Soap11("<a><x/><y/></a>"));
  a.servico.Responder("/o", "",
                      FakeNFSe::Soap11("<Resp><outputXML>&lt;ConsultarNfseResposta&gt;&lt;n&gt;1&lt;/n&gt;"
                                       "&lt;/ConsultarNfseResposta&gt;</outputXML><codigo_html>&lt;i&gt;&quot;"
                                       "x&quot;&lt;/i&gt;</codigo_html></Resp>"));
  TVORuNFSeWebserviceSoap11 c(&a.nfse, TMetodo::tmConsultarNFSe, a.servico.Url("/a"));
  // No step of the path matches under root "a", so the whole Body content is returned.
  EXPECT_EQ(c.Executar("", "<m/>", {"nada", "nada"}, {}), "<a><x/><y/></a>");  // root "a": whole
  TVORuNFSeWebserviceSoap11 o(&a.nfse, TMetodo::tmConsultarNFSe, a.servico.Url("/o"));
  const std::vector<std::string> caminho{"outputXML", "ConsultarNfseResposta"};
  // With outer XML on, the path stops at outputXML because its content is escaped text, not
  // elements. The reply is that element as written, entities intact.
  EXPECT_EQ(o.Executar("", "<m/>", caminho, {}).rfind("<outputXML>&lt;ConsultarNfseResposta", 0), 0u);
  // HtmlRetorno gives the codigo_html element with its entities decoded.
  EXPECT_EQ(o.HtmlRetorno(), "<codigo_html><i>\"x\"</i></codigo_html>");
  TVORuNFSeWebserviceSoap11 texto(&a.nfse, TMetodo::tmConsultarNFSe, a.servico.Url("/o"));
  texto.SetUseOuterXml(false);
  // With outer XML off, the escaped text inside outputXML is decoded into markup. The second step
  // of the path then finds ConsultarNfseResposta.
  EXPECT_EQ(texto.Executar("", "<m/>", caminho, {}), "<ConsultarNfseResposta><n>1</n></ConsultarNfseResposta>");
}

TEST(LeituraDaResposta, EnderecoBase) {
  AmbienteCliente a;
  auto base = [&](const std::string& url) {
    return TVORuNFSeWebserviceSoap11(&a.nfse, TMetodo::tmConsultarNFSe, url).BaseURL();
  };
  // The base address keeps the scheme, host and port up to and including the first slash after the
  // host. Everything after that slash is dropped.
  EXPECT_EQ(base("https://host.gov.br:8443/ws/nfse.asmx?wsdl"), "https://host.gov.br:8443/");
  EXPECT_EQ(base("https://host.gov.br"), "https://host.gov.br");
  EXPECT_EQ(base("host"), "host");
  // With no scheme, the cut is at the first slash, which is kept.
  EXPECT_EQ(base("host/caminho"), "host/");
  EXPECT_EQ(base(""), "");
}

// ---- Saved files and the operations of the dialect table ------------------------------------------------

TEST(ArquivosDaTroca, PrefixoLimpoECompartilhado) {
  AmbienteCliente a;
  a.nfse.Configuracoes().WebServices().Salvar = true;
  a.servico.Responder("/s", "", FakeNFSe::Soap11("<R>1</R>"));
  TVORuNFSeWebserviceSoap11 c(&a.nfse, TMetodo::tmConsultarNFSeServicoTomado, a.servico.Url("/s"));
  // The prefix is cleaned to "202401013xyz": hyphens, spaces, parentheses, the slash, the dot and
  // the comma are dropped, leaving letters and digits.
  c.SetPrefixo("2024-01-01 (3)/x.y,z");
  c.Executar("", "<m/>", {"R"}, {});
  // Request and reply are each saved twice, plain and with the SOAP envelope ("-soap"). For this
  // method the names use "con-nfse-ser-tom" for the request and "lista-nfse-ser-tom" for the
  // reply.
  EXPECT_EQ(testnfse::ArquivosAbaixo(a.pastaSalvar),
            (std::vector<std::string>{"202401013xyz-con-nfse-ser-tom-soap.xml", "202401013xyz-con-nfse-ser-tom.xml",
                                      "202401013xyz-lista-nfse-ser-tom-soap.xml", "202401013xyz-lista-nfse-ser-tom.xml"}));
  fs::remove_all(a.pastaSalvar);
  TVORuNFSeWebserviceSoap11 semPrefixo(&a.nfse, TMetodo::tmTodos, a.servico.Url("/s"));
  semPrefixo.Executar("", "<m/>", {"R"}, {});
  const auto arquivos = testnfse::ArquivosAbaixo(a.pastaSalvar);
  // With no prefix set, the client makes a 14-character one. Prefixo() exposes it, and all four
  // files share it.
  const std::string prefixo = semPrefixo.Prefixo();
  EXPECT_EQ(prefixo.size(), 14u);
  EXPECT_EQ(arquivos, (std::vector<std::string>{prefixo + "-request-soap.xml", prefixo + "-request.xml",
                                                prefixo + "-response-soap.xml", prefixo + "-response.xml"}));
}

TEST(ServicosDoDialeto, OperacaoForaDaTabelaRecusaSemEnviarNemSalvar) {
  AmbienteCliente a;
  a.nfse.Configuracoes().WebServices().Salvar = true;
  TVORuNFSeWebserviceSoap11 c(&a.nfse, TMetodo::tmCancelarNFSe, a.servico.Url("/s"));
  try {
    c.Cancelar("", "<m/>");
    FAIL() << "sem exceção";
  } catch (const dfe::EVORuDFeException& e) {
    // With no dialect table set, any operation is refused with this text.
    EXPECT_STREQ(e.what(), "Serviço não implementado para este provedor.");
  }
  TDialetoWebNFSe d;
  d.Servicos[TMetodo::tmConsultarNFSe] = testnfse::ServicoAbrasf("ConsultarNfse");
  c.SetDialeto(&d, nullptr);
  // A table listing only the consult still refuses Cancelar. Although Salvar is on, nothing is
  // sent and no file is written.
  EXPECT_THROW(c.Cancelar("", "<m/>"), dfe::EVORuDFeException);
  EXPECT_TRUE(a.servico.Requisicoes().empty());
  EXPECT_TRUE(testnfse::ArquivosAbaixo(a.pastaSalvar).empty());
}

TEST(ServicosDoDialeto, MarcasDaTabelaDeMunicipios) {
  AmbienteCliente a;
  a.servico.Responder("/d", "", FakeNFSe::Soap11("<R><Saida>ok</Saida></R>"));
  TWebserviceInfo info;
  info.SoapAction = "http://tempuri.org/INFSE/";
  info.NameSpace = "http://tempuri.org/";
  TDialetoWebNFSe d;
  TServicoNFSe s;
  // {SoapAction} and {NameSpace} are filled from the TWebserviceInfo handed to SetDialeto.
  s.Acao = "{SoapAction}ConsultarNfse";
  s.Corpo = "<t:ConsultarNfse><t:xml>{dados}</t:xml><t:cab>{cabecalho}</t:cab></t:ConsultarNfse>";
  s.Embutir = TEmbutirMensagem::emCDATA;
  s.CaminhoResposta = {"Saida"};
  s.Namespaces = {"xmlns:t=\"{NameSpace}\""};
  d.Servicos[TMetodo::tmConsultarNFSe] = s;
  TVORuNFSeWebserviceSoap11 c(&a.nfse, TMetodo::tmConsultarNFSe, a.servico.Url("/d"));
  c.SetDialeto(&d, &info);
  // The first argument is the header and the second the message. With emCDATA, each is wrapped in
  // CDATA where {cabecalho} and {dados} stand. The "{dados}" inside the header text stays as
  // written, because inserted text is not substituted again.
  EXPECT_EQ(c.ConsultarNFSe("<c>{dados}</c>", "<?xml version=\"1.0\"?><m/>"), "<Saida>ok</Saida>");
  const auto req = a.servico.Requisicoes();
  ASSERT_EQ(req.size(), 1u);
  EXPECT_EQ(req[0].soapActionHeader, "http://tempuri.org/INFSE/ConsultarNfse");
  EXPECT_NE(req[0].body.find("xmlns:t=\"http://tempuri.org/\""), std::string::npos);
  EXPECT_NE(req[0].body.find("<t:xml><![CDATA[<?xml version=\"1.0\"?><m/>]]></t:xml><t:cab><![CDATA[<c>{dados}</c>]]>"),
            std::string::npos);
}

// A log line reaches the user only through the component's hook, which a
// window hands to its UI thread; the client itself opens nothing, whatever
// thread it runs on.
class TClienteComLog : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
  // This makes the protected FazerLog callable from the test.
  void Log(const std::string& m, bool exibir) { FazerLog(m, exibir); }
};

TEST(LogDoCliente, ExibicaoSoPeloGanchoNaThreadQueChamou) {
  AmbienteCliente a;
  std::vector<std::thread::id> exibidas;
  bool tratar = false;
  // When the handler sets tratado, the line counts as taken and is not displayed.
  a.nfse.OnGerarLog = [&](const std::string&, bool& tratado) { tratado = tratar; };
  a.nfse.OnExibirMensagem = [&](const std::string&) { exibidas.push_back(std::this_thread::get_id()); };
  TClienteComLog c(&a.nfse, TMetodo::tmConsultarNFSe, "https://x/");
  std::thread::id trabalhador;
  auto rodar = [&] {
    // The log runs on a separate thread, which is joined before the checks.
    std::thread t([&] {
      trabalhador = std::this_thread::get_id();
      c.Log("linha", true);
    });
    t.join();
  };
  rodar();  // Visualizar off
  EXPECT_TRUE(exibidas.empty());
  a.nfse.Configuracoes().WebServices().Visualizar = true;
  rodar();
  ASSERT_EQ(exibidas.size(), 1u);
  // The display hook ran on the worker thread itself. The client passes the line to the hook on
  // the thread that logged it.
  EXPECT_EQ(exibidas[0], trabalhador);
  tratar = true;  // a log handler that takes the line
  rodar();
  // Once the log handler takes the line, no display follows even with Visualizar on.
  EXPECT_EQ(exibidas.size(), 1u);
}

}  // namespace
}  // namespace nfse
