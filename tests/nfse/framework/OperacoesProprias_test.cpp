// The own-layout operation table over plain HTTP: per operation the path
// below the address (marks filled by the Preparar step, percent-encoded),
// the verb, the content type, a body builder (a JSON member, an uploaded
// file) and the answer's member path in a JSON reply. A small REST dialect
// of the tests runs them through the component against the fake service.
#include <gtest/gtest.h>

#include <string>

#include "AmbienteNFSe.h"
#include "nfse/framework/Multipart.h"
#include "nfse/framework/ProvedorProprio.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/framework/VORuNFSe.h"

namespace nfse {
namespace {

using fakes::FakeNFSe;

// Builds the REST dialect once, as a function-local static, and hands out the same reference on
// every call. Each entry maps an operation to its path template, verb, body builder and reply
// member path. In the reply path, "0" picks the first array element, as the lote test expects.
const TDialetoWebNFSe& WebRest() {
  static const TDialetoWebNFSe d{
      .Transporte = TTransporteNFSe::Rest,
      .MimeType = "application/json",
      .MetodoHttp = "POST",
      .UseOuterXml = true,
      .Servicos = {{TMetodo::tmConsultarNFSe,
                    {.CaminhoResposta = {"retorno", "nota"},
                     .Caminho = "/nfse/{numero}?pagina={pagina}&tomador={tomador}",
                     .MetodoHttp = "GET"}},
                   {TMetodo::tmCancelarNFSe,
                    {.CaminhoResposta = {"protocolo"},
                     .Caminho = "/cancelamentos",
                     .MontarCorpo = &CorpoMembroJson<"pedido">}},
                   {TMetodo::tmConsultarLote,
                    {.CaminhoResposta = {"lista", "0"},
                     .Caminho = "/lotes",
                     .MimeType = "text/plain",
                     .MontarCorpo = &CorpoArquivoMultipart<"arquivo", "text/xml">}}},
      .Limpezas = {},
  };
  return d;
}

// Prepares each message as text; the replies stay in the responses.
class TProvedorRest : public TVORuNFSeProviderProprio {
 public:
  using TVORuNFSeProviderProprio::TVORuNFSeProviderProprio;

 protected:
  // The base configuration runs first, so the two flags set after it override its defaults rather
  // than being overwritten.
  void Configuracao() override {
    TVORuNFSeProviderProprio::Configuracao();
    ConfigSchemas().Validar = false;
    ConfigGeral().ConsultaNFSe = false;
  }
  const TDialetoWebNFSe* DialetoWeb() const override { return &WebRest(); }
  // Only the numero and pagina marks get values; tomador is never set, so its mark comes out
  // empty. NumeroIniNFSe "12/3" reaches the wire as 12%2F3. ArquivoEnvio is set, but the GET
  // request still goes out with an empty body.
  void PrepararConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& Response) override {
    ValorCaminho("numero", Response.InfConsultaNFSe.NumeroIniNFSe);
    ValorCaminho("pagina", std::to_string(Response.InfConsultaNFSe.Pagina));
    Response.ArquivoEnvio = "consulta";
  }
  void PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override {
    // NumeroNFSe "12" gives <Pedido numero="12"/>. CorpoMembroJson then puts this text under the
    // "pedido" member, escaping the quotes.
    Response.ArquivoEnvio = "<Pedido numero=\"" + Response.InfCancelamento.NumeroNFSe + "\"/>";
  }
  void PrepararConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) override {
    // Protocolo "P9" gives <Lote>P9</Lote>, which is the content of the uploaded part; the test
    // expects the file name P9-con-lot.xml.
    Response.ArquivoEnvio = "<Lote>" + Response.Protocolo + "</Lote>";
  }
};

// The fixture writes a municipality table in which code 9999101 names the Aspec provider, with
// ProRecepcionar at the fake service's /api. That is why every request path begins with /api.
struct AmbienteRest : testnfse::AmbienteNFSe {
  AmbienteRest() {
    testnfse::GravarTabelaMunicipios(home.path(), "[9999101]\nNome=Cidade Teste\nUF=SP\nProvedor=Aspec\n"
                                                  "ProRecepcionar=" + servico.Url("/api") + "\n");
    Configurar(nfse);
    nfse.Configuracoes().Geral().SetCodigoMunicipio(9999101);
  }
  // Declared before nfse, registro is constructed before it and destroyed after it. Its mapping of
  // TVORuNFSeProviderAspec to TProvedorRest therefore covers the whole life of nfse.
  testnfse::RegistroTemporario registro{"TVORuNFSeProviderAspec", &CriadorDeProvedor<TProvedorRest>};
  TVORuNFSe nfse;
};

TEST(OperacoesProprias, CaminhoComValoresVerboEMembroDaResposta) {
  AmbienteRest a;
  // The reply is registered under the decoded path, while the request target checked below keeps
  // the encoded %2F.
  a.servico.Responder("/api/nfse/12/3", "",
                      FakeNFSe::Json(R"({"retorno":{"nota":"<Nfse><Numero>12</Numero></Nfse>","situacao":1}})"));
  a.nfse.ConsultarNFSePorNumero("12/3", 2);
  const auto& r = a.nfse.WebService().ConsultaNFSe;
  ASSERT_EQ(r.Erros.Count(), 0) << r.Erros.Items(0).Descricao;
  EXPECT_EQ(r.ArquivoRetorno, "<Nfse><Numero>12</Numero></Nfse>");
  const auto req = a.servico.Requisicoes();
  ASSERT_EQ(req.size(), 1u);
  EXPECT_EQ(req[0].method, "GET");
  EXPECT_EQ(req[0].target, "/api/nfse/12%2F3?pagina=2&tomador=");
  EXPECT_EQ(req[0].query, "pagina=2&tomador=");  // a mark without a value is empty
  EXPECT_EQ(req[0].body, "");
  EXPECT_EQ(req[0].contentType.rfind("application/json", 0), 0u);

  // The next operation starts without the values of the last one.
  a.servico.Responder("/api/nfse/", "", FakeNFSe::Json(R"({"outro":1})"));
  // An empty number leaves the path at /api/nfse/, with nothing kept from the "12/3" call.
  a.nfse.ConsultarNFSePorNumero("", 1);
  EXPECT_EQ(a.servico.Requisicoes().back().path, "/api/nfse/");
  // A reply without the path is taken whole.
  EXPECT_EQ(a.nfse.WebService().ConsultaNFSe.ArquivoRetorno, R"({"outro":1})");
}

TEST(OperacoesProprias, CorpoJsonEMembroQueNaoETexto) {
  AmbienteRest a;
  a.servico.Responder("/api/cancelamentos", "", FakeNFSe::Json(R"({"protocolo":{"numero":77,"ok":true}})"));
  TInfCancelamento c;
  c.NumeroNFSe = "12";
  a.nfse.CancelarNFSe(c);
  const auto req = a.servico.Requisicoes();
  ASSERT_EQ(req.size(), 1u);
  EXPECT_EQ(req[0].method, "POST");
  EXPECT_EQ(req[0].body, R"({"pedido":"<Pedido numero=\"12\"/>"})");
  EXPECT_EQ(req[0].contentType.rfind("application/json", 0), 0u);
  // When the reply member is an object and not a string, its JSON text is taken as the answer.
  EXPECT_EQ(a.nfse.WebService().CancelaNFSe.ArquivoRetorno, R"({"numero":77,"ok":true})");
}

TEST(OperacoesProprias, CorpoMultipartComArquivoDaMensagem) {
  AmbienteRest a;
  a.servico.Responder("/api/lotes", "", FakeNFSe::Json(R"({"lista":["<Lote>ok</Lote>"]})"));
  a.nfse.ConsultarLoteRps("P9");
  const auto req = a.servico.Requisicoes();
  ASSERT_EQ(req.size(), 1u);
  // The dialect sets text/plain for this operation, yet the request carries the multipart type and
  // boundary, so the body builder's content type is what gets sent.
  EXPECT_EQ(req[0].contentType.rfind("multipart/form-data; boundary=\"", 0), 0u) << req[0].contentType;
  ASSERT_EQ(req[0].partes.size(), 1u);
  EXPECT_EQ(req[0].partes[0].name, "arquivo");
  EXPECT_EQ(req[0].partes[0].filename, "P9-con-lot.xml");
  EXPECT_EQ(req[0].partes[0].contentType, "text/xml");
  EXPECT_EQ(req[0].partes[0].content, "<Lote>P9</Lote>");
  EXPECT_EQ(a.nfse.WebService().ConsultaLoteRps.ArquivoRetorno, "<Lote>ok</Lote>");
}

TEST(Multipart, CamposEArquivosEntreLimites) {
  // Each part opens with --B and CRLF and ends with a CRLF before the next boundary, and the body
  // closes with --B--. Quotes in a file name are doubled. The empty content type adds no
  // Content-Type line. The third part brings its own raw header lines and an empty content.
  EXPECT_EQ(CorpoMultipart("B", {CampoMultipart("token", "t1"), ArquivoMultipart("f", "a \"b\".xml", "", "<x/>"),
                                 {{"X-Um: 1", "X-Dois: 2"}, ""}}),
            "--B\r\nContent-Disposition: form-data; name=\"token\"\r\n\r\nt1\r\n"
            "--B\r\nContent-Disposition: form-data; name=\"f\"; filename=\"a \"\"b\"\".xml\"\r\n\r\n<x/>\r\n"
            "--B\r\nX-Um: 1\r\nX-Dois: 2\r\n\r\n\r\n--B--\r\n");
  EXPECT_EQ(TipoConteudoMultipart("B1"), "multipart/form-data; boundary=\"B1\"");
  // Eight upper-case hexadecimal digits are expected; lower-case letters would fail the
  // find_first_not_of check.
  const std::string h = HexAleatorio8();
  ASSERT_EQ(h.size(), 8u);
  EXPECT_EQ(h.find_first_not_of("0123456789ABCDEF"), std::string::npos);
}

}  // namespace
}  // namespace nfse
