/*
 * Tests of the NFS-e provider framework, run end to end through an AmbienteProvedor that holds the
 * component (nfse), a fake web service (servico) that answers registered SOAP actions and records
 * each request, the list of statuses the component passed through, and folders for schemas and
 * saved files. Each test sets the fake's reply or a knob of the test provider, runs one operation
 * on the component, and then reads that operation's record from WebService(). It checks the
 * success flag, the error and alert rows, the status sequence, the requests that went out and the
 * files written. Every test builds its own environment, so no state carries from one test to the
 * next.
 */
#include "nfse/framework/ProvedorNFSe.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "AmbienteProvedor.h"
#include "nfse/framework/Exceptions.h"
#include "nfse/framework/ProvedorProprio.h"
#include "platform/DateTime.h"

namespace nfse {
namespace {

namespace fs = std::filesystem;
using S = TStatusVORuNFSe;
using testnfse::AmbienteProvedor;

// A std::string copy of the action for the consult of services taken: it registers the fake's
// reply and is compared with each recorded request's action.
const std::string kAcaoTomados = testnfse::kAcaoTomados;

TEST(OperacaoProvedor, ConsultaBemSucedidaPassaPelosStatusELeAsNotas) {
  AmbienteProvedor a;
  a.servico.Responder("/ws", kAcaoTomados, testnfse::RespostaFixture("nfse/abrasf/servico-tomado.xml"));
  // Emptied here so the comparison below covers only the statuses of the operation under test.
  a.status.clear();
  // The dates must come back as 2024-03-01 and 2024-03-31 in the request's PeriodoEmissao (checked
  // further down).
  a.nfse.ConsultarNFSeServicoTomadoPorPeriodo(platform::EncodeDate(2024, 3, 1), platform::EncodeDate(2024, 3, 31));
  const auto& r = a.nfse.WebService().ConsultaNFSe;
  EXPECT_TRUE(r.Sucesso);
  EXPECT_EQ(r.Erros.Count(), 0);
  // A successful exchange moves from the consult status through sending and waiting, then back to
  // idle.
  EXPECT_EQ(a.status, (std::vector<S>{S::stNFSeConsulta, S::stNFSeEnvioWebService, S::stNFSeAguardaProcesso,
                                      S::stNFSeIdle}));
  EXPECT_EQ(r.Metodo, TMetodo::tmConsultarNFSeServicoTomado);
  EXPECT_EQ(r.InfConsultaNFSe.tpConsulta, TtpConsulta::tcServicoTomado);
  // The fixture reply carries two CompNfse elements: each becomes a loaded note and a summary row.
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 2);
  EXPECT_EQ(r.Resumos.Count(), 2);
  EXPECT_NE(r.EnvelopeEnvio.find("<soapenv:Envelope"), std::string::npos);
  EXPECT_NE(r.EnvelopeRetorno.find("ConsultarNfseServicoTomadoResponse"), std::string::npos);

  // The request: the envelope around the escaped header and message.
  const auto req = a.servico.Requisicoes();
  ASSERT_EQ(req.size(), 1u);
  EXPECT_EQ(req[0].acao, kAcaoTomados);
  // The message sits as escaped text (&lt;) inside nfseDadosMsg because the dialect embeds it as
  // text; the CNPJ is the emitter's, put there by the provider's Consulente.
  EXPECT_NE(req[0].body.find("<nfseDadosMsg>&lt;ConsultarNfseServicoTomadoEnvio xmlns=\"http://www.abrasf.org.br/"
                             "nfse.xsd\"&gt;&lt;Consulente&gt;&lt;CpfCnpj&gt;&lt;Cnpj&gt;11222333000181"),
            std::string::npos);
  EXPECT_NE(req[0].body.find("&lt;DataInicial&gt;2024-03-01&lt;/DataInicial&gt;"), std::string::npos);
  // The header is escaped the same way and carries the dialect's data version 2.02.
  EXPECT_NE(req[0].body.find("<nfseCabecMsg>&lt;cabecalho versao=\"2.02\""), std::string::npos);
}

TEST(OperacaoProvedor, PrepararComErroParaAntesDeQualquerTroca) {
  AmbienteProvedor a;
  // The preparation step adds X115 and returns with no message, so the operation stops before any
  // exchange: only the consult and idle statuses, no reply file, no request.
  a.Provedor().errosNoPreparar = true;
  a.status.clear();
  // Arbitrary date values, since preparation fails before they are used.
  a.nfse.ConsultarNFSeServicoTomadoPorPeriodo(1, 2);
  const auto& r = a.nfse.WebService().ConsultaNFSe;
  EXPECT_FALSE(r.Sucesso);
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0).Codigo, "X115");
  EXPECT_EQ(r.ArquivoRetorno, "");
  EXPECT_EQ(a.status, (std::vector<S>{S::stNFSeConsulta, S::stNFSeIdle}));
  EXPECT_TRUE(a.servico.Requisicoes().empty());
}

TEST(OperacaoProvedor, MunicipioSemEnderecoDaUmaLinhaX999SemEnviar) {
  AmbienteProvedor a;
  // With this municipality code the operation finds no production URL (as the expected description
  // shows), so it stops before sending.
  a.nfse.Configuracoes().Geral().SetCodigoMunicipio(9999002);
  a.nfse.ConsultarNFSeServicoTomadoPorPeriodo(1, 2);
  const auto& r = a.nfse.WebService().ConsultaNFSe;
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0).Codigo, "X999");
  EXPECT_EQ(r.Erros.Items(0).Descricao,
            "Erro de Conexão: Não informado a URL de Produção, favor entrar em contato com a Prefeitura ou Provedor.");
  EXPECT_TRUE(a.servico.Requisicoes().empty());
  // The failure leaves the component idle again, ready for the next operation.
  EXPECT_EQ(a.nfse.Status(), S::stNFSeIdle);
}

// A reply step that raises (a malformed item list, say) ends as an error row
// with the status back to idle; nothing escapes the operation.
TEST(OperacaoProvedor, ExcecaoNaLeituraViraLinhaDeErro) {
  AmbienteProvedor a;
  a.servico.Responder("/ws", kAcaoTomados, testnfse::RespostaFixture("nfse/abrasf/servico-tomado.xml"));
  // LerLista now throws before reading; the operation catches it and turns it into an X999 row
  // prefixed "Erro ao ler o retorno: ".
  a.Provedor().lancarNaLeitura = true;
  EXPECT_NO_THROW(a.nfse.ConsultarNFSeServicoTomadoPorPeriodo(1, 2));
  const auto& r = a.nfse.WebService().ConsultaNFSe;
  EXPECT_FALSE(r.Sucesso);
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0).Codigo, "X999");
  EXPECT_EQ(r.Erros.Items(0).Descricao, "Erro ao ler o retorno: lista de itens malformada");
  EXPECT_EQ(a.nfse.Status(), S::stNFSeIdle);
}

TEST(OperacaoProvedor, ErrosDoServicoDeixamSucessoFalsoECopiamOHtml) {
  AmbienteProvedor a;
  // This fixture holds a ListaMensagemRetorno, which LerLista turns into error rows with code,
  // message and correction.
  a.servico.Responder("/ws", kAcaoTomados, testnfse::RespostaFixture("nfse/abrasf/mensagens.xml"));
  a.nfse.ConsultarNFSeServicoTomadoPorPeriodo(1, 2);
  const auto& r = a.nfse.WebService().ConsultaNFSe;
  EXPECT_FALSE(r.Sucesso);
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0).Codigo, "E160") << r.Erros.Items(0).Descricao;
  EXPECT_EQ(r.Erros.Items(0).Correcao, "Informe no máximo 31 dias.");
  // The reply's codigo_html content is copied into HtmlRetorno as it stands.
  EXPECT_EQ(r.HtmlRetorno, "<codigo_html><b>Aviso</b></codigo_html>");
}

// Whether the service answered is the operation's own word, never read from
// its rows: a reply that was read is an answer (its error rows are the
// service's), a request that went out and brought back nothing that could be
// read is none, and a request the program refused before sending it was not
// sent. The address of the exchange goes with it.
TEST(OperacaoProvedor, DizSeOServicoRespondeu) {
  using R = TRespostaServico;
  // A server certificate for another host name, so the client refuses the TLS handshake in the
  // "TLS refused" case.
  const fakes::TestCert impostor = fakes::SharedPki().IssueServer("outro.exemplo.com.br");
  fakes::TlsServer::Options tlsRecusado;
  tlsRecusado.serverCertificate = &impostor;
  // One row of the table: a name for the trace, a setup step run on a fresh environment, the
  // expected RespostaServico, and whether the fake server presents the impostor certificate.
  struct Caso {
    const char* nome;
    std::function<void(AmbienteProvedor&)> prepara;
    R esperada;
    bool servidorImpostor = false;
  };
  // Builds a setup step that registers reply r for the tomados action at "/ws".
  const auto responde = [](fakes::Reply r) {
    return [r](AmbienteProvedor& a) { a.servico.Responder("/ws", kAcaoTomados, r); };
  };
  // Respondida for any reply that was read, even one with the service's own error rows;
  // SemResposta when a request went out but nothing readable came back; NaoEnviada when the
  // program stopped before sending.
  const Caso casos[] = {
      {"a list read", responde(testnfse::RespostaFixture("nfse/abrasf/servico-tomado.xml")), R::Respondida},
      {"the service's own refusal", responde(testnfse::RespostaFixture("nfse/abrasf/mensagens.xml")), R::Respondida},
      {"connection refused", [](AmbienteProvedor& a) { a.nfse.Configuracoes().Geral().SetCodigoMunicipio(9999003); },
       R::SemResposta},
      {"TLS refused", [](AmbienteProvedor&) {}, R::SemResposta, true},
      {"an HTTP error page", responde(fakes::FakeNFSe::PaginaHtml(503, "Service Unavailable")), R::SemResposta},
      {"a SOAP fault", responde(fakes::FakeNFSe::FalhaSoap11("soap:Server", "Erro interno")), R::SemResposta},
      {"an empty reply", responde(fakes::FakeNFSe::Vazia()), R::SemResposta},
      {"a reply that is no document", responde(fakes::Reply::Ok("isto não é um documento", "text/plain")),
       R::SemResposta},
      {"a reading that fails",
       [](AmbienteProvedor& a) {
         a.servico.Responder("/ws", kAcaoTomados, testnfse::RespostaFixture("nfse/abrasf/servico-tomado.xml"));
         a.Provedor().lancarNaLeitura = true;
       },
       R::SemResposta},
      {"no address", [](AmbienteProvedor& a) { a.nfse.Configuracoes().Geral().SetCodigoMunicipio(9999002); },
       R::NaoEnviada},
      {"refused while prepared", [](AmbienteProvedor& a) { a.Provedor().errosNoPreparar = true; }, R::NaoEnviada},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // A fresh environment per case, so one case's replies, knobs and recorded requests do not
    // reach the next.
    AmbienteProvedor a(c.servidorImpostor ? tlsRecusado : fakes::TlsServer::Options{});
    c.prepara(a);
    a.nfse.ConsultarNFSeServicoTomadoPorPeriodo(1, 2);
    const auto& r = a.nfse.WebService().ConsultaNFSe;
    // On a mismatch the first error's description is streamed, to show why the outcome differed.
    EXPECT_EQ(r.RespostaServico, c.esperada) << (r.Erros.Count() ? r.Erros.Items(0).Descricao : "");
    EXPECT_EQ(r.SemResposta(), c.esperada == R::SemResposta);
    // Any outcome other than an answer must leave at least one error row explaining it.
    if (c.esperada != R::Respondida) {
      EXPECT_GT(r.Erros.Count(), 0);
    }
    if (c.esperada == R::NaoEnviada) {
      EXPECT_TRUE(a.servico.Requisicoes().empty());
    } else if (std::string(c.nome) != "connection refused") {
      EXPECT_EQ(r.EnderecoServico, a.servico.Url("/ws"));
    }
    // A new run of the operation starts from nothing known.
    a.nfse.WebService().ConsultaNFSe.Clear();
    EXPECT_EQ(a.nfse.WebService().ConsultaNFSe.RespostaServico, R::NaoEnviada);
    EXPECT_TRUE(a.nfse.WebService().ConsultaNFSe.EnderecoServico.empty());
  }
}

// The schema step: without the schema file the message goes unvalidated,
// with an alert naming the file, and the service's own answer is read; a
// schema that is there and refuses the message, or that does not compile,
// stops it with "X800" before anything is sent; the name "***" gives "X001".
TEST(OperacaoProvedor, ValidacaoDoSchema) {
  AmbienteProvedor a;
  a.servico.Responder("/ws", kAcaoTomados, testnfse::RespostaFixture("nfse/abrasf/mensagens.xml"));
  // The schema's path: GetSchemaPath (pastaSchemas/WebISS/2.02/) plus "nfse.xsd", the name the
  // configuration gives this consult.
  const std::string schema = a.Provedor().GetSchemaPath() + "nfse.xsd";
  // With the file gone, the message is sent unvalidated and an X802 alert names the missing path.
  fs::remove(schema);
  EXPECT_NO_THROW(a.nfse.ConsultarNFSeServicoTomadoPorPeriodo(1, 2));
  const auto& r = a.nfse.WebService().ConsultaNFSe;
  ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
  EXPECT_NE(a.servico.Requisicoes()[0].body.find("ConsultarNfseServicoTomadoEnvio"), std::string::npos);
  ASSERT_EQ(r.Alertas.Count(), 1);
  EXPECT_EQ(r.Alertas.Items(0).Codigo, "X802");
  EXPECT_EQ(r.Alertas.Items(0).Descricao, "Mensagem enviada sem validação: schema não encontrado: " + schema);
  ASSERT_EQ(r.Erros.Count(), 1);
  // The E160 row is the service's, so validation did not stop the exchange.
  EXPECT_EQ(r.Erros.Items(0).Codigo, "E160");  // the service's answer
  EXPECT_EQ(a.nfse.Status(), S::stNFSeIdle);

  // A schema in the ABRASF namespace naming only OutroElemento, so the message's root element is
  // refused with X800.
  testnfse::GravarTexto(schema, testnfse::SchemaAberto(testnfse::kNsAbrasf, {"OutroElemento"}));
  a.nfse.ConsultarNFSeServicoTomadoPorPeriodo(1, 2);
  // r refers to the same ConsultaNFSe record, so it now holds the second run; its alerts were
  // reset as well.
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0).Codigo, "X800");
  EXPECT_EQ(r.Erros.Items(0).Descricao.rfind("Erro de Validação: ", 0), 0u) << r.Erros.Items(0).Descricao;
  EXPECT_EQ(r.Alertas.Count(), 0);
  // Still the single request of the first run: a refused message is never sent.
  EXPECT_EQ(a.servico.Requisicoes().size(), 1u);  // nothing more was sent

  // A schema that does not compile (a file it includes is missing): "X800"
  // in Portuguese, naming the schema and the missing file; nothing is sent.
  testnfse::GravarTexto(schema, "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
                                "<xs:include schemaLocation=\"tipos_nfse.xsd\"/></xs:schema>");
  a.nfse.ConsultarNFSeServicoTomadoPorPeriodo(1, 2);
  ASSERT_EQ(r.Erros.Count(), 1);
  const std::string descricao = r.Erros.Items(0).Descricao;
  EXPECT_EQ(r.Erros.Items(0).Codigo, "X800");
  EXPECT_EQ(descricao.rfind("Erro de Validação: Erro: Schema inválido --> ", 0), 0u) << descricao;
  EXPECT_NE(descricao.find("não foi possível compilar o schema \"" + schema + "\""), std::string::npos) << descricao;
  EXPECT_NE(descricao.find((fs::path(schema).parent_path() / "tipos_nfse.xsd").lexically_normal().string() +
                           "\", que ele inclui, não foi encontrado"),
            std::string::npos)
      << descricao;
  // No untranslated text from the validating library reaches the description.
  EXPECT_EQ(descricao.find("Failed"), std::string::npos) << descricao;
  EXPECT_EQ(a.servico.Requisicoes().size(), 1u);

  // "***" as the schema name marks the service as not implemented: X001, without validation or
  // sending.
  a.Provedor().ConfigSchemas().ConsultarNFSeServicoTomado = "***";
  a.nfse.ConsultarNFSeServicoTomadoPorPeriodo(1, 2);
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0).Codigo, "X001");
  EXPECT_EQ(r.Erros.Items(0).Descricao, "Serviço não implementado pelo Provedor.");
  EXPECT_EQ(a.servico.Requisicoes().size(), 1u);
}

TEST(OperacaoProvedor, CaminhoDoSchemaENameSpaceDoAssinador) {
  AmbienteProvedor a;
  // Schemas live under the provider's name and data version, with a trailing separator, so a file
  // name can simply be appended.
  EXPECT_EQ(a.Provedor().GetSchemaPath(), (a.pastaSchemas / "WebISS" / "2.02").string() + "/");
  TNFSeConsultaNFSeResponse r;
  r.ArquivoEnvio = "<ConsultarNfseEnvio xmlns=\"" + std::string(testnfse::kNsAbrasf) + "\"/>";
  // Validating a message whose root declares a default namespace makes that namespace the signer's
  // NameSpaceURI.
  a.Provedor().ValidarSchema(r, TMetodo::tmTeste);
  EXPECT_EQ(a.nfse.SSL().NameSpaceURI, testnfse::kNsAbrasf);  // the default namespace
  EXPECT_EQ(r.Erros.Count(), 0);
  // The dialect's table marks the consult of services provided as not offered.
  a.Provedor().ValidarSchema(r, TMetodo::tmConsultarNFSeServicoPrestado);
  // The previous call left no rows, so this refusal is the only one.
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0).Codigo, "X001");
  EXPECT_EQ(a.Provedor().ConfigSchemas().ConsultarNFSeServicoTomado, "nfse.xsd");
  EXPECT_EQ(a.Provedor().ConfigGeral().ModoEnvio, TmodoEnvio::meLoteAssincrono);
  EXPECT_EQ(a.Provedor().ConfigMsgDados().ConsultarNFSe.xmlns, testnfse::kNsAbrasf);
  // No URL is registered for tmTodos or tmGerarLote, and there is none for homologation either, so
  // all three are empty.
  EXPECT_EQ(a.Provedor().GetWebServiceURL(TMetodo::tmTodos), "");
  EXPECT_EQ(a.Provedor().GetWebServiceURL(TMetodo::tmGerarLote), "");
  a.nfse.Configuracoes().WebServices().SetAmbiente(dfe::TpcnTipoAmbiente::taHomologacao);
  EXPECT_EQ(a.Provedor().GetWebServiceURL(TMetodo::tmConsultarNFSe), "");  // no homologation address
}

// The prefix of the saved files: both dates, or the numbers and the page.
TEST(OperacaoProvedor, PrefixoDosArquivosSalvos) {
  AmbienteProvedor a;
  // With Salvar on, each exchange's message and reply are written under pastaSalvar, each with a
  // copy inside its SOAP envelope.
  a.nfse.Configuracoes().WebServices().Salvar = true;
  a.servico.Responder("/ws", kAcaoTomados, testnfse::RespostaFixture("nfse/abrasf/mensagens.xml"));
  a.servico.Responder("/ws", testnfse::kAcaoFaixa, testnfse::RespostaFixture("nfse/abrasf/mensagens.xml"));
  a.nfse.ConsultarNFSeServicoTomadoPorPeriodo(platform::EncodeDate(2024, 1, 1), platform::EncodeDate(2024, 1, 31));
  // The prefix is both dates as yyyymmdd: 20240101 followed by 20240131.
  EXPECT_EQ(testnfse::ArquivosAbaixo(a.pastaSalvar),
            (std::vector<std::string>{"2024010120240131-con-nfse-ser-tom-soap.xml", "2024010120240131-con-nfse-ser-tom.xml",
                                      "2024010120240131-lista-nfse-ser-tom-soap.xml",
                                      "2024010120240131-lista-nfse-ser-tom.xml"}));
  fs::remove_all(a.pastaSalvar);
  // The prefix is each number zero-padded to 15 digits, then the page padded to 6: 000000000000123
  // + 000000000000123 + 000002, 36 characters.
  a.nfse.ConsultarNFSePorFaixa("123", "123", 2);
  EXPECT_TRUE(fs::exists(a.pastaSalvar / "000000000000123000000000000123000002-con-nfse-fai.xml"));
  fs::remove_all(a.pastaSalvar);
  // Only the initial date: the numbers (empty) and page 0; an eleven-digit
  // number is no 32-bit integer and counts as 0.
  TInfConsultaNFSe c;
  c.tpConsulta = TtpConsulta::tcPorFaixa;
  c.DataInicial = platform::EncodeDate(2024, 1, 1);
  // 12345678901 is above 2147483647, so it pads to fifteen zeros, like the empty final number, and
  // page 0 gives six: 36 zeros in all.
  c.NumeroIniNFSe = "12345678901";
  c.Pagina = 0;
  a.nfse.ConsultarNFSeGenerico(c);
  EXPECT_TRUE(fs::exists(a.pastaSalvar / (std::string(36, '0') + "-con-nfse-fai.xml")));
  // A consult by period went out as a consult by range.
  EXPECT_EQ(a.nfse.WebService().ConsultaNFSe.InfConsultaNFSe.tpConsulta, TtpConsulta::tcPorFaixa);
}

TEST(OperacaoProvedor, OutrasOperacoesUsamSeuStatusESeuPrefixo) {
  AmbienteProvedor a;
  // The reply's outputXML carries an escaped R element with Situacao 4, which
  // TratarRetornoConsultaSituacao reads.
  a.servico.Responder("/ws", testnfse::kAcaoSituacao,
                      fakes::FakeNFSe::Soap11("<ConsultarSituacaoLoteRpsResponse xmlns=\"http://nfse.abrasf.org.br\">"
                                              "<outputXML>&lt;R&gt;&lt;Situacao&gt;4&lt;/Situacao&gt;&lt;/R&gt;"
                                              "</outputXML></ConsultarSituacaoLoteRpsResponse>"));
  a.status.clear();
  // The protocol names the saved files: "PROT-1/2" loses '-' and '/' and becomes the prefix
  // "PROT12".
  a.nfse.ConsultarSituacao("PROT-1/2");
  const auto& r = a.nfse.WebService().ConsultaSituacao;
  EXPECT_TRUE(r.Sucesso);
  EXPECT_EQ(r.Situacao, "4");
  EXPECT_EQ(r.HtmlRetorno, "");  // only the consult of notes copies it
  // This operation begins with its own status, stNFSeConsultaSituacao, not the consult of notes'
  // status.
  EXPECT_EQ(a.status, (std::vector<S>{S::stNFSeConsultaSituacao, S::stNFSeEnvioWebService, S::stNFSeAguardaProcesso,
                                      S::stNFSeIdle}));
  EXPECT_TRUE(fs::exists(a.pastaSalvar / "PROT12-con-sit.xml"));
  EXPECT_TRUE(fs::exists(a.pastaSalvar / "PROT12-sit.xml"));
}

// The own-layout base refuses what a dialect does not offer: an exception
// with the status back to idle; a consult by verification code is one
// "X001" row instead.
TEST(OperacaoProvedor, RecusasDaBaseDeLeiautePropio) {
  AmbienteProvedor a;
  try {
    a.nfse.ConsultarLoteRps("1");
    FAIL() << "sem exceção";
  } catch (const dfe::EVORuDFeException& e) {
    EXPECT_STREQ(e.what(), "Serviço não implementado para este provedor.");
  }
  EXPECT_EQ(a.nfse.Status(), S::stNFSeIdle);
  EXPECT_THROW(a.nfse.ConsultarNFSePorChave("1234"), dfe::EVORuDFeException);
  TInfConsultaNFSe c;
  c.tpConsulta = TtpConsulta::tcPorCodigoVerificacao;
  // The generic consult dispatches by tpConsulta; the verification-code kind becomes an error row,
  // not an exception.
  EXPECT_NO_THROW(a.nfse.ConsultarNFSeGenerico(c));
  const auto& r = a.nfse.WebService().ConsultaNFSe;
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0).Codigo, "X001");
  EXPECT_TRUE(a.servico.Requisicoes().empty());
}

TEST(OperacaoProvedor, ProvedorSemDonoNaoEhCriado) {
  try {
    // The provider is created without an owning component, so creation throws.
    CriarProvedor<TVORuNFSeProvider>(nullptr, "x");
    FAIL() << "sem exceção";
  } catch (const dfe::EVORuDFeException& e) {
    EXPECT_STREQ(e.what(), "Componente VORuNFSe não informado");
  }
}

// ---- Emission, batch and substitution -----------------------------------------------------------

void AdicionarRps(TVORuNFSe& nfse, const std::string& numero) {
  // Each note gets only an RPS number and the series "A", the two fields the test writer puts in
  // its Rps.
  TNotaFiscal& n = nfse.NotasFiscais().New();
  n.NFSe().IdentificacaoRps.Numero = numero;
  n.NFSe().IdentificacaoRps.Serie = "A";
}

TEST(EmissaoProvedor, VerificacoesDoLoteSaoIndependentes) {
  AmbienteProvedor a;
  for (const char* n : {"1", "2", "3"}) AdicionarRps(a.nfse, n);
  // A limit of one against three RPS gives X003 with the count; X111 comes first from the empty
  // batch number (the next test's "5" gives no X111).
  a.Provedor().ConfigGeral().NumMaxRpsEnviar = 1;
  a.nfse.Emitir("", TmodoEnvio::meLoteAssincrono, false);
  const auto& r = a.nfse.WebService().Emite;
  ASSERT_EQ(r.Erros.Count(), 2);
  EXPECT_EQ(r.Erros.Items(0).Codigo, "X111");
  EXPECT_EQ(r.Erros.Items(1).Codigo, "X003");
  EXPECT_EQ(r.Erros.Items(1).Descricao,
            "Conjunto de RPS transmitidos (máximo de 1 RPS) excedido. Quantidade atual: 3");
  // Any failed check stops the emission before RPS XML is generated.
  EXPECT_TRUE(a.nfse.NotasFiscais().Items(0).XmlRps.empty());  // nothing generated
}

TEST(EmissaoProvedor, MinimoDeRpsValeSoForaDoModoUnitario) {
  AmbienteProvedor a;
  AdicionarRps(a.nfse, "1");
  // With one RPS against a minimum of two in asynchronous batch mode, the only error is X005.
  a.Provedor().ConfigGeral().NumMinRpsEnviar = 2;
  a.nfse.Emitir("5", TmodoEnvio::meLoteAssincrono, false);
  ASSERT_EQ(a.nfse.WebService().Emite.Erros.Count(), 1);
  EXPECT_EQ(a.nfse.WebService().Emite.Erros.Items(0).Codigo, "X005");
}

TEST(EmissaoProvedor, GeraLoteMontaOLoteSemQuebrasESalva) {
  AmbienteProvedor a;
  AdicionarRps(a.nfse, "7");
  AdicionarRps(a.nfse, "8");
  // Builds batch 15 with at most 50 RPS: Id Lote_15 from GerarIdLote, versao 2.02 from the
  // dialect, saved as 15-env-lot.xml.
  a.nfse.GerarLote("15", 50, TmodoEnvio::meLoteAssincrono);
  const auto& r = a.nfse.WebService().Gerar;
  EXPECT_TRUE(r.Sucesso) << (r.Erros.Count() ? r.Erros.Items(0).Descricao : "");
  EXPECT_EQ(r.NomeArq, a.pastaSalvar.string() + "/15-env-lot.xml");
  EXPECT_TRUE(fs::exists(r.NomeArq));
  // The writer's CRLF breaks are removed, and each RPS start tag loses its xmlns attribute
  // (compare the expected text).
  EXPECT_EQ(r.ArquivoEnvio.find('\n'), std::string::npos);
  EXPECT_EQ(r.ArquivoEnvio,
            "<EnviarLoteRpsEnvio xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><LoteRps Id=\"Lote_15\" "
            "versao=\"2.02\"><NumeroLote>15</NumeroLote><ListaRps><Rps><InfRps Id=\"rps7\"><IdentificacaoRps><Numero>7"
            "</Numero><Serie>A</Serie></IdentificacaoRps></InfRps></Rps><Rps><InfRps Id=\"rps8\"><IdentificacaoRps>"
            "<Numero>8</Numero><Serie>A</Serie></IdentificacaoRps></InfRps></Rps></ListaRps></LoteRps>"
            "</EnviarLoteRpsEnvio>");
  // Each note records the batch it went in, and its RPS is saved to its own file.
  EXPECT_EQ(a.nfse.NotasFiscais().Items(0).NFSe().NumeroLote, "15");
  EXPECT_TRUE(fs::exists(a.nfse.NotasFiscais().Items(0).NomeArqRps));
}

TEST(EmissaoProvedor, EmiteEnviaOLoteAssinadoEConsultaASituacao) {
  AmbienteProvedor a;
  AdicionarRps(a.nfse, "7");
  // Signing the batch puts a Reference to #Lote_16 in the message; with the batch consult off,
  // only one request goes out.
  a.Provedor().ConfigAssinar().LoteRps = true;
  a.Provedor().ConfigGeral().ConsultaLote = false;
  a.servico.Responder("/ws", testnfse::kAcaoRecepcionar,
                      fakes::FakeNFSe::Soap11("<RecepcionarLoteRpsResponse xmlns=\"http://nfse.abrasf.org.br\"><outputXML>"
                                              "&lt;R&gt;&lt;Protocolo&gt;P9&lt;/Protocolo&gt;&lt;/R&gt;</outputXML>"
                                              "</RecepcionarLoteRpsResponse>"));
  a.nfse.Emitir("16", TmodoEnvio::meLoteAssincrono, false);
  const auto& r = a.nfse.WebService().Emite;
  EXPECT_TRUE(r.Sucesso) << (r.Erros.Count() ? r.Erros.Items(0).Descricao : "");
  EXPECT_EQ(r.Protocolo, "P9");
  EXPECT_NE(r.ArquivoEnvio.find("<Reference URI=\"#Lote_16\">"), std::string::npos);
  EXPECT_EQ(a.servico.Requisicoes().size(), 1u);
  // With the batch consult on (the default), the asynchronous send is
  // followed by it, which this dialect does not offer: the send, which the
  // service took, stays a success.
  a.Provedor().ConfigGeral().ConsultaLote = true;
  EXPECT_NO_THROW(a.nfse.Emitir("17", TmodoEnvio::meLoteAssincrono, false));
  EXPECT_TRUE(r.Sucesso);
  EXPECT_EQ(r.Protocolo, "P9");
  // The second Emitir's send is the only new request: the batch consult that follows is not
  // offered, so it sends nothing.
  EXPECT_EQ(a.servico.Requisicoes().size(), 2u);
  EXPECT_EQ(a.nfse.Status(), S::stNFSeIdle);
}

TEST(EmissaoProvedor, AssinaturaQueFalhaEhLinhaX801) {
  AmbienteProvedor a;
  a.servico.Responder("/ws", kAcaoTomados, testnfse::RespostaFixture("nfse/abrasf/servico-tomado.xml"));
  a.Provedor().ConfigAssinar().ConsultarNFSeServicoTomado = true;
  // Certificate data that is not a PFX makes signing fail: X801, unsigned ArquivoEnvio, no
  // request.
  a.nfse.Configuracoes().Certificados().SetDadosPFX("não é um PFX");
  a.nfse.ConsultarNFSeServicoTomadoPorPeriodo(1, 2);
  const auto& r = a.nfse.WebService().ConsultaNFSe;
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0).Codigo, "X801");
  EXPECT_EQ(r.Erros.Items(0).Descricao.rfind("Erro ao Assinar: ", 0), 0u);
  EXPECT_EQ(r.ArquivoEnvio.find("Signature"), std::string::npos);
  EXPECT_TRUE(a.servico.Requisicoes().empty());
}

TEST(SubstituicaoProvedor, ErroDoPedidoDeCancelamentoPassaSemCorrecao) {
  AmbienteProvedor a;
  AdicionarRps(a.nfse, "9");
  TInfCancelamento c;
  c.CodCancelamento = "1";
  c.NumeroNFSe = "";
  // The component refuses an empty number itself; the provider's own
  // pre-step is reached through the provider.
  a.nfse.WebService().SubstituiNFSe.Clear();
  a.nfse.WebService().SubstituiNFSe.InfCancelamento.CodCancelamento = "1";
  a.nfse.Provider()->SubstituiNFSe();
  const auto& r = a.nfse.WebService().SubstituiNFSe;
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0).Codigo, "X108");
  // The test provider sets a correction on X108, yet the substitution's row has none: only the
  // code and description are carried over.
  EXPECT_EQ(r.Erros.Items(0).Correcao, "");
  EXPECT_TRUE(a.servico.Requisicoes().empty());
  // Through the component the empty number is refused with an exception before the provider is
  // reached.
  EXPECT_THROW(a.nfse.SubstituirNFSe(c), dfe::EVORuDFeException);  // "ERRO: Numero da NFS-e não informada"
}

TEST(SubstituicaoProvedor, SemPassoDeMensagemGeraOSalvaORpsERecusa) {
  AmbienteProvedor a;
  AdicionarRps(a.nfse, "9");
  try {
    // The arguments run number "55", an empty second, cancellation code "1", then a two-line
    // reason.
    a.nfse.SubstituirNFSe("55", "", "1", "motivo\r\nduas linhas");
    FAIL() << "sem exceção";
  } catch (const dfe::EVORuDFeException& e) {
    EXPECT_STREQ(e.what(), "Serviço não implementado para este provedor.");
  }
  const auto& r = a.nfse.WebService().SubstituiNFSe;
  // The request Id starts with Canc_ and the emitter's CNPJ, as GerarIdCancelamento joins its
  // arguments.
  EXPECT_EQ(r.PedCanc.rfind("<Pedido><InfPedidoCancelamento Id=\"Canc_1122233300018112345", 0), 0u);
  // The reason's CRLF becomes ";", as AjustarQuebraDeLinha with ";" does.
  EXPECT_EQ(r.InfCancelamento.MotCancelamento, "motivo;duas linhas");
  // The RPS was generated and saved before the missing message step refused the operation.
  EXPECT_TRUE(fs::exists(a.nfse.NotasFiscais().Items(0).NomeArqRps));
  EXPECT_EQ(a.nfse.Status(), S::stNFSeIdle);
}

// ---- Identifiers and builders -------------------------------------------------------------------

TEST(IdentificadoresProvedor, AtributosEFragmentos) {
  AmbienteProvedor a;
  testnfse::TProvedorTeste& p = a.Provedor();
  EXPECT_EQ(p.GerarIdLote("15"), " Id=\"Lote_15\"");
  EXPECT_EQ(p.GerarIdCancelamento("1", "2", "3"), " Id=\"Canc_123\"");
  // With no IdSignatureValue configured the signature gets no Id attribute.
  EXPECT_EQ(p.GerarIdAssinatura("<LoteRps Id=\"L1\"/>", "LoteRps", "Id"), "");  // no IdSignatureValue
  p.ConfigAssinar().IdSignatureValue = "Ass_";
  // The value is IdSignatureValue plus the Id of the named element, found inside the whole
  // document.
  EXPECT_EQ(p.GerarIdAssinatura("<EnviarLoteRpsEnvio><LoteRps Id=\"L1\"/></EnviarLoteRpsEnvio>", "LoteRps", "Id"),
            " Id=\"Ass_L1\"");
  // An unquoted attribute value cannot be read and throws.
  EXPECT_THROW(p.GerarIdAssinatura("<LoteRps Id=L1/>", "LoteRps", "Id"), dfe::EVORuDFeException);
  p.ConfigMsgDados().PrefixoTS = "tc";
  // The end tag follows the start tag's prefix, so the fragment stays well formed.
  EXPECT_EQ(p.AjustarTagRps("<Rps Id=\"r1\" xmlns=\"x\"><InfRps/></Rps>"), "<tc:Rps><InfRps/></tc:Rps>");
  EXPECT_EQ(p.AjustarTagRps("<x:Rps><InfRps/></x:Rps>"), "<tc:Rps><InfRps/></tc:Rps>");
  // With no end tag only the start tag is replaced; text with no tag gets the prefixed start tag
  // in front.
  EXPECT_EQ(p.AjustarTagRps("<Rps><InfRps></InfRps>"), "<tc:Rps><InfRps></InfRps>");
  EXPECT_EQ(p.AjustarTagRps("sem tag"), "<tc:Rps>sem tag");
  p.ConfigGeral().Identificador.clear();
  // With the Identificador cleared, no Id attribute is produced for the batch.
  EXPECT_EQ(p.GerarIdLote("15"), "");
  // Punctuation is dropped: 14 digits make a Cnpj element, 11 a Cpf, and no digits give nothing;
  // an empty registration gives no element.
  EXPECT_EQ(p.GerarTagCpfCnpj("11.222.333/0001-81", "tc:"), "<tc:Cnpj>11222333000181</tc:Cnpj>");
  EXPECT_EQ(p.GerarTagCpfCnpj("123.456.789-01", ""), "<Cpf>12345678901</Cpf>");
  EXPECT_EQ(p.GerarTagCpfCnpj("sem digitos", ""), "");
  EXPECT_EQ(p.GerarTagInscMunicipal("", ""), "");
  EXPECT_EQ(p.GerarCabecalho("urn:x"), "<cabecalho versao=\"2.02\" xmlns=\"urn:x\"><versaoDados>2.02</versaoDados></cabecalho>");
  // Each kind of break (CRLF, CR, LF) is replaced by the separator, here nothing; plain spaces
  // stay.
  EXPECT_EQ(p.AjustarQuebraDeLinha("a\r\nb\rc\nd", ""), "abcd");
  EXPECT_EQ(p.AjustarQuebraDeLinha("a\r\nb", ";"), "a;b");
  EXPECT_EQ(p.AjustarQuebraDeLinha("  ", ""), "  ");
}

TEST(IdentificadoresProvedor, IncluirURIEscolheOAtributo) {
  AmbienteProvedor a;
  AdicionarRps(a.nfse, "7");
  a.Provedor().ConfigAssinar().LoteRps = true;
  a.nfse.GerarLote("15", 50, TmodoEnvio::meLoteAssincrono);
  // IncluirURI is on by default, so the Reference points at the batch's Id.
  EXPECT_NE(a.nfse.WebService().Gerar.ArquivoEnvio.find("<Reference URI=\"#Lote_15\">"), std::string::npos);
  // Without IncluirURI the signature refers to an "ID" attribute, which the
  // batch does not carry: the whole document is signed.
  a.Provedor().ConfigAssinar().IncluirURI = false;
  a.nfse.GerarLote("15", 50, TmodoEnvio::meLoteAssincrono);
  const auto& r = a.nfse.WebService().Gerar;
  EXPECT_TRUE(r.Sucesso);
  // An empty URI means the whole document is signed, and the batch is still a success.
  EXPECT_NE(r.ArquivoEnvio.find("<Reference URI=\"\">"), std::string::npos);
}

// ---- Notes and their files ----------------------------------------------------------------------

TEST(ArquivosProvedor, NotaSalvaComNomeDoIdentificador) {
  AmbienteProvedor a;
  TNotaFiscal& n = a.nfse.NotasFiscais().New();
  n.NFSe().Numero = "101";
  n.NFSe().SeriePrestacao = "1";
  n.XmlRps = "<Rps><x>1</x></Rps>";
  a.nfse.Configuracoes().Arquivos().Salvar = false;
  a.Provedor().SalvarXmlNfse(n);
  // The name joins number and series, "101" + "1", then "-nfse.xml"; it is set and the note
  // confirmed even with saving off.
  EXPECT_EQ(n.NomeArq, a.pastaNFSe.string() + "/1011-nfse.xml");
  EXPECT_TRUE(n.Confirmada);
  EXPECT_FALSE(fs::exists(n.NomeArq));
  a.nfse.Configuracoes().Arquivos().Salvar = true;
  // With Salvar on the RPS is written with a UTF-8 XML declaration put in front.
  a.Provedor().SalvarXmlNfse(n);  // neither NFS-e nor mirror: the RPS is saved
  EXPECT_EQ(testsupport::ReadFileBytes(n.NomeArq),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Rps><x>1</x></Rps>");
  a.Provedor().SalvarPDFNfse("101", "%PDF-1.4");
  // The PDF is named by the number alone and written byte for byte.
  EXPECT_EQ(testsupport::ReadFileBytes(a.pastaNFSe / "101-nfse.pdf"), "%PDF-1.4");
}

// Two suppliers' notes of one number and series are two files (each named
// with its issuer), a note the reader gave no number is named by its content,
// and a number that would name a file elsewhere gives the note no file.
TEST(ArquivosProvedor, CadaNotaComOSeuArquivo) {
  AmbienteProvedor a;
  a.nfse.Configuracoes().Arquivos().Salvar = true;
  // Notes of this CNPJ are named without an issuer prefix; the comparison ignores its punctuation.
  a.nfse.Configuracoes().Geral().Emitente.CNPJ = "11222333000181";
  const auto nota = [&](const std::string& numero, const std::string& cnpj, const std::string& xml) -> TNotaFiscal& {
    TNotaFiscal& n = a.nfse.NotasFiscais().New();
    n.NFSe().Numero = numero;
    n.NFSe().Prestador.IdentificacaoPrestador.CpfCnpj = cnpj;
    n.XmlRps = xml;
    a.Provedor().SalvarXmlNfse(n);
    return n;
  };
  const TNotaFiscal& propria = nota("15", "11.222.333/0001-81", "<Rps>propria</Rps>");
  const TNotaFiscal& primeira = nota("15", "33444555000166", "<Rps>primeira</Rps>");
  const TNotaFiscal& segunda = nota("15", "44555666000177", "<Rps>segunda</Rps>");
  EXPECT_EQ(propria.NomeArq, a.pastaNFSe.string() + "/15-nfse.xml");
  EXPECT_EQ(primeira.NomeArq, a.pastaNFSe.string() + "/33444555000166-15-nfse.xml");
  EXPECT_EQ(segunda.NomeArq, a.pastaNFSe.string() + "/44555666000177-15-nfse.xml");
  // Two notes without a number still get distinct names, each taken from its content.
  const TNotaFiscal& semNumero1 = nota("", "", "<Rps>sem numero 1</Rps>");
  const TNotaFiscal& semNumero2 = nota("", "", "<Rps>sem numero 2</Rps>");
  EXPECT_NE(semNumero1.NomeArq, semNumero2.NomeArq);
  for (const TNotaFiscal* n : {&propria, &primeira, &segunda, &semNumero1, &semNumero2})
    EXPECT_EQ(testsupport::ReadFileBytes(n->NomeArq), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + n->XmlRps);

  TNotaFiscal& fora = a.nfse.NotasFiscais().New();
  fora.NFSe().Numero = "../../15";
  fora.XmlRps = "<Rps>fora</Rps>";
  // "../../15" would name a file outside the folder, so saving throws and the note keeps no name.
  EXPECT_THROW(a.Provedor().SalvarXmlNfse(fora), EVORuNFSeException);
  EXPECT_EQ(fora.NomeArq, "");
  // Only the five earlier files exist, so the refused note wrote nothing.
  EXPECT_EQ(testnfse::ArquivosAbaixo(a.pastaNFSe).size(), 5u);
}

// Changing the extension changes only the final one: a folder whose name
// holds ".xml" stays as it is.
TEST(ArquivosProvedor, TrocarAExtensaoNaoMexeNaPasta) {
  AmbienteProvedor a;
  // The folder's own name contains ".xml", to show that only the final extension is swapped.
  const fs::path pasta = a.home.path() / "notas.xml" / "saida";
  a.nfse.Configuracoes().Arquivos().PathNFSe = pasta.string();
  a.Provedor().ConfigGeral().FormatoArqNota = TFormatoArq::tfaJson;
  TNotaFiscal& n = a.nfse.NotasFiscais().New();
  n.NFSe().Numero = "7";
  n.XmlEspelho = "<?xml version=\"1.0\"?>{\"nota\": 7, \"descricao\": \"ação\"}";
  a.Provedor().SalvarXmlNfse(n);
  // NomeArq keeps the .xml name while the JSON content is written to the .json file.
  EXPECT_EQ(n.NomeArq, pasta.string() + "/7-nfse.xml");
  // The XML declaration is dropped and the text converted to CP1252 before writing.
  EXPECT_EQ(testsupport::ReadFileBytes(pasta / "7-nfse.json"), platform::Utf8ToCp1252("{\"nota\": 7, \"descricao\": \"ação\"}"));
  EXPECT_TRUE(fs::is_directory(pasta));

  a.Provedor().ConfigGeral().FormatoArqEvento = TFormatoArq::tfaTxt;
  a.Provedor().SalvarXmlEvento("ev1", "<?xml version=\"1.0\"?>texto");
  // An event in text format loses its declaration and is saved as .txt.
  EXPECT_EQ(testsupport::ReadFileBytes(pasta / "ev1.txt"), "texto");
}

// A cancellation saved as XML keeps the UTF-8 its declaration names; a
// name taken from a reply cannot leave the folder.
TEST(ArquivosProvedor, CancelamentoEmXmlFicaEmUtf8) {
  AmbienteProvedor a;
  a.nfse.Configuracoes().Arquivos().PathCan = (a.home.path() / "Can").string();
  const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Canc><Motivo>Emissão errada</Motivo></Canc>";
  a.Provedor().SalvarXmlCancelamento("55-procCancNFSe", xml);
  // The bytes are written unchanged: the UTF-8 text and its declaration are kept.
  EXPECT_EQ(testsupport::ReadFileBytes(a.home.path() / "Can" / "55-procCancNFSe.xml"), xml);
  // A name that would lead out of the folder is refused, and nothing written.
  EXPECT_THROW(a.Provedor().SalvarXmlCancelamento("../56-procCancNFSe", xml), EVORuNFSeException);
  EXPECT_FALSE(fs::exists(a.home.path() / "56-procCancNFSe.xml"));
  // The refused name is neither written one folder up nor squashed into a name inside the folder.
  EXPECT_FALSE(fs::exists(a.home.path() / "Can" / "..56-procCancNFSe.xml"));
}

TEST(ArquivosProvedor, LeituraDaNotaPeloLeitorDoDialeto) {
  AmbienteProvedor a;
  TNFSe nfse;
  TtpXML tipo = TtpXML::txmlRPS;
  std::string tratado;
  // The dialect's reader fills the note and reports the document kind: RPS here, since there is no
  // InfNfse.
  ASSERT_TRUE(a.Provedor().LerXML("<Rps><IdentificacaoRps><Numero>3</Numero></IdentificacaoRps></Rps>", nfse, tipo,
                                  tratado));
  EXPECT_EQ(tipo, TtpXML::txmlRPS);
  EXPECT_EQ(nfse.IdentificacaoRps.Numero, "3");
  // The reader leaves the taker's name empty; the default seen here is filled in after it.
  EXPECT_EQ(nfse.Tomador.RazaoSocial, "Tomador Não Identificado");
  // A null target makes CarregarXmlNfse add a new note to the list and return it.
  TNotaFiscal* nota = a.Provedor().CarregarXmlNfse(nullptr, "<Rps><IdentificacaoRps><Numero>4</Numero></IdentificacaoRps></Rps>");
  ASSERT_TRUE(nota);
  ASSERT_FALSE(nota->XmlRps.empty());
  // A note holding only an RPS gives that RPS, with a UTF-8 declaration in front, as its XmlNfse.
  EXPECT_EQ(nota->XmlNfse(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + nota->XmlRps);
}

}  // namespace
}  // namespace nfse
