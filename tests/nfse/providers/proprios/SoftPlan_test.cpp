// SoftPlan through the component against the fake service: the program's
// consults refused, the OAuth token flow (asked with the password grant,
// then carried as a Bearer credential, then refused when expired), every
// operation once (path, verb, content type, body), the forms of the replies
// and the note reader over a note and an RPS with every field.
#include "nfse/providers/proprios/SoftPlan.h"

#include <gtest/gtest.h>

#include "nfse/support/ProvedoresProprios.h"
#include "platform/Base64.h"
#include "platform/Codepage.h"
#include "platform/DateTime.h"

namespace {

using namespace testnfse;
using fakes::FakeNFSe;
using nfse::TVORuNFSeProviderSoftPlan;

const TCasoDialeto kSoftPlan{.Pasta = "softplan",
                             .Provedor = "SoftPlan",
                             .Versao = "1.00",
                             .Classe = "TVORuNFSeProviderSoftPlan"};

// Runs the shared check that the program-side consults are refused for this case; what counts as
// refused is decided inside TestarConsultasRecusadas, so this test only names the case.
TEST(DialetoSoftPlan, ConsultasDoProgramaRecusadas) { testnfse::TestarConsultasRecusadas(kSoftPlan); }

// Reply body served on the XML-by-id path: ConsultaPorNumeroBuscaOXmlDaNota compares
// ArquivoRetorno to it byte for byte, so editing it means editing that expectation too.
const std::string kNota = "<xmlNfpse><numeroSerie>15</numeroSerie><codigoVerificacao>CV-1</codigoVerificacao>"
                          "<dataEmissao>2024-03-05</dataEmissao><identificacao>77</identificacao></xmlNfpse>";

// Each test gets a fresh environment with the provider wrapped by ComRps, and the constructor
// fills the issuer's web-service credentials before any test body runs, so every request in a test
// sees the same login data.
struct SoftPlan : ::testing::Test {
  SoftPlan() {
    // The reference binds to the component's own configuration, so the assignments below change
    // the live settings, not a copy.
    auto& e = a.nfse.Configuracoes().Geral().Emitente;
    // The accent in the user and the ampersand in the password force percent-encoding in the token
    // request: "usuário" goes out as usu%C3%A1rio and "s&nha" as s%26nha, as FluxoDoTokenOAuth
    // checks.
    e.WSUser = "usuário";
    e.WSSenha = "s&nha";
    // WSChaveAcesso and WSFraseSecr become client_id and client_secret in the token query and the
    // "cliente:segredo" pair of the Basic header.
    e.WSChaveAcesso = "cliente";
    e.WSFraseSecr = "segredo";
    // Sent as nuAedf in the cancellation request; VerificacoesAntesDoEnvio clears it to reach the
    // X125 refusal.
    e.WSChaveAutoriz = "AEDF-9";
  }
  // Returns the component's consult response by reference, so a later consult on the same
  // environment changes what an earlier caller holds; the default "15" matches the paths every
  // test registers.
  const nfse::TNFSeConsultaNFSeResponse& ConsultarNumero(const std::string& numero = "15") {
    a.nfse.ConsultarNFSePorNumero(numero);
    return a.nfse.WebService().ConsultaNFSe;
  }
  // Built before the constructor body runs, so the credentials set there land in this already-made
  // component.
  AmbienteDialeto a{ComRps<TVORuNFSeProviderSoftPlan>(kSoftPlan)};
};

// Both replies are registered first because TestarFluxoToken drives the consult through the lambda
// while it asks the token, carries it and then checks the expired case.
TEST_F(SoftPlan, FluxoDoTokenOAuth) {
  // A bare object with id 99, no "notas" list; the provider then fetches the note's XML on the
  // path registered next.
  a.servico.Responder("/ws/consultas/notas/numero/15", "", FakeNFSe::Json(R"({"id":99,"numero":"15"})"));
  a.servico.Responder("/ws/consultas/notas/xml/99/12345", "", fakes::Reply::Ok(kNota, "application/xml"));
  // Tells the helper where the token is asked, what the service answers, which token must be kept
  // and the exact Authorization value later requests must carry.
  TestarFluxoToken(a, {.CaminhoToken = "/ws/autenticacao/oauth/token",
                       .RespostaToken = FakeNFSe::Json(R"({"access_token":"TK-SOFT-123","token_type":"bearer"})"),
                       .Token = "TK-SOFT-123",
                       .Valor = "Bearer TK-SOFT-123",
                       .Operacao = [this](nfse::TVORuNFSe&) -> const nfse::TNFSeWebserviceResponse& {
                         return ConsultarNumero();
                       }});
  // The indexes below rely on the order the helper produced: 0 is the token request, 1 the consult
  // and 2 the XML fetch.
  const auto reqs = a.servico.Requisicoes();
  // The password grant: the credentials in the query (percent-encoded), no
  // body, HTTP Basic with the client's identifier and secret.
  const auto& token = reqs[0];
  EXPECT_EQ(token.method, "POST");
  // The grant goes in the query string, not the body; percent-encoding keeps the raw & of the
  // password from splitting it into a new parameter.
  EXPECT_EQ(token.target, "/ws/autenticacao/oauth/token?grant_type=password&username=usu%C3%A1rio&password=s%26nha"
                          "&client_id=cliente&client_secret=segredo");
  EXPECT_EQ(token.contentType, "application/x-www-form-urlencoded");
  EXPECT_EQ(token.body, "");
  // The Basic credential is the base64 of client_id and client_secret joined by a colon, the same
  // values the query carries.
  EXPECT_EQ(token.authorization, "Basic " + platform::EncodeBase64("cliente:segredo"));
  // The consult and the note's XML by id carry the Bearer token.
  EXPECT_EQ(reqs[1].method, "GET");
  EXPECT_EQ(reqs[1].Cabecalho("Accept"), "*/*");
  EXPECT_EQ(reqs[1].Cabecalho("Connection"), "keep-alive");
  // The fetch uses the id 99 from the consult's reply, and, like the consult, carries the token
  // the token reply gave.
  EXPECT_EQ(reqs[2].target, "/ws/consultas/notas/xml/99/12345");
  EXPECT_EQ(reqs[2].authorization, "Bearer TK-SOFT-123");
}

// A reply with a list of notes: the response fields come from the first entry, the XML is fetched
// for its id, and exactly one note is stored and written to disk.
TEST_F(SoftPlan, ConsultaPorNumeroBuscaOXmlDaNota) {
  // Two entries; only the first one's id has an XML reply registered, and every field asserted
  // below comes from that first entry.
  a.servico.Responder("/ws/consultas/notas/numero/15", "",
                      FakeNFSe::Json(R"({"notas":[{"id":99,"numero":"15","cdVerificacao":"CV-1",)"
                                     R"("dataEmissao":"2024-03-05T10:20:30","dataCancelamento":"2024-03-06T08:00:00",)"
                                     R"("motivoCancelamento":"Duplicada"},{"id":100,"numero":"16"}]})"));
  a.servico.Responder("/ws/consultas/notas/xml/99/12345", "", fakes::Reply::Ok(kNota, "application/xml"));
  const auto& r = ConsultarNumero();
  ASSERT_TRUE(r.Sucesso) << (r.Erros.Count() ? r.Erros.Items(0).Descricao : "");
  EXPECT_EQ(r.NumeroNota, "15");
  EXPECT_EQ(r.CodigoVerificacao, "CV-1");
  // Timestamps keep their time part here: "2024-03-05T10:20:30" becomes that date at 10:20:30,
  // unlike the date-only values read from XML replies.
  EXPECT_EQ(r.Data, platform::EncodeDateTime(2024, 3, 5, 10, 20, 30));
  EXPECT_EQ(r.DataCanc, platform::EncodeDateTime(2024, 3, 6, 8, 0, 0));
  // The cancellation reason from the JSON is what the response reports as DescSituacao.
  EXPECT_EQ(r.DescSituacao, "Duplicada");
  EXPECT_EQ(r.ArquivoRetorno, kNota);  // the note's XML, fetched by the first id
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 1);
  EXPECT_EQ(a.nfse.NotasFiscais().Items(0).NFSe().Numero, "15");
  // One file under the note folder, written for the single stored note.
  EXPECT_EQ(ArquivosAbaixo(a.pastaNFSe).size(), 1u);
}

// Each row gives a reply shape for the same consult, the error lines it must yield and how many
// requests the service saw: 2 means the XML fetch followed, 1 means it stopped after the consult.
TEST_F(SoftPlan, FormasDaRespostaDaConsultaPorNumero) {
  struct Caso {
    const char* nome;
    fakes::Reply resposta;
    std::vector<std::string> erros;
    std::size_t requisicoes;
  };
  const std::vector<Caso> casos{
      {"lista vazia: o objeto é a nota", FakeNFSe::Json(R"({"notas":[],"id":99,"numero":"15"})"), {}, 2},
      {"lista entre colchetes", FakeNFSe::Json(R"([{"id":99}])"), {"X212: Não foi retornado nenhum JSON."}, 1},
      {"XML", fakes::Reply::Ok("<erro/>", "application/xml"), {"X212: Não foi retornado nenhum JSON."}, 1},
      {"erro OAuth", FakeNFSe::Json(R"({"error":"invalid_token","error_description":"Token expirado"})", 401),
       {"invalid_token: Token expirado"}, 1},
      {"JSON quebrado", FakeNFSe::Json(R"({"id":)"), {"X999"}, 1},
      {"vazia", FakeNFSe::Vazia(), {"X999"}, 1},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // A fresh environment per row, built without ComRps, so requests and errors of one row never
    // reach the next.
    AmbienteDialeto b{kSoftPlan};
    b.servico.Responder("/ws/consultas/notas/numero/15", "", c.resposta);
    b.servico.Responder("/ws/consultas/notas/xml/99/12345", "", fakes::Reply::Ok(kNota, "application/xml"));
    b.nfse.ConsultarNFSePorNumero("15");
    const auto& r = b.nfse.WebService().ConsultaNFSe;
    auto erros = Linhas(r.Erros);
    // The cut to the first four characters applies only when the row expects just "X999" and
    // exactly one line came back; any other mismatch still fails the comparison.
    if (c.erros.size() == 1 && c.erros[0] == "X999" && erros.size() == 1) erros[0] = erros[0].substr(0, 4);
    EXPECT_EQ(erros, c.erros);
    // Sucesso must hold exactly when the row expects no error lines.
    EXPECT_EQ(r.Sucesso, c.erros.empty());
    EXPECT_EQ(b.servico.Requisicoes().size(), c.requisicoes);
  }
}

// The note named but not fetched (its XML refused) is no success.
TEST_F(SoftPlan, NotaNaoObtidaNaoEhSucesso) {
  // The consult names id 99, but the XML fetch for that id answers 404 with an OAuth-style error.
  a.servico.Responder("/ws/consultas/notas/numero/15", "", FakeNFSe::Json(R"({"id":99,"numero":"15"})"));
  a.servico.Responder("/ws/consultas/notas/xml/99/12345", "",
                      FakeNFSe::Json(R"({"error":"not_found","error_description":"Nota inexistente"})", 404));
  const auto& r = ConsultarNumero();
  EXPECT_FALSE(r.Sucesso);
  // The fetch's error is the only line, and without the XML no note is stored.
  EXPECT_EQ(Linhas(r.Erros), (std::vector<std::string>{"not_found: Nota inexistente"}));
  EXPECT_EQ(a.nfse.NotasFiscais().Count(), 0);
}

// Two token replies: one with a token beside an error pair, one that is an HTML page.
TEST_F(SoftPlan, RespostasDoToken) {
  a.servico.Responder("/ws/autenticacao/oauth/token", "",
                      FakeNFSe::Json(R"({"access_token":"TK","error":"aviso","error_description":"parcial"})"));
  a.nfse.GerarToken();
  const auto& r = a.nfse.WebService().GerarToken;
  // The token is kept although the call fails; the error is X999 with error_description "parcial"
  // as its Correcao.
  EXPECT_EQ(r.Token, "TK");
  EXPECT_FALSE(r.Sucesso);
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0).Codigo, "X999");
  EXPECT_EQ(r.Erros.Items(0).Correcao, "parcial");

  AmbienteDialeto b{kSoftPlan};
  // An HTML page with status 500: one X212 error whose Correcao carries the page text, and no
  // token kept.
  b.servico.Responder("/ws/autenticacao/oauth/token", "", FakeNFSe::PaginaHtml(500, "Falha"));
  b.nfse.GerarToken();
  const auto& html = b.nfse.WebService().GerarToken;
  ASSERT_EQ(html.Erros.Count(), 1);
  EXPECT_EQ(html.Erros.Items(0).Codigo, "X212");
  EXPECT_NE(html.Erros.Items(0).Correcao.find("Falha"), std::string::npos);
  EXPECT_TRUE(html.Token.empty());
}

// An issue with a prepared RPS document: sent signed as XML, and the xmlNfpse reply is read into
// the response and stored as the note.
TEST_F(SoftPlan, EmissaoAssinadaEComoNotaRetornada) {
  a.servico.Responder("/ws/processamento/notas/processa", "",
                      fakes::Reply::Ok("<xmlNfpse><numeroSerie>77</numeroSerie><codigoVerificacao>CV-9"
                                       "</codigoVerificacao><dataEmissao>2024-03-05</dataEmissao>"
                                       "<identificacao>77</identificacao></xmlNfpse>",
                                       "application/xml"));
  // NovaNota puts the prepared document in the component; the body check below shows it goes out
  // with an XML declaration and a Signature before the root closes.
  NovaNota(a.nfse, "<xmlProcessamentoNfpse><identificacao>77</identificacao></xmlProcessamentoNfpse>");
  a.nfse.Emitir("1", nfse::TmodoEnvio::meUnitario);
  const auto& r = a.nfse.WebService().Emite;
  ASSERT_TRUE(r.Sucesso) << (r.Erros.Count() ? r.Erros.Items(0).Descricao : "");
  EXPECT_EQ(r.NumeroNota, "77");
  EXPECT_EQ(r.CodigoVerificacao, "CV-9");
  // The reply's dataEmissao has no time, so Data equals the bare date as EncodeDate builds it.
  EXPECT_EQ(r.Data, platform::EncodeDate(2024, 3, 5));
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 1);
  EXPECT_EQ(a.nfse.NotasFiscais().Items(0).NFSe().CodigoVerificacao, "CV-9");
  // The last recorded request is the issue, since no token request ran in this test.
  const auto req = a.servico.Requisicoes().back();
  EXPECT_EQ(req.method, "POST");
  EXPECT_EQ(req.contentType, "application/xml");
  EXPECT_EQ(req.authorization, "Bearer");  // no token asked: "Bearer " and nothing
  // SemValoresDaAssinatura reduces the signature to <Signature/>, so the comparison ignores its
  // computed values.
  EXPECT_EQ(SemValoresDaAssinatura(req.body),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><xmlProcessamentoNfpse><identificacao>77</identificacao>"
            "<Signature/></xmlProcessamentoNfpse>");
}

// One environment runs a cancellation, a substitution and a second cancellation, checking each
// request body.
TEST_F(SoftPlan, CancelamentoESubstituicao) {
  a.servico.Responder("/ws/cancelamento/notas/cancela", "",
                      fakes::Reply::Ok("<xmlNfpse><identificacao>15</identificacao><dataCancelamento>2024-03-07"
                                       "</dataCancelamento><motivoCancelamento>Erro</motivoCancelamento></xmlNfpse>",
                                       "application/xml"));
  a.servico.Responder("/ws/processamento/notas/processa-substituta", "",
                      fakes::Reply::Ok("<xmlNfpse><message>Nota substituída já cancelada</message></xmlNfpse>",
                                       "application/xml"));
  // The reason holds < and >, so the request must escape them: "Erro <valor>" goes out as "Erro
  // &lt;valor&gt;".
  nfse::TInfCancelamento c;
  c.NumeroNFSe = "15";
  c.MotCancelamento = "Erro <valor>";
  c.CodVerificacao = "CV-1";
  a.nfse.CancelarNFSe(c);
  const auto& canc = a.nfse.WebService().CancelaNFSe;
  ASSERT_TRUE(canc.Sucesso) << (canc.Erros.Count() ? canc.Erros.Items(0).Descricao : "");
  // From the reply, identificacao gives NumeroNota, dataCancelamento the date and
  // motivoCancelamento DescSituacao.
  EXPECT_EQ(canc.NumeroNota, "15");
  EXPECT_EQ(canc.DataCanc, platform::EncodeDate(2024, 3, 7));
  EXPECT_EQ(canc.DescSituacao, "Erro");
  // Expected order: reason, nuAedf from WSChaveAutoriz, note number, verification code, then the
  // signature; unlike the issue, this body has no XML declaration.
  const std::string pedido =
      "<xmlCancelamentoNfpse><motivoCancelamento>Erro &lt;valor&gt;</motivoCancelamento><nuAedf>AEDF-9</nuAedf>"
      "<nuNotaFiscal>15</nuNotaFiscal><codigoVerificacao>CV-1</codigoVerificacao><Signature/></xmlCancelamentoNfpse>";
  EXPECT_EQ(SemValoresDaAssinatura(a.servico.Requisicoes().back().body), pedido);

  a.nfse.NotasFiscais().Clear();  // the cancelled note the reply stored
  // The substitute RPS is a prepared document under its own root, with RPS number "78".
  NovaNota(a.nfse, "<xmlProcessamentoNfpseSubstituta><identificacao>78</identificacao></xmlProcessamentoNfpseSubstituta>",
           "78");
  a.nfse.SubstituirNFSe("15", "A", "1", "Erro", {}, "CV-1", "16");
  const auto& sub = a.nfse.WebService().SubstituiNFSe;
  // A reply that carries only a message becomes one error with an empty code, hence the line
  // starting with ": ".
  EXPECT_EQ(Linhas(sub.Erros), (std::vector<std::string>{": Nota substituída já cancelada"}));
  const auto req = a.servico.Requisicoes().back();
  EXPECT_EQ(req.path, "/ws/processamento/notas/processa-substituta");
  EXPECT_EQ(SemValoresDaAssinatura(req.body),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><xmlProcessamentoNfpseSubstituta><identificacao>78"
            "</identificacao><Signature/></xmlProcessamentoNfpseSubstituta>");

  // A cancellation after a substitution is still signed.
  a.nfse.CancelarNFSe(c);
  // Stripped of signature values, the second cancellation body matches the first byte for byte, so
  // the substitution left the cancellation's build unchanged.
  EXPECT_EQ(SemValoresDaAssinatura(a.servico.Requisicoes().back().body), pedido);
}

// JSON replies to an issue, with status 400, whether OAuth-shaped or not, give one error each and
// never a success.
TEST_F(SoftPlan, RespostaJsonDaEmissaoEhSempreErro) {
  for (const std::string& json : {std::string(R"({"error":"invalid_request","error_description":"RPS inválido"})"),
                                  std::string(R"({"status":"falhou"})")}) {
    // A fresh environment per body, so the error count checks only that body's reply.
    AmbienteDialeto b{ComRps<TVORuNFSeProviderSoftPlan>(kSoftPlan)};
    b.servico.Responder("/ws/processamento/notas/processa", "", FakeNFSe::Json(json, 400));
    NovaNota(b.nfse, "<xmlProcessamentoNfpse/>");
    b.nfse.Emitir("1", nfse::TmodoEnvio::meUnitario);
    const auto& r = b.nfse.WebService().Emite;
    EXPECT_FALSE(r.Sucesso);
    EXPECT_EQ(r.Erros.Count(), 1) << json;
  }
}

// Each call fails before sending, with its own code, and the last check shows no request reached
// the service.
TEST_F(SoftPlan, VerificacoesAntesDoEnvio) {
  nfse::TInfCancelamento c;
  // An empty cancellation fails first on the missing reason.
  a.nfse.CancelarNFSe(c);
  EXPECT_EQ(Linhas(a.nfse.WebService().CancelaNFSe.Erros),
            (std::vector<std::string>{"X110: Motivo do Cancelamento não informado."}));
  c.MotCancelamento = "Erro";
  // With a reason but no authorization key the cancellation fails with X125 instead.
  a.nfse.Configuracoes().Geral().Emitente.WSChaveAutoriz.clear();
  a.nfse.CancelarNFSe(c);
  EXPECT_EQ(a.nfse.WebService().CancelaNFSe.Erros.Items(0).Codigo, "X125");
  // An empty number, a negative NSU and an issue with no notes each stop with their own code.
  a.nfse.ConsultarNFSePorNumero("");
  EXPECT_EQ(a.nfse.WebService().ConsultaNFSe.Erros.Items(0).Codigo, "X108");
  a.nfse.ConsultarDFe(int64_t{-1});
  EXPECT_EQ(a.nfse.WebService().ConsultarDFe.Erros.Items(0).Codigo, "X128");
  a.nfse.Emitir("1", nfse::TmodoEnvio::meUnitario);
  EXPECT_EQ(a.nfse.WebService().Emite.Erros.Items(0).Codigo, "X002");
  // Two notes exceed the limit of one RPS per issue: X003 with the current count 2.
  NovaNota(a.nfse, "<a/>");
  NovaNota(a.nfse, "<b/>");
  a.nfse.Emitir("1", nfse::TmodoEnvio::meUnitario);
  EXPECT_EQ(Linhas(a.nfse.WebService().Emite.Erros),
            (std::vector<std::string>{"X003: Conjunto de RPS transmitidos (máximo de 1 RPS) excedido. Quantidade "
                                      "atual: 2"}));
  EXPECT_TRUE(a.servico.Requisicoes().empty());
}

// ---- Writer ------------------------------------------------------------------------------------------------

// A note as an issuer fills it for this layout.
nfse::TNFSe& NotaParaEscrever(nfse::TVORuNFSe& n) {
  // Adds a note to the component's list and fills it; the returned reference points into that
  // list, which is why the tests call Clear before building another.
  nfse::TNFSe& nota = n.NotasFiscais().New().NFSe();
  nota.IdentificacaoRps.Numero = "77";
  nota.DataEmissao = platform::EncodeDate(2024, 3, 5);
  nota.Servico.CodigoCnae = "6201501";
  nota.Servico.Valores.BaseCalculo = 1500.5;
  nota.Servico.Valores.ValorIss = 75.03;
  nota.Servico.Valores.ValorServicos = 1500.5;
  auto& t = nota.Tomador;
  // Given formatted; the read-back holds only the digits "33444555000166".
  t.IdentificacaoTomador.CpfCnpj = "33.444.555/0001-66";
  t.IdentificacaoTomador.InscricaoMunicipal = "998877";
  // Ampersand, angle brackets and quotes make the writer escape: the sent body shows &amp;, &lt;
  // and &gt; while the quotes stay as they are.
  t.RazaoSocial = "Tomador & Cia <Ltda> \"ação\"";
  t.Endereco.Endereco = "Rua das Flores";
  t.Endereco.Numero = "12";
  t.Endereco.Complemento = "Sala 3";
  t.Endereco.Bairro = "Centro";
  t.Endereco.CodigoMunicipio = "4205407";
  t.Endereco.xMunicipio = "Florianópolis";
  t.Endereco.CEP = "88010000";
  t.Endereco.UF = "SC";
  t.Endereco.xPais = "Brasil";
  t.Contato.Email = "tomador@exemplo.com.br";
  t.Contato.Telefone = "4833334444";
  auto& item = nota.Servico.ItemServico.New();
  item.Aliquota = 5;
  item.BaseCalculo = 1500.5;
  item.CodigoCnae = "6201501";
  item.CodServ = "1";
  item.idCnae = "321";
  item.Quantidade = 2;
  item.ValorUnitario = 750.25;
  item.ValorTotal = 1500.5;
  item.Descricao = "Desenvolvimento & suporte";
  // The line break goes out as "Primeira linha;Segunda linha" and reads back as CRLF.
  nota.OutrasInformacoes = "Primeira linha\r\nSegunda linha";
  return nota;
}

// The RPS the writer writes is the "xmlProcessamentoNfpse" document that the
// layout's reader reads back into the same fields.
TEST(SoftPlanEscritor, RpsLidoDeVolta) {
  // Built from the plain case, without ComRps, so the XML comes from the layout's own writer.
  AmbienteDialeto a(kSoftPlan);
  const nfse::TNFSe& escrita = NotaParaEscrever(a.nfse);
  // The note just added is the last item of the list.
  nfse::TNotaFiscal& gerada = a.nfse.NotasFiscais().Items(a.nfse.NotasFiscais().Count() - 1);
  gerada.GerarXML();
  // rfind at position 0 checks the document starts with the RPS root, with no XML declaration at
  // this stage.
  ASSERT_EQ(gerada.XmlRps.rfind("<xmlProcessamentoNfpse>", 0), 0u) << gerada.XmlRps;

  nfse::TNFSe lida;
  // Starts as the note type, so the check below shows LerXML set it to the RPS type.
  nfse::TtpXML tipo = nfse::TtpXML::txmlNFSe;
  std::string tratado;
  ASSERT_TRUE(a.nfse.Provider()->LerXML(gerada.XmlRps, lida, tipo, tratado));
  EXPECT_EQ(tipo, nfse::TtpXML::txmlRPS);
  EXPECT_EQ(lida.IdentificacaoRps.Numero, "77");
  EXPECT_EQ(lida.DataEmissao, escrita.DataEmissao);
  EXPECT_EQ(lida.Servico.CodigoCnae, "6201501");
  EXPECT_DOUBLE_EQ(lida.Servico.Valores.BaseCalculo, 1500.5);
  EXPECT_DOUBLE_EQ(lida.Servico.Valores.ValorIss, 75.03);
  EXPECT_DOUBLE_EQ(lida.Servico.Valores.ValorServicos, 1500.5);
  const auto& t = lida.Tomador;
  // The reader gives back only the digits of the formatted CNPJ.
  EXPECT_EQ(t.IdentificacaoTomador.CpfCnpj, "33444555000166");
  EXPECT_EQ(t.IdentificacaoTomador.InscricaoMunicipal, "998877");
  // The escaped name reads back equal to the original text.
  EXPECT_EQ(t.RazaoSocial, escrita.Tomador.RazaoSocial);
  EXPECT_EQ(t.Endereco.Endereco, "Rua das Flores");
  EXPECT_EQ(t.Endereco.Numero, "12");
  EXPECT_EQ(t.Endereco.Complemento, "Sala 3");
  EXPECT_EQ(t.Endereco.Bairro, "Centro");
  EXPECT_EQ(t.Endereco.CodigoMunicipio, "4205407");
  EXPECT_EQ(t.Endereco.xMunicipio, "Florianópolis");
  EXPECT_EQ(t.Endereco.CEP, "88010000");
  EXPECT_EQ(t.Endereco.UF, "SC");
  EXPECT_EQ(t.Endereco.xPais, "Brasil");
  EXPECT_EQ(t.Contato.Email, "tomador@exemplo.com.br");
  EXPECT_EQ(t.Contato.Telefone, "4833334444");
  ASSERT_EQ(lida.Servico.ItemServico.Count(), 1);
  const auto& item = lida.Servico.ItemServico.Items(0);
  EXPECT_DOUBLE_EQ(item.Aliquota, 5);
  EXPECT_DOUBLE_EQ(item.BaseCalculo, 1500.5);
  EXPECT_EQ(item.CodigoCnae, "6201501");
  EXPECT_EQ(item.CodServ, "1");
  EXPECT_EQ(item.idCnae, "321");
  EXPECT_DOUBLE_EQ(item.Quantidade, 2);
  EXPECT_DOUBLE_EQ(item.ValorUnitario, 750.25);
  EXPECT_DOUBLE_EQ(item.ValorTotal, 1500.5);
  // The reading puts the CNAE before the service's description.
  EXPECT_EQ(item.Descricao, "(6201501 - )\r\nDesenvolvimento & suporte");
  EXPECT_EQ(lida.OutrasInformacoes, "Primeira linha\r\nSegunda linha");
}

// With the layout's own writer an issue sends the signed RPS document, a
// substitution the same document under its own root; a batch mode the
// service does not bind still builds a sound, unsigned batch.
TEST(SoftPlanEscritor, EmissaoESubstituicaoChegamAoServico) {
  AmbienteDialeto a(kSoftPlan);
  a.nfse.Configuracoes().Geral().ConsultaAposCancelar = false;
  // The reply's numeroSerie 15 becomes the issue's NumeroNota.
  a.servico.Responder("/ws/processamento/notas/processa", "",
                      fakes::Reply::Ok("<xmlNfpse><numeroSerie>15</numeroSerie><identificacao>77</identificacao>"
                                       "</xmlNfpse>",
                                       "application/xml"));
  a.servico.Responder("/ws/processamento/notas/processa-substituta", "",
                      fakes::Reply::Ok("<xmlNfpse><numeroSerie>16</numeroSerie><identificacao>77</identificacao>"
                                       "</xmlNfpse>",
                                       "application/xml"));
  NotaParaEscrever(a.nfse);
  a.nfse.Emitir("1", nfse::TmodoEnvio::meUnitario);
  const auto& r = a.nfse.WebService().Emite;
  ASSERT_TRUE(r.Sucesso) << (r.Erros.Count() ? r.Erros.Items(0).Descricao : "");
  EXPECT_EQ(r.NumeroNota, "15");
  // The REST transport sends the text in the ANSI code page.
  const std::string corpo = platform::Cp1252ToUtf8(SemValoresDaAssinatura(a.servico.Requisicoes().back().body));
  // The body opens with the declaration, the root, dataEmissao and then cfps taken from the
  // service's CodigoCnae.
  EXPECT_EQ(corpo.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?><xmlProcessamentoNfpse><dataEmissao>2024-03-05"
                        "</dataEmissao><cfps>6201501</cfps>",
                        0),
            0u)
      << corpo;
  EXPECT_NE(corpo.find("<razaoSocialTomador>Tomador &amp; Cia &lt;Ltda&gt; \"ação\"</razaoSocialTomador>"),
            std::string::npos)
      << corpo;
  // dadosAdicionais holds the line break as ";" and is the last field before the signature.
  EXPECT_NE(corpo.find("<dadosAdicionais>Primeira linha;Segunda linha</dadosAdicionais><Signature/>"
                       "</xmlProcessamentoNfpse>"),
            std::string::npos)
      << corpo;

  a.nfse.NotasFiscais().Clear();
  NotaParaEscrever(a.nfse);
  // The substitution sends the same fields under xmlProcessamentoNfpseSubstituta, also signed.
  a.nfse.SubstituirNFSe("15", "A", "1", "Erro", {}, "CV-1", "16");
  const auto& sub = a.nfse.WebService().SubstituiNFSe;
  ASSERT_TRUE(sub.Sucesso) << (sub.Erros.Count() ? sub.Erros.Items(0).Descricao : "");
  const std::string substituta = SemValoresDaAssinatura(a.servico.Requisicoes().back().body);
  EXPECT_EQ(substituta.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?><xmlProcessamentoNfpseSubstituta>"
                             "<dataEmissao>",
                             0),
            0u)
      << substituta;
  EXPECT_NE(substituta.find("<Signature/></xmlProcessamentoNfpseSubstituta>"), std::string::npos) << substituta;

  // Request count before the batch; the last check shows GerarLote sends nothing.
  const std::size_t enviados = a.servico.Requisicoes().size();
  a.nfse.NotasFiscais().Clear();
  NotaParaEscrever(a.nfse);
  // An asynchronous batch: its ArquivoEnvio has no signature yet still holds the RPS's
  // identificacao.
  a.nfse.GerarLote("2", 50, nfse::TmodoEnvio::meLoteAssincrono);
  const auto& lote = a.nfse.WebService().Gerar;
  ASSERT_TRUE(lote.Sucesso) << (lote.Erros.Count() ? lote.Erros.Items(0).Descricao : "");
  EXPECT_EQ(lote.ArquivoEnvio.find("<Signature"), std::string::npos);
  EXPECT_NE(lote.ArquivoEnvio.find("<identificacao>77</identificacao>"), std::string::npos);
  EXPECT_EQ(a.servico.Requisicoes().size(), enviados);
}

// ---- Reader ------------------------------------------------------------------------------------------------

TEST_F(SoftPlan, LeitorNotaComTodosOsCampos) {
  // Reads the fixture note into the component, which must yield exactly one note.
  a.nfse.NotasFiscais().LoadFromString(FixtureNFSe("softplan/nota.xml"), false);
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 1);
  const nfse::TNFSe& n = a.nfse.NotasFiscais().Items(0).NFSe();
  EXPECT_EQ(n.tpXML, nfse::TtpXML::txmlNFSe);
  EXPECT_EQ(n.Numero, "2024150");
  EXPECT_EQ(n.CodigoVerificacao, "SP-7F3A");
  EXPECT_EQ(n.DataEmissao, platform::EncodeDate(2024, 3, 5));
  // The cancellation date is stored in NfseCancelamento.DataHora.
  EXPECT_EQ(n.NfseCancelamento.DataHora, platform::EncodeDate(2024, 3, 20));
  EXPECT_EQ(n.MotivoCancelamento, "Erro no valor & na alíquota");
  EXPECT_EQ(n.Servico.CFPS, "9201");
  EXPECT_EQ(n.Situacao, 2);
  const auto& v = n.Servico.Valores;
  EXPECT_DOUBLE_EQ(v.BaseCalculo, 1000);
  EXPECT_DOUBLE_EQ(v.ValorIss, 20);
  EXPECT_DOUBLE_EQ(v.ValorServicos, 1000);
  EXPECT_DOUBLE_EQ(v.ValorIssRetido, 20);
  EXPECT_DOUBLE_EQ(v.ValorLiquidoNfse, 980);
  EXPECT_DOUBLE_EQ(v.ValorTotalNotaFiscal, 1000);
  const auto& p = n.Prestador;
  EXPECT_EQ(p.IdentificacaoPrestador.CpfCnpj, "11222333000181");
  EXPECT_EQ(p.IdentificacaoPrestador.InscricaoMunicipal, "12345");
  EXPECT_EQ(p.RazaoSocial, "Empresa Teste Ltda");
  EXPECT_EQ(p.Endereco.Endereco, "Rua das Flores");
  EXPECT_EQ(p.Endereco.Bairro, "Centro");
  EXPECT_EQ(p.Endereco.xMunicipio, "Florianópolis");
  EXPECT_EQ(p.Endereco.CEP, "88010000");
  EXPECT_EQ(p.Endereco.UF, "SC");
  EXPECT_EQ(p.Contato.Email, "contato@teste.com.br");
  EXPECT_EQ(p.Contato.Telefone, "4832220000");
  EXPECT_EQ(n.IdentificacaoRps.Numero, "77");
  const auto& t = n.Tomador;
  EXPECT_EQ(t.IdentificacaoTomador.CpfCnpj, "33444555000166");
  EXPECT_EQ(t.IdentificacaoTomador.InscricaoMunicipal, "998877");
  EXPECT_EQ(t.RazaoSocial, "Tomadora S/A");
  EXPECT_EQ(t.Endereco.Endereco, "Avenida Beira Mar");
  EXPECT_EQ(t.Endereco.Numero, "1500");
  EXPECT_EQ(t.Endereco.Complemento, "Sala 3");
  EXPECT_EQ(t.Endereco.Bairro, "Agronômica");
  EXPECT_EQ(t.Endereco.CodigoMunicipio, "4205407");
  EXPECT_EQ(t.Endereco.xMunicipio, "Florianópolis");
  EXPECT_EQ(t.Endereco.CEP, "88025000");
  EXPECT_EQ(t.Endereco.UF, "SC");
  EXPECT_EQ(t.Endereco.CodigoPais, 1058);
  EXPECT_EQ(t.Contato.Email, "fiscal@tomadora.com.br");
  EXPECT_EQ(t.Contato.Telefone, "4830001111");
  // This fixture reads as snNao; the minimal note at the end, lacking the field, reads as snSim.
  EXPECT_EQ(n.Producao, nfse::TnfseSimNao::snNao);
  EXPECT_EQ(n.OutrasInformacoes, "Primeira linha\r\nSegunda linha");
  const auto& itens = n.Servico.ItemServico;
  ASSERT_EQ(itens.Count(), 2);
  const auto& i0 = itens.Items(0);
  EXPECT_DOUBLE_EQ(i0.Aliquota, 2);
  EXPECT_DOUBLE_EQ(i0.BaseCalculo, 600);
  EXPECT_EQ(i0.CodigoCnae, "6201501");
  EXPECT_EQ(i0.CodServ, "0");
  EXPECT_EQ(i0.idCnae, "314");
  EXPECT_DOUBLE_EQ(i0.Quantidade, 2);
  EXPECT_DOUBLE_EQ(i0.ValorTotal, 600);
  EXPECT_DOUBLE_EQ(i0.ValorUnitario, 300);
  // The description is "(CNAE - name)", CRLF, then the note's own text lines joined by CRLF.
  EXPECT_EQ(i0.Descricao, "(6201501 - Desenvolvimento de programas)\r\nMódulo fiscal\r\nversão 2");
  EXPECT_EQ(itens.Items(1).CodServ, "1");
}

// An RPS fixture: type RPS, CodigoCnae filled with CFPS empty, country name read while its code
// stays 0.
TEST_F(SoftPlan, LeitorRpsENotaSemHomologacao) {
  a.nfse.NotasFiscais().LoadFromString(FixtureNFSe("softplan/rps.xml"), false);
  const nfse::TNFSe& r = a.nfse.NotasFiscais().Items(0).NFSe();
  EXPECT_EQ(r.tpXML, nfse::TtpXML::txmlRPS);
  EXPECT_EQ(r.DataEmissao, platform::EncodeDate(2024, 3, 4));
  EXPECT_EQ(r.Servico.CodigoCnae, "9202");
  EXPECT_TRUE(r.Servico.CFPS.empty());
  EXPECT_DOUBLE_EQ(r.Servico.Valores.ValorIss, 1.5);
  // Existing note: retained ISS stays 0 for an RPS.
  EXPECT_DOUBLE_EQ(r.Servico.Valores.ValorIssRetido, 0);  // the note's derived values only
  EXPECT_EQ(r.IdentificacaoRps.Numero, "78");
  EXPECT_EQ(r.Tomador.RazaoSocial, "João da Silva");
  EXPECT_EQ(r.Tomador.Endereco.xPais, "Brasil");
  EXPECT_EQ(r.Tomador.Endereco.CodigoPais, 0);
  EXPECT_EQ(r.OutrasInformacoes, "Observação");

  a.nfse.NotasFiscais().Clear();
  // A minimal note without the field reads as production.
  a.nfse.NotasFiscais().LoadFromString("<xmlNfpse><numeroSerie>1</numeroSerie></xmlNfpse>", false);
  EXPECT_EQ(a.nfse.NotasFiscais().Items(0).NFSe().Producao, nfse::TnfseSimNao::snSim);
}

}  // namespace
