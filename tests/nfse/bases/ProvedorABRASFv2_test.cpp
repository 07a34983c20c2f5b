/*
 * Drives the ABRASF 2.x provider base through a test dialect on the standard binding and checks
 * the XML it builds, how it reads replies and which error codes it reports. Each test builds its
 * own AmbienteDialeto from kPadrao, so the fake service, the component and its settings start
 * fresh. A test that expects a reply registers it with the fake service for a path and SOAP action
 * before calling the provider. Requests are checked by comparing ArquivoEnvio with the exact
 * expected text. Replies are checked through the response's Erros, Alertas and Resumos and the
 * notes loaded into the component, and refusals also by the fake service having received no
 * request.
 */
#include "nfse/bases/ProvedorABRASFv2.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nfse/bases/TextoMensagem.h"
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"
#include "nfse/support/HarnessDialeto.h"
#include "platform/DateTime.h"
#include "support/Files.h"

namespace nfse {
namespace {
namespace bases_ProvedorABRASFv2_test {

using testnfse::AmbienteDialeto;

// A dialect of the tests on the standard binding, in layout 2.03.
class TProvedorPadraoTeste : public TVORuNFSeProviderDialetoABRASFv2 {
 public:
  using TVORuNFSeProviderDialetoABRASFv2::TVORuNFSeProviderDialetoABRASFv2;

 protected:
  // Built once, on the first call, as a function-local static and returned by reference, so every
  // object of this class shares one dialect. VersaoAtrib is the value the synchronous batch test
  // expects in the versao attribute of LoteRps.
  const TDialetoABRASFv2& Dialeto() const override {
    static const TDialetoABRASFv2 d{
        .Configuracao = {.VersaoDados = "2.03", .VersaoAtrib = "2.03", .CabecalhoPadrao = true},
        .Web = WebPadraoABRASFv2(),
    };
    return d;
  }
};

// The case handed to the shared dialect harness. Acao is the SOAP action of the services-taken
// consult, which RespostaEmCDATA and several tests below reuse when registering replies. Criador
// builds the test dialect above rather than a registered provider class.
const testnfse::TCasoDialeto kPadrao{
    .Pasta = "abrasf2",
    .Provedor = "ADPM",
    .Versao = "2.03",
    .Classe = "TVORuNFSeProviderADPM203",
    .Acao = "http://nfse.abrasf.org.br/ConsultarNfseServicoTomado",
    .NameSpace = "xmlns:nfse=\"http://nfse.abrasf.org.br\"",
    .Criador = &CriadorDeProvedor<TProvedorPadraoTeste>,
};

// The end-to-end road through the component for an ABRASF 2.03 municipality:
// exact request, the notes read (derived values, parties, cancellation,
// "&lt;" and "&amp;" in note texts), messages and alerts, empty list,
// refusals.
NFSE_TESTES_DIALETO(PadraoABRASFv2, kPadrao)
TEST(DialetoPadraoABRASFv2, RespostaEmCDATA) { testnfse::TestarRespostaEmCDATA(kPadrao); }

// Reaches the ABRASF 2 base behind the component's provider interface so a test can call its reply
// reader directly; dynamic_cast on a reference throws std::bad_cast if the provider has another
// type.
TVORuNFSeProviderABRASFv2& Base(AmbienteDialeto& a) { return dynamic_cast<TVORuNFSeProviderABRASFv2&>(*a.nfse.Provider()); }

// Default namespace attribute with its leading space, appended right after an element name when
// building the expected requests.
const std::string kNs = " xmlns=\"http://www.abrasf.org.br/nfse.xsd\"";
// The issuer block the expected requests carry; its CNPJ and municipal registration are the issuer
// values every expected message in this file repeats.
const std::string kPrestador =
    "<Prestador><CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj><InscricaoMunicipal>12345</InscricaoMunicipal></Prestador>";
// Same content as kPrestador under the name the services-taken consult uses for the party asking.
const std::string kConsulente =
    "<Consulente><CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj><InscricaoMunicipal>12345</InscricaoMunicipal></Consulente>";

// The consult messages for a table of inputs (sent to the fake service,
// which answers with an empty list).
TEST(ProvedorABRASFv2, MensagensDeConsulta) {
  // One row per input: a name shown on failure, the consult as filled in, and the whole request
  // text expected.
  struct Caso {
    const char* nome;
    TInfConsultaNFSe c;
    std::string esperado;
  };
  auto consulta = [](TtpConsulta tipo) {
    TInfConsultaNFSe c;
    c.tpConsulta = tipo;
    return c;
  };
  std::vector<Caso> casos;
  {
    // With equal start and end the request carries only NumeroNfseInicial, and a Pagina left unset
    // comes out as 1.
    TInfConsultaNFSe c = consulta(TtpConsulta::tcPorNumero);
    c.NumeroIniNFSe = c.NumeroFinNFSe = "123";
    casos.push_back({"por número", c,
                     "<ConsultarNfseFaixaEnvio" + kNs + ">" + kPrestador +
                         "<Faixa><NumeroNfseInicial>123</NumeroNfseInicial></Faixa><Pagina>1</Pagina></ConsultarNfseFaixaEnvio>"});
  }
  {
    // "000123" and "123" differ as text, so both ends go out, each as given, and Pagina 2 replaces
    // the default.
    TInfConsultaNFSe c = consulta(TtpConsulta::tcPorFaixa);
    c.NumeroIniNFSe = "000123";
    c.NumeroFinNFSe = "123";
    c.Pagina = 2;
    casos.push_back({"faixa de textos diferentes", c,
                     "<ConsultarNfseFaixaEnvio" + kNs + ">" + kPrestador +
                         "<Faixa><NumeroNfseInicial>000123</NumeroNfseInicial><NumeroNfseFinal>123</NumeroNfseFinal>"
                         "</Faixa><Pagina>2</Pagina></ConsultarNfseFaixaEnvio>"});
  }
  {
    // Non-digits are dropped from the start ("12/3" becomes "123"); the start then equals the end,
    // so only the start is sent.
    TInfConsultaNFSe c = consulta(TtpConsulta::tcPorFaixa);
    c.NumeroIniNFSe = "12/3";
    c.NumeroFinNFSe = "123";
    casos.push_back({"mesmos dígitos", c,
                     "<ConsultarNfseFaixaEnvio" + kNs + ">" + kPrestador +
                         "<Faixa><NumeroNfseInicial>123</NumeroNfseInicial></Faixa><Pagina>1</Pagina></ConsultarNfseFaixaEnvio>"});
  }
  {
    // Notes issued in a period: the dates go out (services provided).
    TInfConsultaNFSe c = consulta(TtpConsulta::tcPorPeriodo);
    // The plain period consult goes out as a services-provided consult with the dates under
    // PeriodoEmissao, written yyyy-mm-dd.
    c.DataInicial = platform::EncodeDate(2024, 3, 1);
    c.DataFinal = platform::EncodeDate(2024, 3, 31);
    casos.push_back({"por período", c,
                     "<ConsultarNfseServicoPrestadoEnvio" + kNs + ">" + kPrestador +
                         "<PeriodoEmissao><DataInicial>2024-03-01</DataInicial><DataFinal>2024-03-31</DataFinal>"
                         "</PeriodoEmissao><Pagina>1</Pagina></ConsultarNfseServicoPrestadoEnvio>"});
  }
  {
    // NumeroIniNFSe goes out as NumeroNfse and tpCompetencia moves the dates to
    // PeriodoCompetencia. The taker's formatted CNPJ keeps only its digits, and its registration
    // is escaped, with & and " becoming &amp; and &quot;.
    TInfConsultaNFSe c = consulta(TtpConsulta::tcServicoPrestado);
    c.NumeroIniNFSe = "77";
    c.tpPeriodo = TtpPeriodo::tpCompetencia;
    c.DataInicial = platform::EncodeDate(2024, 1, 1);
    c.DataFinal = platform::EncodeDate(2024, 1, 31);
    c.CNPJTomador = "99.888.777/0001-66";
    c.IMTomador = "A&B\"1";
    casos.push_back({"prestados com competência e tomador", c,
                     "<ConsultarNfseServicoPrestadoEnvio" + kNs + ">" + kPrestador +
                         "<NumeroNfse>77</NumeroNfse><PeriodoCompetencia><DataInicial>2024-01-01</DataInicial>"
                         "<DataFinal>2024-01-31</DataFinal></PeriodoCompetencia><Tomador><CpfCnpj><Cnpj>99888777000166"
                         "</Cnpj></CpfCnpj><InscricaoMunicipal>A&amp;B&quot;1</InscricaoMunicipal></Tomador><Pagina>1"
                         "</Pagina></ConsultarNfseServicoPrestadoEnvio>"});
  }
  {
    // Services taken put Consulente in place of Prestador. The 11-digit document is written as Cpf
    // and the 14-digit one as Cnpj, while "abc", with no digits, leaves an empty CpfCnpj.
    TInfConsultaNFSe c = consulta(TtpConsulta::tcServicoTomado);
    c.DataInicial = platform::EncodeDate(2024, 3, 1);  // no final date: no period
    c.CNPJPrestador = "12345678909";
    c.CNPJTomador = "abc";
    c.CNPJInter = "33.444.555/0001-66";
    c.IMInter = "9";
    casos.push_back({"tomados com partes", c,
                     "<ConsultarNfseServicoTomadoEnvio" + kNs + ">" + kConsulente +
                         "<Prestador><CpfCnpj><Cpf>12345678909</Cpf></CpfCnpj></Prestador><Tomador><CpfCnpj></CpfCnpj>"
                         "</Tomador><Intermediario><CpfCnpj><Cnpj>33444555000166</Cnpj></CpfCnpj><InscricaoMunicipal>9"
                         "</InscricaoMunicipal></Intermediario><Pagina>1</Pagina></ConsultarNfseServicoTomadoEnvio>"});
  }
  // A fresh environment per row, so no response or setting from one case reaches the next; only
  // the request text is compared, not the fake service's answer.
  for (const Caso& caso : casos) {
    AmbienteDialeto a(kPadrao);
    auto& r = a.nfse.WebService().ConsultaNFSe;
    r.InfConsultaNFSe = caso.c;
    a.nfse.Provider()->ConsultaNFSe();
    EXPECT_EQ(r.ArquivoEnvio, caso.esperado) << caso.nome;
  }
}

// The "L000" rule and the shapes of the message lists.
TEST(ProvedorABRASFv2, MensagensEAlertas) {
  // One environment serves every row because LerMensagensRetorno is called directly on a new
  // response object each time, with no request sent.
  AmbienteDialeto a(kPadrao);
  struct Caso {
    const char* xml;
    std::vector<std::string> erros, alertas;
  };
  // "L000" and "L0001" go to alerts, but the lowercase "l000" stays an error. A row without
  // Mensagem is dropped; one without Codigo is kept with an empty code. A MensagemRetorno right
  // under the root is read, and so is a list holding Codigo and Mensagem itself.
  // ListaMensagemRetornoLote adds errors, and rows of ListaMensagemAlertaRetorno become alerts
  // whatever their code.
  const std::vector<Caso> casos = {
      {"<R><ListaMensagemRetorno><MensagemRetorno><Codigo>E160</Codigo><Mensagem>m1</Mensagem></MensagemRetorno>"
       "<MensagemRetorno><Codigo>L000</Codigo><Mensagem>m2</Mensagem></MensagemRetorno></ListaMensagemRetorno></R>",
       {"E160"}, {"L000"}},
      {"<R><ListaMensagemRetorno><MensagemRetorno><Codigo>L0001</Codigo><Mensagem>a</Mensagem></MensagemRetorno>"
       "<MensagemRetorno><Codigo>l000</Codigo><Mensagem>b</Mensagem></MensagemRetorno></ListaMensagemRetorno></R>",
       {"l000"}, {"L0001"}},
      {"<R><ListaMensagemRetorno><MensagemRetorno><Codigo>E10</Codigo></MensagemRetorno><MensagemRetorno>"
       "<Mensagem>sem código</Mensagem></MensagemRetorno></ListaMensagemRetorno></R>",
       {""}, {}},
      {"<R><MensagemRetorno><Codigo>E1</Codigo><Mensagem>direta</Mensagem></MensagemRetorno></R>", {"E1"}, {}},
      {"<R><ListaMensagemRetorno><Codigo>E2</Codigo><Mensagem>a própria lista</Mensagem></ListaMensagemRetorno></R>",
       {"E2"}, {}},
      {"<R><ListaMensagemRetorno><MensagemRetorno><Codigo>E3</Codigo><Mensagem>x</Mensagem></MensagemRetorno>"
       "</ListaMensagemRetorno><ListaMensagemRetornoLote><MensagemRetorno><Codigo>E4</Codigo><Mensagem>y</Mensagem>"
       "</MensagemRetorno></ListaMensagemRetornoLote><ListaMensagemAlertaRetorno><MensagemRetorno><Codigo>E5"
       "</Codigo><Mensagem>z</Mensagem></MensagemRetorno><MensagemRetorno><Codigo>E6</Codigo></MensagemRetorno>"
       "</ListaMensagemAlertaRetorno></R>",
       {"E3", "E4"}, {"E5"}},
  };
  for (const Caso& c : casos) {
    TNFSeConsultaNFSeResponse r;
    dfe::TVORuXmlDocument doc;
    doc.LoadFromXml(c.xml);
    Base(a).LerMensagensRetorno(doc.Root(), r);
    std::vector<std::string> erros, alertas;
    // Only the codes are compared, in the order the reader added them.
    for (int i = 0; i < r.Erros.Count(); ++i) erros.push_back(r.Erros.Items(i).Codigo);
    for (int i = 0; i < r.Alertas.Count(); ++i) alertas.push_back(r.Alertas.Items(i).Codigo);
    EXPECT_EQ(erros, c.erros) << c.xml;
    EXPECT_EQ(alertas, c.alertas) << c.xml;
  }
}

// A reply of the standard binding around the answer.
fakes::Reply RespostaPadrao(const std::string& operacao, const std::string& resposta) {
  // Wraps the answer in an operation-named Response element of the provider's namespace, as
  // escaped text of outputXML, inside a SOAP 1.1 envelope, so the reader must unescape it before
  // parsing.
  return fakes::FakeNFSe::Soap11("<ns2:" + operacao + "Response xmlns:ns2=\"http://nfse.abrasf.org.br\"><outputXML>" +
                                 mensagem::Escapar(resposta) + "</outputXML></ns2:" + operacao + "Response>");
}

// A minimal note: number 9 and, inside its declaration, RPS number 4, which the summaries report
// as NumeroRps.
const std::string kComp =
    "<CompNfse><Nfse><InfNfse><Numero>9</Numero><DeclaracaoPrestacaoServico><InfDeclaracaoPrestacaoServico>"
    "<Rps><IdentificacaoRps><Numero>4</Numero></IdentificacaoRps></Rps></InfDeclaracaoPrestacaoServico>"
    "</DeclaracaoPrestacaoServico></InfNfse></Nfse></CompNfse>";

// Services taken accept the notes directly under the root; the range
// consult wants its list; a note without InfNfse ends the reading with X203.
TEST(ProvedorABRASFv2, ListasDasRespostas) {
  {
    // The services-taken reply holds CompNfse directly under the root, with no ListaNfse, and
    // still yields one note and a summary carrying the RPS number.
    AmbienteDialeto a(kPadrao);
    a.servico.Responder("/ws", kPadrao.Acao,
                        RespostaPadrao("ConsultarNfseServicoTomado", "<ConsultarNfseServicoTomadoResposta>" + kComp +
                                                                         "</ConsultarNfseServicoTomadoResposta>"));
    a.Consultar();
    EXPECT_TRUE(a.Resposta().Sucesso);
    ASSERT_EQ(a.nfse.NotasFiscais().Count(), 1);
    EXPECT_EQ(a.Resposta().Resumos.Items(0).NumeroRps, "4");
  }
  {
    // The same shape for the range consult is refused with X202 and loads no note.
    AmbienteDialeto a(kPadrao);
    a.servico.Responder("/ws", "http://nfse.abrasf.org.br/ConsultarNfsePorFaixa",
                        RespostaPadrao("ConsultarNfsePorFaixa", "<ConsultarNfseFaixaResposta>" + kComp +
                                                                    "</ConsultarNfseFaixaResposta>"));
    a.nfse.ConsultarNFSePorFaixa("9", "9");
    ASSERT_EQ(a.Resposta().Erros.Count(), 1);
    EXPECT_EQ(a.Resposta().Erros.Items(0).Codigo, "X202");
    EXPECT_EQ(a.nfse.NotasFiscais().Count(), 0);
  }
  {
    // Reading stops at the second note, which has no InfNfse: the first note and its summary stay,
    // and one X203 row is added.
    AmbienteDialeto a(kPadrao);
    a.servico.Responder("/ws", "http://nfse.abrasf.org.br/ConsultarNfsePorFaixa",
                        RespostaPadrao("ConsultarNfsePorFaixa", "<ConsultarNfseFaixaResposta><ListaNfse>" + kComp +
                                                                    "<CompNfse><Nfse><Numero>10</Numero></Nfse></CompNfse>"
                                                                    "</ListaNfse></ConsultarNfseFaixaResposta>"));
    a.nfse.ConsultarNFSePorFaixa("9", "10");
    EXPECT_EQ(a.nfse.NotasFiscais().Count(), 1);
    EXPECT_EQ(a.Resposta().Resumos.Count(), 1);
    ASSERT_EQ(a.Resposta().Erros.Count(), 1);
    EXPECT_EQ(a.Resposta().Erros.Items(0).Codigo, "X203");
  }
}

// Operations the layout does not offer raise, leaving the component idle.
TEST(ProvedorABRASFv2, OperacoesNaoOferecidasLevantam) {
  AmbienteDialeto a(kPadrao);
  IVORuNFSeProvider& p = *a.nfse.Provider();
  // Each operation is called through a pointer to member of the provider interface, so one loop
  // covers all eight.
  const std::vector<std::pair<const char*, void (IVORuNFSeProvider::*)()>> operacoes = {
      {"situação", &IVORuNFSeProvider::ConsultaSituacao}, {"link", &IVORuNFSeProvider::ConsultaLinkNFSe},
      {"token", &IVORuNFSeProvider::GerarToken},          {"evento", &IVORuNFSeProvider::EnviarEvento},
      {"consulta de evento", &IVORuNFSeProvider::ConsultarEvento}, {"DF-e", &IVORuNFSeProvider::ConsultarDFe},
      {"parâmetros", &IVORuNFSeProvider::ConsultarParam}, {"sequência de RPS", &IVORuNFSeProvider::ConsultarSeqRps},
  };
  for (const auto& [nome, operacao] : operacoes) {
    try {
      (p.*operacao)();
      // Reached only when the call returned normally instead of throwing.
      ADD_FAILURE() << nome << ": sem exceção";
    } catch (const std::exception& e) {
      EXPECT_STREQ(e.what(), "Serviço não implementado para este provedor.") << nome;
    }
    EXPECT_EQ(a.nfse.Status(), TStatusVORuNFSe::stNFSeIdle) << nome;
  }
  // Checked once after the loop: none of the eight calls produced a request.
  EXPECT_TRUE(a.servico.Requisicoes().empty());
}

// The cancellation message, and a reply whose NfseCancelamento holds the
// date directly: success, and the "-procCancNFSe" file with the request's
// namespace.
TEST(ProvedorABRASFv2, Cancelamento) {
  AmbienteDialeto a(kPadrao);
  // Saving turned on with a cancellation folder inside the test's home, so the one written file
  // can be found by listing that folder.
  a.nfse.Configuracoes().Arquivos().Salvar = true;
  a.nfse.Configuracoes().Arquivos().PathCan = (a.home.path() / "Can").string();
  // The reply's NfseCancelamento has DataHora as a direct child, and its pedido Id differs from
  // the one sent.
  a.servico.Responder(
      "/ws", "http://nfse.abrasf.org.br/CancelarNfse",
      RespostaPadrao("CancelarNfse",
                     "<CancelarNfseResposta xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><RetCancelamento><NfseCancelamento>"
                     "<Pedido><InfPedidoCancelamento Id=\"Canc1122233300018112345015\"><IdentificacaoNfse><Numero>15"
                     "</Numero><CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj><InscricaoMunicipal>12345"
                     "</InscricaoMunicipal><CodigoMunicipio>9999101</CodigoMunicipio></IdentificacaoNfse>"
                     "<CodigoCancelamento>1</CodigoCancelamento></InfPedidoCancelamento></Pedido><DataHora>"
                     "2024-04-02T09:30:00</DataHora></NfseCancelamento></RetCancelamento></CancelarNfseResposta>"));
  auto& r = a.nfse.WebService().CancelaNFSe;
  r.InfCancelamento.NumeroNFSe = "15";
  r.InfCancelamento.CodCancelamento = "1";
  r.InfCancelamento.CodMunicipio = 9999101;
  a.nfse.Provider()->CancelaNFSe();
  // The Id is "Canc_" followed by the CNPJ 11222333000181, the registration 12345 and the number
  // 15, and InfPedidoCancelamento repeats the message's namespace declaration.
  EXPECT_EQ(r.ArquivoEnvio,
            "<CancelarNfseEnvio" + kNs + "><Pedido><InfPedidoCancelamento Id=\"Canc_1122233300018112345" "15\"" + kNs +
                "><IdentificacaoNfse><Numero>15</Numero><CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj>"
                "<InscricaoMunicipal>12345</InscricaoMunicipal><CodigoMunicipio>9999101</CodigoMunicipio>"
                "</IdentificacaoNfse><CodigoCancelamento>1</CodigoCancelamento></InfPedidoCancelamento></Pedido>"
                "</CancelarNfseEnvio>");
  ASSERT_TRUE(r.Sucesso) << (r.Erros.Count() ? r.Erros.Items(0).Descricao : "");
  // A reply with a date is read as Sucesso "Sim" and Situacao "Cancelado", and the pedido's note
  // number is read back.
  EXPECT_EQ(r.RetCancelamento.Sucesso, "Sim");
  EXPECT_EQ(r.RetCancelamento.Situacao, "Cancelado");
  EXPECT_EQ(r.RetCancelamento.Pedido.IdentificacaoNfse.Numero, "15");
  const auto arquivos = testnfse::ArquivosAbaixo(a.home.path() / "Can");
  ASSERT_EQ(arquivos.size(), 1u);
  // The file name takes its Id from the reply, not from the request.
  EXPECT_NE(arquivos[0].find("Canc1122233300018112345015-procCancNFSe"), std::string::npos);
  const std::string salvo = testsupport::ReadFileBytes(a.home.path() / "Can" / arquivos[0]);
  // The saved document wraps the pedido and the date in a Cancelamento element declared in the
  // request's namespace.
  EXPECT_NE(salvo.find("<Cancelamento" + kNs + "><Pedido>"), std::string::npos) << salvo;
  EXPECT_NE(salvo.find("<DataHora>2024-04-02T09:30:00</DataHora></Cancelamento>"), std::string::npos) << salvo;

  // With the cancellation code emptied, the same call ends with the single error X109.
  r.InfCancelamento.CodCancelamento.clear();
  a.nfse.Provider()->CancelaNFSe();
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0).Codigo, "X109");
}

// The checks of an issue, all reported at once.
TEST(ProvedorABRASFv2, ChecagensDaEmissao) {
  // An issue with no note, in automatic mode, reports all three check codes together, in this
  // order, and stops before any request.
  AmbienteDialeto a(kPadrao);
  auto& r = a.nfse.WebService().Emite;
  r.ModoEnvio = TmodoEnvio::meAutomatico;
  a.nfse.Provider()->Emite();
  std::vector<std::string> codigos;
  for (int i = 0; i < r.Erros.Count(); ++i) codigos.push_back(r.Erros.Items(i).Codigo);
  EXPECT_EQ(codigos, (std::vector<std::string>{"X111", "X002", "X005"}));
  EXPECT_TRUE(a.servico.Requisicoes().empty());
}

}  // namespace bases_ProvedorABRASFv2_test
}  // namespace
}  // namespace nfse

namespace nfse {
namespace {
namespace bases_ProvedorABRASFv2_test {

// Optional signing of a consult: a failure of the signer is an "X801" row
// and nothing is sent.
TEST(ProvedorABRASFv2, AssinaturaDaConsulta) {
  AmbienteDialeto a(kPadrao);
  // Signing is turned on for this one consult, and the wrong certificate password makes it fail.
  a.nfse.Provider()->ConfigAssinar().ConsultarNFSeServicoTomado = true;
  a.nfse.Configuracoes().Certificados().SetSenha("senha errada");
  a.Consultar();
  const auto& r = a.Resposta();
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0).Codigo, "X801");
  // rfind at position 0 checks that the description starts with the prefix.
  EXPECT_EQ(r.Erros.Items(0).Descricao.rfind("Erro ao Assinar: ", 0), 0u) << r.Erros.Items(0).Descricao;
  EXPECT_TRUE(a.servico.Requisicoes().empty());
}

// The batch consult: the request, a batch still in process and a processed
// batch with its notes.
TEST(ProvedorABRASFv2, ConsultaDeLote) {
  // Without a protocol the batch consult is refused with X101.
  AmbienteDialeto a(kPadrao);
  auto& r = a.nfse.WebService().ConsultaLoteRps;
  a.nfse.Provider()->ConsultaLoteRps();
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0).Codigo, "X101");

  const std::string acao = "http://nfse.abrasf.org.br/ConsultarLoteRps";
  // Two replies for the same action, served in order to the two consults below.
  a.servico.ResponderSequencia(
      "/ws", acao,
      {RespostaPadrao("ConsultarLoteRps", "<ConsultarLoteRpsResposta><Situacao>2</Situacao></ConsultarLoteRpsResposta>"),
       RespostaPadrao("ConsultarLoteRps", "<ConsultarLoteRpsResposta><SituacaoLoteRps>4</SituacaoLoteRps><ListaNfse>" +
                                              kComp + kComp + "</ListaNfse></ConsultarLoteRpsResposta>")});
  // The & in the protocol checks that it is escaped in the request.
  r.Protocolo = "AB&1";
  a.nfse.Provider()->ConsultaLoteRps();
  EXPECT_EQ(r.ArquivoEnvio, "<ConsultarLoteRpsEnvio" + kNs + ">" + kPrestador +
                                "<Protocolo>AB&amp;1</Protocolo></ConsultarLoteRpsEnvio>");
  // A batch still in process (Situacao 2) with no note list is reported as X202, while Situacao is
  // still filled in.
  EXPECT_EQ(r.Situacao, "2");
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0).Codigo, "X202");

  // The second reply gives its state under SituacaoLoteRps and holds two copies of the note,
  // giving success and two summaries.
  a.nfse.Provider()->ConsultaLoteRps();
  EXPECT_TRUE(r.Sucesso);
  EXPECT_EQ(r.Situacao, "4");
  EXPECT_EQ(r.Resumos.Count(), 2);
}

// The consult by RPS: the request and a cancelled note returned directly
// under the root.
TEST(ProvedorABRASFv2, ConsultaPorRps) {
  AmbienteDialeto a(kPadrao);
  // The note comes back directly under the root, with an NfseCancelamento holding a confirmation
  // date beside the Nfse.
  a.servico.Responder(
      "/ws", "http://nfse.abrasf.org.br/ConsultarNfsePorRps",
      RespostaPadrao("ConsultarNfsePorRps",
                     "<ConsultarNfseRpsResposta><CompNfse><Nfse><InfNfse><Numero>9</Numero><CodigoVerificacao>CV"
                     "</CodigoVerificacao><DeclaracaoPrestacaoServico><InfDeclaracaoPrestacaoServico/></DeclaracaoPrestacaoServico>"
                     "</InfNfse></Nfse><NfseCancelamento><Confirmacao><DataHora>2024-05-02T10:00:00"
                     "</DataHora></Confirmacao></NfseCancelamento></CompNfse></ConsultarNfseRpsResposta>"));
  auto& r = a.nfse.WebService().ConsultaNFSeporRps;
  r.NumeroRps = "4";
  r.SerieRps = "A";
  r.TipoRps = "1";
  a.nfse.Provider()->ConsultaNFSeporRps();
  // IdentificacaoRps comes before the issuer block in this request.
  EXPECT_EQ(r.ArquivoEnvio, "<ConsultarNfseRpsEnvio" + kNs +
                                "><IdentificacaoRps><Numero>4</Numero><Serie>A</Serie><Tipo>1</Tipo></IdentificacaoRps>" +
                                kPrestador + "</ConsultarNfseRpsEnvio>");
  ASSERT_TRUE(r.Sucesso) << (r.Erros.Count() ? r.Erros.Items(0).Descricao : "");
  EXPECT_EQ(r.NumeroNota, "9");
  EXPECT_EQ(r.CodigoVerificacao, "CV");
  // The cancellation element alone marks the note as cancelled, both in DescSituacao and in the
  // loaded note's SituacaoNfse.
  EXPECT_EQ(r.DescSituacao, "Nota Cancelada");
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 1);
  EXPECT_EQ(a.nfse.NotasFiscais().Items(0).NFSe().SituacaoNfse, TStatusNFSe::snCancelado);
}

// The synchronous batch of two RPS: the batch element with its identifier
// and version, the issuer, the count and both RPS.
TEST(ProvedorABRASFv2, LoteSincrono) {
  AmbienteDialeto a(kPadrao);
  // Two RPS in the same series; the & in the description checks escaping inside the batch.
  for (const char* numero : {"1", "2"}) {
    TNFSe& n = a.nfse.NotasFiscais().New().NFSe();
    n.IdentificacaoRps.Numero = numero;
    n.IdentificacaoRps.Serie = "A";
    n.Servico.Discriminacao = "Serviço & peça";
  }
  auto& r = a.nfse.WebService().Emite;
  r.NumeroLote = "12";
  r.ModoEnvio = TmodoEnvio::meLoteSincrono;
  a.nfse.Provider()->Emite();
  const std::string& envio = r.ArquivoEnvio;
  // rfind at 0 checks the prefix: the batch Id is "Lote_" plus NumeroLote, versao comes from the
  // dialect and QuantidadeRps counts the notes.
  EXPECT_EQ(envio.rfind("<EnviarLoteRpsSincronoEnvio" + kNs + "><LoteRps Id=\"Lote_12\" versao=\"2.03\"><NumeroLote>12"
                        "</NumeroLote><CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj><InscricaoMunicipal>12345"
                        "</InscricaoMunicipal><QuantidadeRps>2</QuantidadeRps><ListaRps><Rps><InfDeclaracaoPrestacaoServico",
                        0),
            0u)
      << envio;
  EXPECT_NE(envio.find("<Numero>2</Numero>"), std::string::npos);
  EXPECT_NE(envio.find("Serviço &amp; peça"), std::string::npos);
  const std::string fim = "</Rps></ListaRps></LoteRps></EnviarLoteRpsSincronoEnvio>";
  // Keeps substr from getting an out-of-range start before the suffix is compared.
  ASSERT_GT(envio.size(), fim.size());
  EXPECT_EQ(envio.substr(envio.size() - fim.size()), fim);
}

// A substitution carries one RPS at most.
TEST(ProvedorABRASFv2, SubstituicaoComDuasNotas) {
  // Two notes against a limit of one: X003 reports the count in its text and nothing is sent.
  AmbienteDialeto a(kPadrao);
  a.nfse.NotasFiscais().New();
  a.nfse.NotasFiscais().New();
  auto& r = a.nfse.WebService().SubstituiNFSe;
  r.InfCancelamento.NumeroNFSe = "15";
  r.InfCancelamento.CodCancelamento = "1";
  a.nfse.Provider()->SubstituiNFSe();
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0).Codigo, "X003");
  EXPECT_EQ(r.Erros.Items(0).Descricao, "Conjunto de RPS transmitidos (máximo de 1 RPS) excedido. Quantidade atual: 2");
  EXPECT_TRUE(a.servico.Requisicoes().empty());
}

}  // namespace bases_ProvedorABRASFv2_test
}  // namespace
}  // namespace nfse

namespace nfse {
namespace {
namespace bases_ProvedorABRASFv2_test {

// The namespace step with a message prefix and a types prefix whose
// namespace differs from the message's.
TEST(ProvedorABRASFv2, PrefixosDaMensagem) {
  AmbienteDialeto a(kPadrao);
  // Prefixo goes on the message's own elements and PrefixoTS on the types, in the XmlRps.xmlns
  // namespace, with both declared on the root. Consulente and NumeroNfse take ns, while CpfCnpj
  // and its children take tc.
  TConfigMsgDados& m = a.nfse.Provider()->ConfigMsgDados();
  m.Prefixo = "ns";
  m.PrefixoTS = "tc";
  m.XmlRps.xmlns = "http://tipos.exemplo";
  auto& r = a.nfse.WebService().ConsultaNFSe;
  r.InfConsultaNFSe.tpConsulta = TtpConsulta::tcServicoTomado;
  r.InfConsultaNFSe.NumeroIniNFSe = "5";
  a.nfse.Provider()->ConsultaNFSe();
  EXPECT_EQ(r.ArquivoEnvio,
            "<ns:ConsultarNfseServicoTomadoEnvio xmlns:ns=\"http://www.abrasf.org.br/nfse.xsd\" "
            "xmlns:tc=\"http://tipos.exemplo\"><ns:Consulente><tc:CpfCnpj><tc:Cnpj>11222333000181</tc:Cnpj>"
            "</tc:CpfCnpj><tc:InscricaoMunicipal>12345</tc:InscricaoMunicipal></ns:Consulente><ns:NumeroNfse>5"
            "</ns:NumeroNfse><ns:Pagina>1</ns:Pagina></ns:ConsultarNfseServicoTomadoEnvio>");
}

// On the standard binding an answer sent as the body's own element (not
// escaped in outputXML) is read as well.
TEST(ProvedorABRASFv2, RespostaSemOutputXml) {
  // The body holds the response element itself, in the ABRASF namespace and not escaped, instead
  // of outputXML text.
  AmbienteDialeto a(kPadrao);
  a.servico.Responder("/ws", kPadrao.Acao,
                      fakes::FakeNFSe::Soap11("<ConsultarNfseServicoTomadoResposta xmlns=\"http://www.abrasf.org.br/"
                                              "nfse.xsd\"><ListaNfse>" + kComp +
                                              "</ListaNfse></ConsultarNfseServicoTomadoResposta>"));
  a.Consultar();
  EXPECT_TRUE(a.Resposta().Sucesso);
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 1);
  EXPECT_EQ(a.nfse.NotasFiscais().Items(0).NFSe().Numero, "9");
}

}  // namespace bases_ProvedorABRASFv2_test
}  // namespace
}  // namespace nfse

namespace nfse {
namespace {
namespace bases_ProvedorABRASFv2_test {

// A municipality without the operation's address: the client is not built,
// the consult ends in "X999" with the message of the environment and
// nothing is sent.
TEST(ProvedorABRASFv2, SemEnderecoDaOperacao) {
  AmbienteDialeto a(kPadrao);
  // With the production address of this operation cleared, the consult stops with X999 before any
  // client is built, and the message names production.
  a.nfse.Provider()->ConfigWebServices().Producao.ConsultarNFSeServicoTomado.clear();
  a.Consultar();
  const auto& r = a.Resposta();
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0).Codigo, "X999");
  EXPECT_EQ(r.Erros.Items(0).Descricao,
            "Erro de Conexão: Não informado a URL de Produção, favor entrar em contato com a Prefeitura ou Provedor.");
  EXPECT_TRUE(a.servico.Requisicoes().empty());
}

}  // namespace bases_ProvedorABRASFv2_test
}  // namespace
}  // namespace nfse
