// Agili through the component against the fake service: the program's
// consults (the period refused for want of numbers, the others refused by
// the own-layout base), every operation's exact request (plain XML posted,
// no client certificate), the replies (messages as errors, the notes loaded
// into the notes of their RPS), the code conversions and the note reader
// over a note with every field.
#include "nfse/providers/proprios/Agili.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "nfse/providers/AmbienteProprios.h"
#include "nfse/support/ProvedoresProprios.h"
#include "platform/DateTime.h"

namespace nfse {
namespace {
namespace proprios_Agili_test {

using testnfse::AmbienteProprio;
using testnfse::RespostaXml;

// The namespace given to the municipality as ProNameSpace and expected as the xmlns of every
// request root built by Envio, so a request passes only if it carries exactly this value.
const std::string kNs = "http://agili.teste/nfse_v_1.00.xsd";
// The provider block the consults, the batch and the cancellation carry; "CH&amp;1" is the
// configured key "CH&1" escaped, so each check on it also proves the key is XML-escaped.
const std::string kPrestador =
    "<IdentificacaoPrestador><ChaveDigital>CH&amp;1</ChaveDigital><CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj>"
    "<InscricaoMunicipal>12345</InscricaoMunicipal></IdentificacaoPrestador>";

// An Agili municipality with the message namespace in its section, the
// municipal unit's CNPJ and the issuer's digital key configured, and the
// layout's open schema.
struct AmbienteAgili : AmbienteProprio {
  // The default endpoint ends in "/ws", the path on which every test here registers its replies.
  explicit AmbienteAgili(const std::string& endereco = "{servico}/ws")
      : AmbienteProprio("Agili", "1.00", "ProNameSpace=" + kNs + "\n", endereco) {
    // Writes the layout's schema under the schema folder, declaring in kNs the root elements of
    // the seven requests these tests send.
    testnfse::GravarTexto(pastaSchemas / "Agili" / "1.00" / "nfse_v_1.00.xsd",
                          testnfse::SchemaAberto(kNs, {"EnviarLoteRpsEnvio", "GerarNfseEnvio", "ConsultarLoteRpsEnvio",
                                                       "ConsultarNfseRpsEnvio", "ConsultarNfseFaixaEnvio",
                                                       "CancelarNfseEnvio", "SubstituirNfseEnvio"}));
    // The prefecture CNPJ comes out as the UnidadeGestora that Envio puts first in each request,
    // and the access key as the ChaveDigital of kPrestador.
    auto& geral = nfse.Configuracoes().Geral();
    geral.CNPJPrefeitura = "01234567000189";
    geral.Emitente.WSChaveAcesso = "CH&1";
  }
  // Body of the most recent request, used where the operation under test sends only one.
  std::string Ultimo() { return servico.Requisicoes().back().body; }
  // The request whose body begins with the element.
  std::string Pedido(const std::string& elemento) {
    // rfind from position 0 is a prefix test, so this returns the first request whose body begins
    // with the element, wherever it sits in the sequence.
    for (const auto& r : servico.Requisicoes())
      if (r.body.rfind("<" + elemento, 0) == 0) return r.body;
    // ADD_FAILURE records a failure without stopping the test; the empty string then also fails
    // the comparison that called it.
    ADD_FAILURE() << "sem pedido " << elemento;
    return {};
  }
  // Collects each note's NFSe number in list order, so the reply tests see both which notes were
  // loaded and how the list ended up sorted.
  std::vector<std::string> NumerosRps() {
    std::vector<std::string> r;
    for (int i = 0; i < nfse.NotasFiscais().Count(); ++i) r.push_back(nfse.NotasFiscais().Items(i).NFSe().Numero);
    return r;
  }
};

// Expected request text, e.g. Envio("GerarNfseEnvio", X) gives "<GerarNfseEnvio xmlns=\"" + kNs +
// "\"><UnidadeGestora>01234567000189</UnidadeGestora>X</GerarNfseEnvio>".
std::string Envio(const std::string& elemento, const std::string& conteudo) {
  return "<" + elemento + " xmlns=\"" + kNs + "\"><UnidadeGestora>01234567000189</UnidadeGestora>" + conteudo + "</" +
         elemento + ">";
}

TEST(Agili, ConsultasDoPrograma) {
  AmbienteAgili a;
  ASSERT_TRUE(a.nfse.Provider());
  EXPECT_EQ(a.nfse.Provider()->NomeClasse(), "TVORuNFSeProviderAgili");
  // A batch needs at least two RPS, which is why the batch issue in DemaisOperacoes sends two
  // notes.
  EXPECT_EQ(a.nfse.Provider()->ConfigGeral().NumMinRpsEnviar, 2);
  EXPECT_TRUE(a.nfse.Provider()->ConfigGeral().Autenticacao.RequerChaveAcesso);

  // The period consult is not refused outright: the provider takes it as a consult by number and
  // records X105, since no initial number was given.
  a.nfse.ConsultarNFSePorPeriodo(platform::EncodeDate(2024, 3, 1), platform::EncodeDate(2024, 3, 31));
  EXPECT_EQ(AmbienteProprio::Linhas(a.nfse.WebService().ConsultaNFSe.Erros),
            (std::vector<std::string>{"X105|Número Inicial da NFSe não informado."}));
  // Excecao runs each call and returns the message it throws; these three consults raise rather
  // than record an error.
  for (const std::function<void()>& recusada :
       std::vector<std::function<void()>>{
           [&] { a.nfse.ConsultarNFSeServicoTomadoPorPeriodo(platform::EncodeDate(2024, 3, 1),
                                                             platform::EncodeDate(2024, 3, 31)); },
           [&] { a.nfse.ConsultarNFSeServicoPrestadoPorNumero("812"); },
           [&] { a.nfse.ConsultarNFSePorNumero("812"); }}) {
    EXPECT_EQ(testnfse::Excecao(recusada), "Serviço não implementado para este provedor.");
  }
  // A generic consult by verification code records X001 in the consult's errors instead of
  // throwing.
  TInfConsultaNFSe porCodigo;
  porCodigo.tpConsulta = TtpConsulta::tcPorCodigoVerificacao;
  porCodigo.CodVerificacao = "AG-5521";
  a.nfse.ConsultarNFSeGenerico(porCodigo);
  EXPECT_EQ(AmbienteProprio::Linhas(a.nfse.WebService().ConsultaNFSe.Erros),
            (std::vector<std::string>{"X001|Serviço não implementado pelo Provedor."}));
  // No refusal, whether thrown or recorded, reached the fake service.
  EXPECT_EQ(a.Enviados(), 0u);
}

// Rondonópolis is served by this provider in the embedded table, its range
// consult at an address of its own.
TEST(Agili, RondonopolisSelecionaOProvedor) {
  testsupport::ScopedAppHome home;
  // The providers are registered before the municipality code is set, so the code can select this
  // provider from the embedded table.
  RegistrarProvedoresNFSe();
  TVORuNFSe componente;
  componente.Configuracoes().Geral().SetCodigoMunicipio(5107602);
  ASSERT_TRUE(componente.Provider());
  EXPECT_EQ(componente.Provider()->NomeClasse(), "TVORuNFSeProviderAgili");
  // Only the production address of the range consult is checked, the one this municipality has of
  // its own.
  EXPECT_EQ(componente.Provider()->ConfigWebServices().Producao.ConsultarNFSePorFaixa,
            "https://nfse.rondonopolis.mt.gov.br/api/ConsultarNfseFaixa");
}

TEST(Agili, ConsultaPorFaixaComNotasLidas) {
  AmbienteAgili a;
  a.servico.Responder("/ws", "", fakes::FakeNFSe::Arquivo(testsupport::Fixture("nfse/agili/resposta-faixa.xml")));
  a.nfse.ConsultarNFSePorFaixa("812", "813");
  const auto& r = a.nfse.WebService().ConsultaNFSe;
  // On failure the first error's description is printed, so a rejected reply shows its cause.
  ASSERT_TRUE(r.Sucesso) << (r.Erros.Count() ? r.Erros.Items(0).Descricao : "");
  const auto req = a.servico.Requisicoes().back();
  // Order in the range consult: provider block, initial number, final number, then Versao.
  EXPECT_EQ(req.body, Envio("ConsultarNfseFaixaEnvio", kPrestador + "<NumeroNfseInicial>812</NumeroNfseInicial>"
                                                                    "<NumeroNfseFinal>813</NumeroNfseFinal><Versao>1.00</Versao>"));
  // A prefix check, so a charset parameter after the media type still passes.
  EXPECT_EQ(req.contentType.rfind("application/xml", 0), 0u) << req.contentType;
  // No client certificate was presented on the connection.
  EXPECT_TRUE(req.clientSubject.empty());
  // Both notes of the fixture are loaded into the list in reply order.
  EXPECT_EQ(a.NumerosRps(), (std::vector<std::string>{"812", "813"}));
}

// The RPS as a writer of the layout would give it, and what the batch
// carries of it: the content of its declaration.
std::string RpsAgili(const std::string& ANumero) {
  // The RPS a writer of the layout would produce, wrapped in Rps and
  // InfDeclaracaoPrestacaoServico; DeclaracaoAgili below is the same content under
  // DeclaracaoPrestacaoServico, as requests carry it.
  return "<Rps><InfDeclaracaoPrestacaoServico><Rps><IdentificacaoRps><Numero>" + ANumero +
         "</Numero></IdentificacaoRps></Rps></InfDeclaracaoPrestacaoServico></Rps>";
}
std::string DeclaracaoAgili(const std::string& ANumero) {
  return "<DeclaracaoPrestacaoServico><Rps><IdentificacaoRps><Numero>" + ANumero +
         "</Numero></IdentificacaoRps></Rps></DeclaracaoPrestacaoServico>";
}

// Every other operation once: its exact request and the reading of its
// reply. The layout's RPS is not written by this system (its issue stops
// with "X803", see the issuing sweep): each note's RPS here is its
// OutrasInformacoes.
TEST(Agili, DemaisOperacoes) {
  AmbienteAgili a;
  // For this test's scope the Agili class name creates the ComRpsDeTeste variant, which takes each
  // note's OutrasInformacoes as its RPS.
  testnfse::RegistroTemporario comRps("TVORuNFSeProviderAgili",
                                      &CriadorDeProvedor<testnfse::ComRpsDeTeste<TVORuNFSeProviderAgili>>);
  // Setting the municipality after the registration makes the component take its provider from the
  // temporary creator.
  a.nfse.Configuracoes().Geral().SetCodigoMunicipio(testnfse::kIbgeJaragua);
  // Note 813 whose declaration names RPS 42, reused in the issue, consult and substitution
  // replies.
  const std::string nfse42 = "<Nfse><Numero>813</Numero><DeclaracaoPrestacaoServico><Rps><IdentificacaoRps><Numero>42"
                             "</Numero></IdentificacaoRps></Rps></DeclaracaoPrestacaoServico></Nfse>";
  // The notes to send, their RPS numbers from 41 (or 42) on.
  auto notas = [&](int n, int primeira = 41) {
    // The list is cleared so each round sends only its own notes; note i gets RPS number primeira
    // + i, so notas(2) gives 41 and 42.
    a.nfse.NotasFiscais().Clear();
    for (int i = 0; i < n; ++i) testnfse::NovaNota(a.nfse, RpsAgili(std::to_string(primeira + i)), std::to_string(primeira + i));
  };

  // Two notes, the provider's minimum for a batch.
  notas(2);
  a.servico.Responder("/ws", "", RespostaXml("<EnviarLoteRpsResposta><DataRecebimento>2024-03-05T10:00:00"
                                             "</DataRecebimento><Protocolo>PR-9</Protocolo></EnviarLoteRpsResposta>"));
  // "7" is the lot number, expected as NumeroLote.
  a.nfse.Emitir("7");
  EXPECT_EQ(a.nfse.WebService().Emite.Protocolo, "PR-9");
  // DataRecebimento is read as date plus time: 2024-03-05 at 10:00:00.
  EXPECT_EQ(a.nfse.WebService().Emite.Data, platform::EncodeDate(2024, 3, 5) + platform::EncodeTime(10, 0, 0, 0));
  // Looked up by root element, so the check does not depend on the batch being the last request.
  EXPECT_EQ(a.Pedido("EnviarLoteRpsEnvio"),
            Envio("EnviarLoteRpsEnvio", "<LoteRps><NumeroLote>7</NumeroLote>" + kPrestador +
                                            "<QuantidadeRps>2</QuantidadeRps><ListaRps>" + DeclaracaoAgili("41") +
                                            DeclaracaoAgili("42") + "</ListaRps></LoteRps><Versao>1.00</Versao>"));

  // One note of RPS 42 sent as a unit: GerarNfseEnvio carries only the declaration, without
  // provider block or Versao.
  notas(1, 42);
  a.servico.Responder("/ws", "", RespostaXml("<GerarNfseResposta>" + nfse42 + "</GerarNfseResposta>"));
  a.nfse.Emitir("8", TmodoEnvio::meUnitario);
  EXPECT_EQ(a.Ultimo(), Envio("GerarNfseEnvio", DeclaracaoAgili("42")));
  // The reply's note matched the list's note by RPS number, so the list still holds one note, now
  // numbered 813.
  EXPECT_EQ(a.NumerosRps(), (std::vector<std::string>{"813"}));  // into the note of RPS 42

  a.servico.Responder("/ws", "", RespostaXml("<ConsultarLoteRpsResposta><Situacao>4</Situacao><ListaNfse>" + nfse42 +
                                             "</ListaNfse></ConsultarLoteRpsResposta>"));
  // "PR&9" contains an ampersand, expected escaped as PR&amp;9 in the request.
  a.nfse.ConsultarLoteRps("PR&9");
  EXPECT_EQ(a.Ultimo(), Envio("ConsultarLoteRpsEnvio", kPrestador + "<Protocolo>PR&amp;9</Protocolo><Versao>1.00</Versao>"));
  EXPECT_EQ(a.nfse.WebService().ConsultaLoteRps.Situacao, "4");

  a.servico.Responder("/ws", "", RespostaXml("<ConsultarNfseRpsResposta>" + nfse42 + "</ConsultarNfseRpsResposta>"));
  // Series and type are passed through as given; "-2" appears unchanged as Tipo.
  a.nfse.ConsultarNFSePorRps("42", "U", "-2");
  // In this consult the RPS identification precedes the provider block, unlike the range and batch
  // consults.
  EXPECT_EQ(a.Ultimo(), Envio("ConsultarNfseRpsEnvio", "<IdentificacaoRps><Numero>42</Numero><Serie>U</Serie><Tipo>-2"
                                                       "</Tipo></IdentificacaoRps>" + kPrestador + "<Versao>1.00</Versao>"));
  EXPECT_EQ(a.nfse.WebService().ConsultaNFSeporRps.NumeroRps, "42");

  // The reply's DataHora becomes the cancellation date and its protocol the cancellation protocol.
  a.servico.Responder("/ws", "", RespostaXml("<CancelarNfseResposta><DataHora>2024-03-07T08:15:00</DataHora>"
                                             "<ProtocoloRequerimentoCancelamento>C-1</ProtocoloRequerimentoCancelamento>"
                                             "</CancelarNfseResposta>"));
  // The provider block goes inside IdentificacaoNfse, and Versao inside PedidoCancelamento rather
  // than after it.
  TInfCancelamento c;
  c.NumeroNFSe = "813";
  c.CodCancelamento = "-1";
  c.MotCancelamento = "Valor errado";
  a.nfse.CancelarNFSe(c);
  EXPECT_EQ(a.Pedido("CancelarNfseEnvio"),
            Envio("CancelarNfseEnvio", "<PedidoCancelamento><IdentificacaoNfse><Numero>813</Numero>" + kPrestador +
                                           "</IdentificacaoNfse><CodigoCancelamento>-1</CodigoCancelamento>"
                                           "<JustificativaCancelamento>Valor errado</JustificativaCancelamento>"
                                           "<Versao>1.00</Versao></PedidoCancelamento>"));
  EXPECT_EQ(a.nfse.WebService().CancelaNFSe.Protocolo, "C-1");
  // No consult follows: the layout has none by number, and a range consult
  // of the cancelled note is no part of its cancellation. The cancellation
  // stays done.
  EXPECT_EQ(a.Ultimo(), a.Pedido("CancelarNfseEnvio"));
  EXPECT_TRUE(a.nfse.WebService().CancelaNFSe.Sucesso);
  EXPECT_EQ(a.nfse.WebService().CancelaNFSe.Data, platform::EncodeDate(2024, 3, 7) + platform::EncodeTime(8, 15, 0, 0));

  // One note of RPS 41 as the substituting RPS.
  notas(1);
  a.servico.Responder("/ws", "", RespostaXml("<SubstituirNfseResposta><RetSubstituicao><NfseSubstituida><DataHora>"
                                             "2024-03-08T09:00:00</DataHora></NfseSubstituida><NfseSubstituidora>" +
                                             nfse42 + "</NfseSubstituidora></RetSubstituicao></SubstituirNfseResposta>"));
  a.nfse.SubstituirNFSe("813", "U", "-1", "Troca");
  // The cancellation part of the substitution is built by the component and taken from the
  // response, so only its place in the request is checked.
  const std::string pedidoCanc = a.nfse.WebService().SubstituiNFSe.PedCanc;
  // Unlike the other requests, this root has no UnidadeGestora: the cancellation part comes first,
  // then the declaration of RPS 41.
  EXPECT_EQ(a.Pedido("SubstituirNfseEnvio"),
            "<SubstituirNfseEnvio xmlns=\"" + kNs + "\">" + pedidoCanc + DeclaracaoAgili("41") + "</SubstituirNfseEnvio>");
  // The substitution date is read from DataHora inside NfseSubstituida.
  EXPECT_EQ(a.nfse.WebService().SubstituiNFSe.RetCancelamento.DataHora,
            platform::EncodeDate(2024, 3, 8) + platform::EncodeTime(9, 0, 0, 0));
}

TEST(Agili, ValoresFaltandoNadaEnviam) {
  AmbienteAgili a;
  // (A cancellation is followed by a consult of the note, refused or not.)
  a.nfse.Configuracoes().Geral().ConsultaAposCancelar = false;
  const auto& ws = a.nfse.WebService();
  // One refused call: what to run, which error list it fills and the single code expected there.
  struct Caso {
    std::function<void()> chamar;
    const TNFSeEventoCollection* erros;
    std::string codigo;
  };
  // A note number but no cancellation code, so the cancellation stops with X109.
  TInfCancelamento semCodigo;
  semCodigo.NumeroNFSe = "1";
  // From the top: empty protocol, empty RPS number, empty series and type, empty type only, empty
  // final number, missing cancellation code, and a single empty note.
  const std::vector<Caso> casos{
      {[&] { a.nfse.ConsultarLoteRps(""); }, &ws.ConsultaLoteRps.Erros, "X101"},
      {[&] { a.nfse.ConsultarNFSePorRps("", "U", "-2"); }, &ws.ConsultaNFSeporRps.Erros, "X102"},
      {[&] { a.nfse.ConsultarNFSePorRps("42", "", ""); }, &ws.ConsultaNFSeporRps.Erros, "X103"},
      {[&] { a.nfse.ConsultarNFSePorRps("42", "U", ""); }, &ws.ConsultaNFSeporRps.Erros, "X104"},
      {[&] { a.nfse.ConsultarNFSePorFaixa("1", ""); }, &ws.ConsultaNFSe.Erros, "X106"},
      {[&] { a.nfse.CancelarNFSe(semCodigo); }, &ws.CancelaNFSe.Erros, "X109"},
      {[&] {
         a.nfse.NotasFiscais().Clear();
         a.nfse.NotasFiscais().New();
         a.nfse.Emitir("1");
       },
       &ws.Emite.Erros, "X005"},
  };
  for (const Caso& c : casos) {
    c.chamar();
    // ASSERT so Items(0) is never read from an empty list; the message names the case's code.
    ASSERT_EQ(c.erros->Count(), 1) << c.codigo;
    EXPECT_EQ(c.erros->Items(0).Codigo, c.codigo);
  }
  // No case reached the fake service: each was refused before sending.
  EXPECT_EQ(a.Enviados(), 0u);
}

TEST(Agili, MensagensENotasDaResposta) {
  struct Caso {
    const char* nome;
    std::string resposta;
    std::vector<std::string> erros, numeros;
  };
  // A note with the given number and a declaration, possibly empty.
  auto nfse = [](const std::string& numero, const std::string& declaracao) {
    return "<Nfse><Numero>" + numero + "</Numero>" + declaracao + "</Nfse>";
  };
  // A declaration whose RPS identification holds only the given number.
  auto comRps = [](const std::string& rps) {
    return "<DeclaracaoPrestacaoServico><Rps><IdentificacaoRps><Numero>" + rps +
           "</Numero></IdentificacaoRps></Rps></DeclaracaoPrestacaoServico>";
  };
  // Messages become errors whether or not inside ListaMensagemRetorno, with no Correcao in the
  // line; the ordering case turns notes 1 to 5 into 2, 4, 1, 3, 5: the two without an RPS, then
  // RPS 11, 13, 15.
  const std::vector<Caso> casos{
      {"mensagens sem lista de notas",
       "<R><ListaMensagemRetorno><MensagemRetorno><Codigo>E1</Codigo><Mensagem>Um</Mensagem></MensagemRetorno>"
       "<MensagemRetorno><Codigo>A2</Codigo><Mensagem>Dois</Mensagem><Correcao>c</Correcao></MensagemRetorno>"
       "</ListaMensagemRetorno></R>",
       {"E1|Um", "A2|Dois"}, {}},
      {"mensagens sem a lista", "<R><MensagemRetorno><Codigo>E3</Codigo><Mensagem>Três</Mensagem></MensagemRetorno></R>",
       {"E3|Três"}, {}},
      {"lista vazia", "<R><ListaNfse/></R>", {"X203|Não foi retornado nenhuma NFSe."}, {}},
      // A note without declaration or RPS identification is kept as a new
      // one (the list ends in RPS order, the notes without RPS first).
      {"guarda as notas sem declaração e sem identificação",
       "<R><ListaNfse>" + nfse("1", comRps("11")) +
           nfse("2", "<DeclaracaoPrestacaoServico><Rps/></DeclaracaoPrestacaoServico>") + nfse("3", comRps("13")) +
           nfse("4", "") + nfse("5", comRps("15")) + "</ListaNfse></R>",
       {}, {"2", "4", "1", "3", "5"}},
      {"não é XML", "<html><body>erro", {"X999"}, {}},
  };
  for (const Caso& c : casos) {
    // A fresh environment for each case, so neither errors nor loaded notes carry over.
    AmbienteAgili a;
    a.servico.Responder("/ws", "", RespostaXml(c.resposta));
    a.nfse.ConsultarNFSePorFaixa("1", "5");
    EXPECT_EQ(AmbienteProprio::Linhas(a.nfse.WebService().ConsultaNFSe.Erros, true), c.erros) << c.nome;
    EXPECT_EQ(a.NumerosRps(), c.numeros) << c.nome;
    // Every message, even one coded "A2", is recorded as an error and none as an alert.
    EXPECT_TRUE(a.nfse.WebService().ConsultaNFSe.Alertas.Count() == 0) << c.nome;
  }
}

TEST(Agili, DocumentoDoEmitenteSemNamespaceEUnidade) {
  AmbienteAgili a;
  a.servico.Responder("/ws", "", RespostaXml("<R/>"));
  // A CPF typed with punctuation: eleven digits, sent as Cpf with the punctuation removed.
  a.nfse.Configuracoes().Geral().Emitente.CNPJ = "123.456.789-09";
  a.nfse.ConsultarLoteRps("P");
  EXPECT_NE(a.Ultimo().find("<CpfCnpj><Cpf>12345678909</Cpf></CpfCnpj>"), std::string::npos) << a.Ultimo();
  // With no document the CpfCnpj element is still written, empty.
  a.nfse.Configuracoes().Geral().Emitente.CNPJ.clear();
  a.nfse.ConsultarLoteRps("P");
  EXPECT_NE(a.Ultimo().find("<CpfCnpj></CpfCnpj>"), std::string::npos) << a.Ultimo();

  // Without a namespace in the table none is made up and no message goes
  // without it: refused before sending, naming the value.
  AmbienteProprio semNs("Agili", "1.00");
  // The empty targetNamespace attribute is removed so the schema gives no namespace either.
  testnfse::GravarTexto(semNs.pastaSchemas / "Agili" / "1.00" / "nfse_v_1.00.xsd",
                        platform::ReplaceAll(testnfse::SchemaAberto("", {"ConsultarLoteRpsEnvio"}),
                                             " targetNamespace=\"\"", ""));
  semNs.servico.Responder("/ws", "", RespostaXml("<R/>"));
  semNs.nfse.ConsultarLoteRps("P");
  // The request was never sent to the fake service.
  EXPECT_TRUE(semNs.servico.Requisicoes().empty());
  const auto& r = semNs.nfse.WebService().ConsultaLoteRps;
  ASSERT_EQ(r.Erros.Count(), 1);
  // The description names the missing key and the municipality, so whoever configures it sees what
  // to add.
  EXPECT_EQ(r.Erros.Items(0).Descricao,
            "Erro de Conexão: Não informado \"ProNameSpace\" na tabela de municípios para Jaraguá do Sul/SC (IBGE "
            "4208906): o pedido precisa desse namespace e não foi enviado.");
}

TEST(Agili, Conversoes) {
  AmbienteAgili a;
  const IVORuNFSeProvider& p = *a.nfse.Provider();
  bool ok = true;
  // A code not recognized still returns a value, and ok going false is how the caller knows it was
  // not read.
  EXPECT_EQ(p.StrToExigibilidadeISS(ok, "-8"), TnfseExigibilidadeISS::exiExigivel);
  EXPECT_FALSE(ok);
  EXPECT_EQ(p.StrToExigibilidadeISS(ok, "-7"), TnfseExigibilidadeISS::exiSuspensaProcessoAdministrativo);
  EXPECT_TRUE(ok);
  EXPECT_EQ(p.ExigibilidadeISSToStr(TnfseExigibilidadeISS::exiISSFixo), "-8");
  EXPECT_EQ(p.RegimeEspecialTributacaoToStr(TnfseRegimeEspecialTributacao::retNenhum), "");
  // "-1" reads back as retNenhum with ok true.
  EXPECT_EQ(p.StrToRegimeEspecialTributacao(ok, "-1"), TnfseRegimeEspecialTributacao::retNenhum);
  EXPECT_TRUE(ok);
  EXPECT_EQ(p.RegimeEspecialTributacaoToStr(TnfseRegimeEspecialTributacao::retLucroReal), "");
  EXPECT_EQ(p.RegimeEspecialTributacaoDescricao(TnfseRegimeEspecialTributacao::retMicroempresarioIndividual),
            "5 - Microempresário Individual (MEI)");
  EXPECT_EQ(p.ResponsavelRetencaoToStr(TnfseResponsavelRetencao::rtNenhum), "");
  // An empty text gives rtTomador with ok false.
  EXPECT_EQ(p.StrToResponsavelRetencao(ok, ""), TnfseResponsavelRetencao::rtTomador);
  EXPECT_FALSE(ok);
  EXPECT_EQ(p.TipoRPSToStr(TTipoRPS::trCupom), "-5");
  EXPECT_EQ(p.StrToTipoRPS(ok, "x"), TTipoRPS::trRPS);
  // "S" is not a code of this layout: snNao with ok false, while snSim is written as "1".
  EXPECT_EQ(p.StrToSimNao(ok, "S"), TnfseSimNao::snNao);
  EXPECT_FALSE(ok);
  EXPECT_EQ(p.SimNaoToStr(TnfseSimNao::snSim), "1");
}

// ---- Reader ------------------------------------------------------------------------------------------------

TEST(Agili, LeitorNotaComTodosOsCampos) {
  AmbienteAgili a;
  // Reads a fixture holding every field the reader handles.
  const TNFSe& n = a.Ler(AmbienteProprio::Fixture("agili/nota.xml"));
  EXPECT_EQ(n.tpXML, TtpXML::txmlNFSe);
  EXPECT_EQ(n.Numero, "812");
  EXPECT_EQ(n.CodigoVerificacao, "AG-5521");
  EXPECT_EQ(n.DataEmissao, platform::EncodeDate(2024, 3, 5) + platform::EncodeTime(9, 30, 0, 0));
  // Code -2 marks the note cancelled and keeps its cancellation motive.
  EXPECT_EQ(n.Situacao, -2);
  EXPECT_EQ(n.SituacaoNfse, TStatusNFSe::snCancelado);
  EXPECT_EQ(n.MotivoCancelamento, "Emitida em duplicidade");
  EXPECT_EQ(n.OrgaoGerador.CodigoMunicipio, "5107602");
  EXPECT_EQ(n.OrgaoGerador.Uf, "MT");

  const TDadosPrestador& p = n.Prestador;
  EXPECT_EQ(p.RazaoSocial, "Empresa Teste Ltda");
  EXPECT_EQ(p.NomeFantasia, "Teste");
  EXPECT_EQ(p.Endereco.TipoLogradouro, "Rua");
  EXPECT_EQ(p.Endereco.Endereco, "das Flores");
  EXPECT_EQ(p.Endereco.Numero, "100");
  EXPECT_EQ(p.Endereco.Complemento, "Sala 1");
  EXPECT_EQ(p.Endereco.Bairro, "Centro");
  EXPECT_EQ(p.Endereco.CodigoMunicipio, "4208906");
  EXPECT_EQ(p.Endereco.UF, "SC");
  EXPECT_EQ(p.Endereco.xMunicipio, "Jaraguá do Sul");
  EXPECT_EQ(p.Endereco.CodigoPais, 1058);
  EXPECT_EQ(p.Endereco.xPais, "Brasil");
  EXPECT_EQ(p.Endereco.CEP, "89251000");
  EXPECT_EQ(p.Contato.Telefone, "4733710000");
  EXPECT_EQ(p.Contato.Email, "contato@teste.com.br");
  EXPECT_EQ(p.IdentificacaoPrestador.CpfCnpj, "11222333000181");
  EXPECT_EQ(p.IdentificacaoPrestador.InscricaoMunicipal, "12345");

  EXPECT_EQ(n.DataEmissaoRps, platform::EncodeDate(2024, 3, 4));
  EXPECT_EQ(n.IdentificacaoRps.Numero, "41");
  EXPECT_EQ(n.IdentificacaoRps.Serie, "U");
  EXPECT_EQ(n.IdentificacaoRps.Tipo, TTipoRPS::trNFConjugada);
  // The ID is the RPS number followed by its series: "41" + "U".
  EXPECT_EQ(n.InfID.ID, "41U");

  const TDadosTomador& t = n.Tomador;
  EXPECT_EQ(t.RazaoSocial, "Tomadora & Filhos");
  EXPECT_EQ(t.IdentificacaoTomador.InscricaoEstadual, "254123456");
  EXPECT_EQ(t.IdentificacaoTomador.InscricaoMunicipal, "998");
  EXPECT_EQ(t.IdentificacaoTomador.CpfCnpj, "33444555000166");
  EXPECT_EQ(t.Endereco.Endereco, "Av. Brasil");
  EXPECT_EQ(t.Endereco.CodigoMunicipio, "4200054");  // five characters: the last three as five digits
  EXPECT_EQ(t.Endereco.xPais, "");  // the taker's country has no description
  EXPECT_EQ(t.Endereco.CodigoPais, 1058);
  EXPECT_EQ(t.Endereco.CEP, "88000000");
  EXPECT_EQ(t.Contato.Email, "fiscal@tomadora.com.br");

  EXPECT_EQ(n.RegimeEspecialTributacao, TnfseRegimeEspecialTributacao::retMicroempresarioEmpresaPP);
  EXPECT_EQ(n.OptanteSimplesNacional, TnfseSimNao::snSim);
  EXPECT_EQ(n.OptanteMEISimei, TnfseSimNao::snNao);
  EXPECT_EQ(n.NfseSubstituida, "700");

  const TDadosServico& s = n.Servico;
  EXPECT_EQ(s.ResponsavelRetencao, TnfseResponsavelRetencao::rtPrestador);
  EXPECT_EQ(s.ExigibilidadeISS, TnfseExigibilidadeISS::exiExportacao);
  ASSERT_EQ(s.ItemServico.Count(), 2);
  auto& itens = const_cast<TDadosServico&>(s).ItemServico;
  // A line break in the text comes out as CRLF.
  EXPECT_EQ(itens.Items(0).Descricao, "Revisão\r\nTroca");
  EXPECT_DOUBLE_EQ(itens.Items(0).Quantidade, 2);
  EXPECT_DOUBLE_EQ(itens.Items(0).ValorUnitario, 150);
  EXPECT_DOUBLE_EQ(itens.Items(0).ValorTotal, 300);
  EXPECT_DOUBLE_EQ(itens.Items(0).DescontoIncondicionado, 5);
  const TDadosProfissionalParceiro& parceiro = itens.Items(0).DadosProfissionalParceiro;
  EXPECT_EQ(parceiro.IdentificacaoParceiro.CpfCnpj, "00123456789012");
  EXPECT_EQ(parceiro.IdentificacaoParceiro.InscricaoMunicipal, "55");
  EXPECT_EQ(parceiro.RazaoSocial, "Parceiro ME");
  EXPECT_DOUBLE_EQ(parceiro.PercentualProfissionalParceiro, 10);
  EXPECT_DOUBLE_EQ(itens.Items(1).ValorTotal, 700);
  // The service takes the codes of the last item.
  EXPECT_EQ(s.CodigoCnae, "4330404");
  EXPECT_EQ(s.ItemListaServico, "14.01");
  EXPECT_FALSE(s.xItemListaServico.empty());
  EXPECT_EQ(s.CodigoTributacaoMunicipio, "4520001");
  EXPECT_EQ(s.NumeroProcesso, "PROC-1");
  EXPECT_EQ(s.CodigoMunicipio, "4208906");
  EXPECT_EQ(s.CodigoPais, 1058);
  EXPECT_EQ(s.MunicipioIncidencia, 4208906);

  const TValores& v = s.Valores;
  EXPECT_DOUBLE_EQ(v.ValorServicos, 1000);
  EXPECT_DOUBLE_EQ(v.DescontoIncondicionado, 5);
  EXPECT_DOUBLE_EQ(v.ValorPis, 6.5);
  EXPECT_DOUBLE_EQ(v.ValorCofins, 30);
  EXPECT_DOUBLE_EQ(v.ValorInss, 11);
  EXPECT_DOUBLE_EQ(v.ValorIr, 15);
  EXPECT_DOUBLE_EQ(v.ValorCsll, 10);
  EXPECT_DOUBLE_EQ(v.valorOutrasRetencoes, 2);
  // 995 is the service value less the unconditional discount: 1000 - 5.
  EXPECT_DOUBLE_EQ(v.BaseCalculo, 995);
  EXPECT_DOUBLE_EQ(v.Aliquota, 2.5);
  EXPECT_DOUBLE_EQ(v.ValorIss, 24.88);
  // 72.5 equals the sum of the five federal amounts above: 6.5 + 30 + 11 + 15 + 10.
  EXPECT_DOUBLE_EQ(v.RetencoesFederais, 72.5);
  EXPECT_DOUBLE_EQ(v.ValorIssRetido, 24.88);
  EXPECT_EQ(v.IssRetido, TnfseSituacaoTributaria::stRetencao);
  EXPECT_DOUBLE_EQ(v.ValorLiquidoNfse, 905.62);
  EXPECT_DOUBLE_EQ(v.ValorTotalNotaFiscal, 995);
  EXPECT_EQ(n.OutrasInformacoes, "Linha um\r\nLinha dois");
}

TEST(Agili, LeitorVariantes) {
  AmbienteAgili a;
  // A service entry with only the item code under ItemLei116.
  auto servico = [](const std::string& item) {
    return "<DadosServico><ItemLei116>" + item + "</ItemLei116></DadosServico>";
  };
  // An RPS: its declaration; an item code without digits is group 00 item
  // 01; a missing "ISSQNRetido" is not retained.
  TNFSe n = a.Ler("<Rps><DeclaracaoPrestacaoServico><ListaServico>" + servico("x") +
                  "</ListaServico><ValorISSQNCalculado>9.00</ValorISSQNCalculado></DeclaracaoPrestacaoServico></Rps>");
  EXPECT_EQ(n.tpXML, TtpXML::txmlRPS);
  EXPECT_EQ(n.Servico.ItemListaServico, "00.01");
  // ValorISSQNCalculado alone does not make the tax retained: retained value stays 0.
  EXPECT_EQ(n.Servico.Valores.IssRetido, TnfseSituacaoTributaria::stNormal);
  EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorIssRetido, 0);
  // Two services, the first with an empty code: the last one's "1401" becomes "14.01".
  n = a.Ler("<Rps><InfDeclaracaoPrestacaoServico><ListaServico>" + servico("") + servico("1401") +
            "</ListaServico><DadosTomador><Endereco><Municipio><CodigoMunicipioIBGE/></Municipio></Endereco>"
            "</DadosTomador></InfDeclaracaoPrestacaoServico></Rps>");
  EXPECT_EQ(n.Servico.ItemListaServico, "14.01");
  // An empty IBGE code comes out as five zeros.
  EXPECT_EQ(n.Tomador.Endereco.CodigoMunicipio, "00000");
  // The situation codes: -8 normal, any other only the code.
  n = a.Ler("<Nfse><SituacaoNfse><Codigo>-8</Codigo></SituacaoNfse></Nfse>");
  EXPECT_EQ(n.SituacaoNfse, TStatusNFSe::snNormal);
  // For code -5 the motive is not kept, although present.
  n = a.Ler("<Nfse><SituacaoNfse><Codigo>-5</Codigo><MotivoCancelamento>m</MotivoCancelamento></SituacaoNfse></Nfse>");
  EXPECT_EQ(n.Situacao, -5);
  EXPECT_EQ(n.MotivoCancelamento, "");
  // A "<" typed in a text stays text (the entities are decoded once).
  n = a.Ler("<Nfse><DeclaracaoPrestacaoServico><Observacao>a &lt;b&gt; &amp; c</Observacao></DeclaracaoPrestacaoServico>"
            "</Nfse>");
  EXPECT_EQ(n.OutrasInformacoes, "a <b> & c");
  // "Nfse" anywhere in the text makes an NFS-e of it.
  n = a.Ler("<Rps><DeclaracaoPrestacaoServico><NfseSubstituida>1</NfseSubstituida></DeclaracaoPrestacaoServico></Rps>");
  EXPECT_EQ(n.tpXML, TtpXML::txmlNFSe);
}

}  // namespace proprios_Agili_test
}  // namespace
}  // namespace nfse
