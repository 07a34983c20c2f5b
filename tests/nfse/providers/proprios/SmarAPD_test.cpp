// SmarAPD's own layout (1.00) through the component against the fake service:
// the program's consults refused before anything is sent, the batch, the
// batch consult (several notes escaped in one answer), the cancellation and
// the link consult once each, the user's password hash, the service's
// messages, and the reader over a note with every field of its table.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "nfse/providers/proprios/SmarAPD.h"
#include "nfse/support/HarnessDialeto.h"
#include "platform/DateTime.h"
#include "platform/Text.h"
#include "support/Fixtures.h"
#include "support/SchemasXml.h"

namespace nfse {
namespace {
namespace proprios_SmarAPD_test {

using testnfse::Escapado;

// Copies the namespace into a std::string so the expected envelopes below can be built with plain
// concatenation.
const std::string kNs(kNameSpaceSmarAPD);

// The case shared by every test here: the fixture folder, the provider, the layout version and the
// class expected for it. LoteNoSchemaPublicado copies it to add an extra section.
const testnfse::TCasoDialeto kSmarAPD{
    .Pasta = "smarapd100",
    .Provedor = "SmarAPD",
    .Versao = "1.00",
    .Classe = "TVORuNFSeProviderSmarAPD",
};

// The answer of an operation: the "return" of its response element, with
// the content as given (escaped by the caller when the service escapes it).
fakes::Reply Retorno(const std::string& conteudo) {
  // The content is placed between the tags as given, so a document the service escapes must go
  // through Escapado first.
  return fakes::FakeNFSe::Soap11("<ns2:resposta xmlns:ns2=\"" + kNs + "\"><return>" + conteudo +
                                 "</return></ns2:resposta>");
}

// The request element of a body, the signature as "<Signature/>".
std::string Corpo(const std::string& envelope) {
  // Cuts the envelope from the first "<sil:" to the '>' that closes the last "</sil:". If either
  // marker is absent, the whole envelope comes back, so a failing expectation prints what was
  // actually sent.
  const auto i = envelope.find("<sil:");
  const auto f = envelope.rfind("</sil:");
  if (i == std::string::npos || f == std::string::npos) return envelope;
  const std::string c = envelope.substr(i, envelope.find('>', f) + 1 - i);
  // The signature is looked for only in its escaped form, because the signed document travels
  // escaped inside an element. Only the first pair found is collapsed.
  const auto a = c.find("&lt;Signature"), b = c.find("&lt;/Signature&gt;");
  if (a == std::string::npos || b == std::string::npos) return c;
  // Adding 18 skips the whole "&lt;/Signature&gt;" closing tag (4 + 10 + 4 characters).
  // Expectations then compare everything except the signature's values.
  return c.substr(0, a) + "&lt;Signature/&gt;" + c.substr(b + 18);
}

// The user block that precedes the payload of the batch, batch-consult and cancellation requests.
// The link consult carries no such block. The hash is the one HashDaSenha pins for the fixture's
// password "segredo".
const std::string kUsuario = "<cpfUsuario>12345678909</cpfUsuario><hashSenha>tAVAfZmco6AjuIeUEum9Rog2fIE=</hashSenha>";

// Sets the credentials that kUsuario expects. It turns off the consult after sending and after
// cancelling, so each operation produces exactly the one request the tests count.
struct ProprioSmarAPD : ::testing::Test {
  ProprioSmarAPD() {
    auto& e = a.nfse.Configuracoes().Geral().Emitente;
    e.WSUser = "12345678909";
    e.WSSenha = "segredo";
    a.nfse.Configuracoes().Geral().ConsultaLoteAposEnvio = false;
    a.nfse.Configuracoes().Geral().ConsultaAposCancelar = false;
  }
  // Initialised before the constructor body runs, so the configuration changes made there apply to
  // this environment.
  testnfse::AmbienteDialeto a{kSmarAPD};
};

TEST(DialetoSmarAPD, ConsultasDoProgramaRecusadas) {
  using enum testnfse::TConsultaPrograma;
  // Each of these four consults must be refused by the component without any request reaching the
  // fake service.
  testnfse::TestarConsultasRecusadas(kSmarAPD, {Periodo, PrestadoPorNumero, ServicoTomado, TomadoPorTomador});
}

TEST(DialetoSmarAPD, ClassePorVersao) {
  // Only 1.00 selects this file's layout; 2.03 and 2.04 resolve to their own classes.
  testnfse::TestarClassesPorVersao(kSmarAPD, {{"1.00", "TVORuNFSeProviderSmarAPD"},
                                              {"2.03", "TVORuNFSeProviderSmarAPD203"},
                                              {"2.04", "TVORuNFSeProviderSmarAPD204"}});
}

// SHA-1 of the password in capitals (a to z only), in Windows-1252, in Base64.
TEST(DialetoSmarAPD, HashDaSenha) {
  EXPECT_EQ(HashSenhaSmarAPD("segredo"), "tAVAfZmco6AjuIeUEum9Rog2fIE=");
  // Because the password is upper-cased before hashing, different capitalisations of the same
  // password give the same hash.
  EXPECT_EQ(HashSenhaSmarAPD("SEGREDO"), HashSenhaSmarAPD("segredo"));
  // A password with non-ASCII letters pins the result of the encoding step, since the upper-casing
  // leaves those letters as they are.
  EXPECT_EQ(HashSenhaSmarAPD("seção"), "wruyBJpZTOBtKaW5ZhXnhVwXNNg=");
}

// The batch: "tbnfd" with each RPS's "nfd", signed, escaped in "nfd"; the
// receipt of the escaped answer is the protocol.
TEST_F(ProprioSmarAPD, EnvioDoLote) {
  // A single RPS, numbered 15, whose "nfd" must appear inside "tbnfd".
  a.nfse.NotasFiscais().New().NFSe().IdentificacaoRps.Numero = "15";
  // The fake service answers on "/ws" with an empty SOAP action. The receipt is escaped, as the
  // service returns it.
  a.servico.Responder("/ws", "",
                      Retorno(Escapado("<nfd><recibo><codrecibo>R-77</codrecibo><datahora>05/03/2024</datahora>"
                                       "</recibo></nfd>")));
  // Sends batch "5".
  a.nfse.Emitir("5");
  const auto reqs = a.servico.Requisicoes();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].acao, "");
  const std::string c = Corpo(reqs[0].body);
  // rfind with a start position of 0 can only match at the beginning, so this is a starts-with
  // check on the request element.
  EXPECT_EQ(c.rfind("<sil:nfdEntrada xmlns:sil=\"" + kNs + "\">" + kUsuario + "<nfd>&lt;tbnfd&gt;&lt;nfd&gt;", 0), 0u)
      << c;
  // The collapsed signature must sit after the last "nfd" and inside "tbnfd", before the closing
  // tags of the request.
  EXPECT_NE(c.find("&lt;/nfd&gt;&lt;Signature/&gt;&lt;/tbnfd&gt;</nfd></sil:nfdEntrada>"), std::string::npos) << c;
  const auto& r = a.nfse.WebService().Emite;
  EXPECT_TRUE(r.Sucesso) << (r.Erros.Count() ? r.Erros.Items(0).Descricao : "");
  // The protocol is taken from "codrecibo".
  EXPECT_EQ(r.Protocolo, "R-77");
  // "05/03/2024" is read day first, giving March 5th.
  EXPECT_EQ(platform::FormatDateTime("yyyy-mm-dd", r.Data), "2024-03-05");
}

// The batch against the layout's published WSEntradaNfd.xsd: the RPS's
// elements in the schema's order and forms (the document's number first,
// amounts with a comma, the city's code of the municipality table's
// "CodigoCidade"). The two departures are the layout's own: the signature
// it places in "tbnfd" and the retained tax written as its RPS reading
// reads it ("True"/"False"), where the schema allows one character.
TEST(DialetoSmarAPD, LoteNoSchemaPublicado) {
  testnfse::TCasoDialeto caso = kSmarAPD;
  // The extra section supplies the city code, which must come out as
  // "<codigocidade>12</codigocidade>".
  caso.SecaoExtra = "Params=CodigoCidade:12\n";
  testnfse::AmbienteDialeto a(caso);
  TNFSe& n = a.nfse.NotasFiscais().New().NFSe();
  n.IdentificacaoRps.Numero = "15";
  n.IdentificacaoRps.Serie = "1";
  n.DataEmissao = n.DataEmissaoRps = platform::EncodeDate(2024, 3, 5);
  n.Prestador.IdentificacaoPrestador.InscricaoMunicipal = "12345";
  // The ampersand here and the angle brackets in the item's description test that text is escaped
  // and still valid for the schema.
  n.Tomador.RazaoSocial = "Tomadora & Cia";
  n.Tomador.IdentificacaoTomador.CpfCnpj = "33444555000166";
  n.Tomador.Endereco.Endereco = "Av B";
  n.Tomador.Endereco.xMunicipio = "Vitória";
  n.Tomador.Endereco.UF = "ES";
  n.Servico.Valores.ValorPis = 1.5;
  TItemServicoCollectionItem& item = n.Servico.ItemServico.New();
  item.Descricao = "Obra <civil>";
  item.CodServ = "0701";
  item.Quantidade = 2;
  // Written with a comma as the decimal separator: 50.25 becomes "50,25".
  item.ValorUnitario = 50.25;
  item.Aliquota = 2;
  // No reply is registered; the test reads the generated document from the Gerar response.
  a.nfse.GerarLote("5");
  const auto& r = a.nfse.WebService().Gerar;
  ASSERT_TRUE(r.Sucesso) << (r.Erros.Count() ? r.Erros.Items(0).Descricao : "");
  // The document number must be the first element of "nfd", followed by the series.
  EXPECT_NE(r.ArquivoEnvio.find("<tbnfd><nfd><numeronfd>15</numeronfd><codseriedocumento>1</codseriedocumento>"),
            std::string::npos)
      << r.ArquivoEnvio;
  EXPECT_NE(r.ArquivoEnvio.find("<codigocidade>12</codigocidade>"), std::string::npos);
  EXPECT_NE(r.ArquivoEnvio.find("<valorunitario>50,25</valorunitario>"), std::string::npos);
  // Validates the generated document against the fixture's copy of the schema. Erros returns one
  // message per line, or nothing when the document is valid.
  const std::string erros =
      testsupport::SchemaXsd::De(testsupport::Fixture("nfse/schemas-provedores/SMARAPD/WSEntradaNfd.xsd"))
          .Erros(r.ArquivoEnvio);
  std::istringstream linhas(erros);
  // Any schema error other than the two accepted departures fails the test and prints the
  // offending line.
  for (std::string linha; std::getline(linhas, linha);)
    EXPECT_TRUE(linha.find("'impostoretido'") != std::string::npos || linha.find("}Signature'") != std::string::npos)
        << linha;
  // The retained-tax departure must actually be present, so this difference from the schema is
  // asserted rather than merely tolerated.
  EXPECT_NE(erros.find("'impostoretido'"), std::string::npos) << erros;
}

// The batch consult: the receipt escaped in "recibo"; an answer with two
// notes escaped one after the other reads both.
TEST_F(ProprioSmarAPD, ConsultaDoLoteComDuasNotas) {
  const std::string nota = testsupport::ReadFileBytes(testsupport::Fixture("nfse/smarapd100/nota.xml"));
  // The second note is the fixture with its note number changed from 501 to 502 and its RPS number
  // from 15 to 16. This lets the two notes be told apart after reading.
  const std::string segunda = platform::ReplaceAll(
      platform::ReplaceAll(nota, "<NumeroNota>501</NumeroNota>", "<NumeroNota>502</NumeroNota>"),
      "<NumeroRps>15</NumeroRps>", "<NumeroRps>16</NumeroRps>");
  // Both notes are concatenated and escaped together, as a single "return" text.
  a.servico.Responder("/ws", "", Retorno(Escapado(nota + segunda)));
  a.nfse.ConsultarLoteRps("R-77");
  const auto reqs = a.servico.Requisicoes();
  ASSERT_EQ(reqs.size(), 1u);
  // The receipt is wrapped in its own escaped "recibo" document inside the "recibo" element, after
  // the user block and the municipal registration.
  EXPECT_EQ(Corpo(reqs[0].body), "<sil:nfdSaida xmlns:sil=\"" + kNs + "\">" + kUsuario +
                                     "<inscricaoMunicipal>12345</inscricaoMunicipal><recibo>&lt;recibo&gt;&lt;"
                                     "codrecibo&gt;R-77&lt;/codrecibo&gt;&lt;/recibo&gt;</recibo></sil:nfdSaida>");
  const auto& r = a.nfse.WebService().ConsultaLoteRps;
  EXPECT_TRUE(r.Sucesso) << (r.Erros.Count() ? r.Erros.Items(0).Descricao : "");
  // Both notes are read, in the order they appear in the answer.
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 2);
  EXPECT_EQ(a.nfse.NotasFiscais().Items(0).NFSe().Numero, "501");
  EXPECT_EQ(a.nfse.NotasFiscais().Items(1).NFSe().Numero, "502");
  EXPECT_EQ(a.nfse.NotasFiscais().Items(1).NFSe().IdentificacaoRps.Numero, "16");
  // Line breaks in the note's remarks are read back as "\r\n".
  EXPECT_EQ(a.nfse.NotasFiscais().Items(0).NFSe().OutrasInformacoes, "linha 1\r\nlinha 2");
  // NumeroNota holds the number of the last note read, 502.
  EXPECT_EQ(r.NumeroNota, "502");
}

// The cancellation (signed, so without accents, escaped in "nfd") and the
// link consult (the message as it is, no user) once each.
TEST_F(ProprioSmarAPD, CancelamentoELink) {
  // An empty "return" is enough for the cancellation to be sent and checked.
  a.servico.Responder("/ws", "", Retorno(""));
  TInfCancelamento c;
  c.NumeroNFSe = "501";
  // Expected below as "Erro &amp;amp; omissao". The accent is dropped, and the ampersand is
  // escaped twice: once inside the signed document and again when that document is escaped into
  // "nfd".
  c.MotCancelamento = "Erro & omissão";
  a.nfse.CancelarNFSe(c);
  auto reqs = a.servico.Requisicoes();
  ASSERT_EQ(reqs.size(), 1u);
  // The cancellation date is the current day in dd/mm/yyyy, so the expectation is computed at run
  // time.
  const std::string hoje = platform::FormatDateTime("dd/mm/yyyy", platform::Now());
  EXPECT_EQ(Corpo(reqs[0].body),
            "<sil:nfdEntradaCancelar xmlns:sil=\"" + kNs + "\">" + kUsuario +
                "<nfd>&lt;nfd&gt;&lt;inscricaomunicipalemissor&gt;12345&lt;/inscricaomunicipalemissor&gt;&lt;"
                "numeronf&gt;501&lt;/numeronf&gt;&lt;motivocancelamento&gt;Erro &amp;amp; omissao&lt;/"
                "motivocancelamento&gt;&lt;datacancelamento&gt;" +
                hoje + "&lt;/datacancelamento&gt;&lt;Signature/&gt;&lt;/nfd&gt;</nfd></sil:nfdEntradaCancelar>");

  // The link inside the escaped answer carries "&amp;", which must be read back as a plain "&".
  a.servico.Responder("/ws", "",
                      Retorno(Escapado("<util><urlAutenticidade>https://nfse.teste/a?n=1&amp;chave=ABCDEF123456XY"
                                       "</urlAutenticidade></util>")));
  TInfConsultaLinkNFSe l;
  l.NumeroNFSe = "501";
  l.SerieNFSe = "A";
  a.nfse.ConsultarLinkNFSe(l);
  reqs = a.servico.Requisicoes();
  ASSERT_EQ(reqs.size(), 2u);
  // Unlike the other operations, no user block is sent. The municipality code comes from the
  // environment, followed by the note's number, series and municipal registration.
  EXPECT_EQ(Corpo(reqs[1].body), "<sil:urlNfd xmlns:sil=\"" + kNs +
                                     "\"><codigoMunicipio>9999101</codigoMunicipio><numeroNfd>501</numeroNfd>"
                                     "<serieNfd>A</serieNfd><inscricaoMunicipal>12345</inscricaoMunicipal></sil:urlNfd>");
  const auto& r = a.nfse.WebService().ConsultaLinkNFSe;
  EXPECT_EQ(r.Link, "https://nfse.teste/a?n=1&chave=ABCDEF123456XY");
  // The expected protocol is the first twelve characters of the link's key: "ABCDEF123456" out of
  // "ABCDEF123456XY".
  EXPECT_EQ(r.Protocolo, "ABCDEF123456");
}

// The service's messages: "Codigo"/"Descricao" pairs, and a text with
// "Erro:" as a description; a bad tag named in a message stays readable.
TEST_F(ProprioSmarAPD, MensagensDoServico) {
  // Two "return" elements: one with a Codigo/Descricao pair and one plain text whose escaped tag
  // must stay readable.
  a.servico.Responder(
      "/ws", "",
      fakes::FakeNFSe::Soap11("<ns2:r xmlns:ns2=\"" + kNs + "\"><return><Codigo>E5</Codigo><Descricao>Recibo inexistente"
                              "</Descricao></return><return>Erro: tag &lt;xyz&gt; inválida</return></ns2:r>"));
  a.nfse.ConsultarLoteRps("R-77");
  const auto& r = a.nfse.WebService().ConsultaLoteRps;
  // At least two messages are required; further ones are allowed.
  ASSERT_GE(r.Erros.Count(), 2);
  EXPECT_EQ(r.Erros.Items(0).Codigo + "|" + r.Erros.Items(0).Descricao, "E5|Recibo inexistente");
  // The plain-text message has an empty code. The escaped "<xyz>" comes out as "[xyz]", keeping
  // the tag name readable.
  EXPECT_EQ(r.Erros.Items(1).Codigo + "|" + r.Erros.Items(1).Descricao, "|Erro: tag [xyz] inválida");
  // Messages like these make the operation fail.
  EXPECT_FALSE(r.Sucesso);
}

TEST(DialetoSmarAPD, RespostasInvalidas) {
  // The harness feeds malformed answers to the batch consult; the second lambda picks the response
  // it inspects.
  testnfse::TestarRespostasInvalidas(
      kSmarAPD, {[](TVORuNFSe& n) { n.ConsultarLoteRps("R-1"); },
                 [](TVORuNFSe& n) -> const TNFSeWebserviceResponse& { return n.WebService().ConsultaLoteRps; }});
}

// The reader over a note with every field of its table.
TEST(LeitorSmarAPD, NotaCampoACampo) {
  testnfse::AmbienteDialeto a(kSmarAPD);
  // The note is loaded from the fixture directly into the component, with no service involved.
  a.nfse.NotasFiscais().LoadFromString(testsupport::ReadFileBytes(testsupport::Fixture("nfse/smarapd100/nota.xml")),
                                       false);
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 1);
  const TNFSe& n = a.nfse.NotasFiscais().Items(0).NFSe();
  const auto& v = n.Servico.Valores;
  const auto& p = n.Prestador;
  const auto& t = n.Tomador;
  // num gives two decimals with a dot, and data gives just the date, so every field can be
  // compared as a string.
  auto num = [](double d) { return testnfse::Dinheiro(d); };
  auto data = [](platform::TDateTime d) { return platform::FormatDateTime("yyyy-mm-dd", d); };
  ASSERT_EQ(n.Servico.ItemServico.Count(), 2);
  const auto& i0 = n.Servico.ItemServico.Items(0);
  const auto& i1 = n.Servico.ItemServico.Items(1);
  // Each pair is (read value, expected value), and a failure reports the pair's index. The totals
  // agree with one another: 15.00 is the sum of the five federal taxes (1 + 2 + 3 + 4 + 5), and
  // 132.00 is 150.00 less those 15.00 and the retained 3.00.
  const std::vector<std::pair<std::string, std::string>> campos{
      {n.tpXML == TtpXML::txmlNFSe ? "nfse" : "rps", "nfse"},
      {n.Numero + "|" + n.CodigoVerificacao + "|" + n.InfID.ID, "501|ABC123|501"},
      {data(n.DataEmissao) + "|" + data(n.DataEmissaoRps) + "|" + data(n.Competencia) + "|" + data(n.dhRecebimento),
       "2024-03-05|2024-03-05|2024-03-05|2024-03-05"},
      {std::to_string(static_cast<int>(n.NaturezaOperacao)), std::to_string(static_cast<int>(TnfseNaturezaOperacao::no1))},
      {n.OutrasInformacoes, "linha 1\r\nlinha 2"},
      {n.SituacaoNfse == TStatusNFSe::snCancelado ? "cancelada" : "normal", "cancelada"},
      {data(n.NfseCancelamento.DataHora), "2024-03-05"},
      {n.IdentificacaoRps.Numero, "15"},
      {p.RazaoSocial, "Prestadora Ltda"},
      {p.Endereco.Endereco + "|" + p.Endereco.Numero + "|" + p.Endereco.Bairro + "|" + p.Endereco.xMunicipio + "|" +
           p.Endereco.UF,
       "Rua das Flores|100|Centro|Serra|ES"},
      {p.Contato.Telefone, "2733330000"},
      {p.IdentificacaoPrestador.InscricaoMunicipal + "|" + p.IdentificacaoPrestador.CpfCnpj, "12345|11222333000181"},
      {t.RazaoSocial + "|" + t.IdentificacaoTomador.InscricaoMunicipal + "|" + t.IdentificacaoTomador.CpfCnpj,
       "Tomadora SA|7788|33444555000166"},
      {t.Endereco.Endereco + "|" + t.Endereco.Numero + "|" + t.Endereco.Bairro + "|" + t.Endereco.CodigoMunicipio +
           "|" + t.Endereco.xMunicipio + "|" + t.Endereco.UF + "|" + t.Endereco.CEP,
       "Av B|20|Praia|0|Vitória|ES|29100000"},
      {t.Contato.Email + "|" + t.Contato.Telefone, "t@teste.br|2722220000"},
      {n.Servico.CodigoCnae + "|" + n.Servico.CodigoTributacaoMunicipio, "0701|0701"},
      {v.IssRetido == TnfseSituacaoTributaria::stRetencao ? "retido" : "normal", "retido"},
      {num(v.ValorIssRetido), "3.00"},
      {num(v.ValorPis) + "|" + num(v.ValorCofins) + "|" + num(v.ValorInss) + "|" + num(v.ValorIr) + "|" +
           num(v.ValorCsll),
       "1.00|2.00|3.00|4.00|5.00"},
      {num(i0.Quantidade) + "|" + i0.ItemListaServico + "|" + i0.Descricao + "|" + num(i0.ValorUnitario) + "|" +
           num(i0.ValorTotal) + "|" + num(i0.Aliquota),
       "1.00|0701|Obra\r\ncivil|100.00|100.00|2.00"},
      {i1.ItemListaServico + "|" + num(i1.ValorTotal), "1401|50.00"},
      {n.Servico.Discriminacao, "Obra\r\ncivil\r\nRevisão"},
      {num(v.ValorServicos) + "|" + num(v.Aliquota) + "|" + num(v.ValorIss), "150.00|2.00|3.00"},
      {num(v.RetencoesFederais) + "|" + num(v.ValorLiquidoNfse) + "|" + num(v.BaseCalculo) + "|" +
           num(v.ValorTotalNotaFiscal),
       "15.00|132.00|132.00|150.00"},
  };
  // Checks every pair instead of stopping at the first mismatch, so one run lists every wrong
  // field.
  for (std::size_t i = 0; i < campos.size(); ++i) EXPECT_EQ(campos[i].first, campos[i].second) << "campo " << i;
}

}  // namespace proprios_SmarAPD_test
}  // namespace
}  // namespace nfse

namespace nfse {
namespace {
namespace proprios_SmarAPD_test {

// The reader over an RPS with every field of its table.
TEST(LeitorSmarAPD, RpsCampoACampo) {
  testnfse::AmbienteDialeto a(kSmarAPD);
  // The RPS fixture is loaded the same way as the note and must yield a single document.
  a.nfse.NotasFiscais().LoadFromString(testsupport::ReadFileBytes(testsupport::Fixture("nfse/smarapd100/rps.xml")),
                                       false);
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 1);
  const TNFSe& n = a.nfse.NotasFiscais().Items(0).NFSe();
  const auto& v = n.Servico.Valores;
  const auto& t = n.Tomador;
  auto num = [](double d) { return testnfse::Dinheiro(d); };
  auto data = [](platform::TDateTime d) { return platform::FormatDateTime("yyyy-mm-dd", d); };
  ASSERT_EQ(n.Servico.ItemServico.Count(), 1);
  // The RPS carries one payment installment, whose number, due date and amount are checked below.
  ASSERT_EQ(n.CondicaoPagamento.Parcelas.Count(), 1);
  const auto& i0 = n.Servico.ItemServico.Items(0);
  const auto& f0 = n.CondicaoPagamento.Parcelas.Items(0);
  // Reading must mark the document as an RPS. Its RPS date, competence and issue date are three
  // different days, so none of them can be mistaken for another.
  const std::vector<std::pair<std::string, std::string>> campos{
      {n.tpXML == TtpXML::txmlRPS ? "rps" : "nfse", "rps"},
      {n.IdentificacaoRps.Serie + "|" + n.IdentificacaoRps.Numero, "7|15"},
      {data(n.DataEmissaoRps) + "|" + data(n.Competencia) + "|" + data(n.DataEmissao),
       "2024-03-05|2024-03-01|2024-03-06"},
      {std::to_string(static_cast<int>(n.NaturezaOperacao)),
       std::to_string(static_cast<int>(TnfseNaturezaOperacao::no50))},
      {n.Prestador.IdentificacaoPrestador.InscricaoMunicipal, "12345"},
      {t.RazaoSocial + "|" + t.NomeFantasia + "|" + t.IdentificacaoTomador.CpfCnpj + "|" +
           t.IdentificacaoTomador.InscricaoEstadual + "|" + t.IdentificacaoTomador.InscricaoMunicipal,
       "Tomadora SA|Tomadora|33444555000166|IE2|7788"},
      {t.Endereco.CodigoMunicipio + "|" + t.Endereco.Endereco + "|" + t.Endereco.Numero + "|" + t.Endereco.xMunicipio +
           "|" + t.Endereco.UF + "|" + t.Endereco.xPais + "|" + t.Endereco.CEP + "|" + t.Endereco.Bairro,
       "9999999|Av B|20|Vitória|ES|Brasil|29100000|Praia"},
      {t.Contato.Telefone + "|" + t.Contato.Email, "2722220000|t@teste.br"},
      {n.OutrasInformacoes, "obs\r\nfinal"},
      {f0.Parcela + "|" + data(f0.DataVencimento) + "|" + num(f0.Valor), "1|2024-04-10|150.00"},
      {num(i0.Quantidade) + "|" + i0.Descricao + "|" + i0.CodServ + "|" + num(i0.ValorUnitario) + "|" +
           num(i0.Aliquota) + "|" + num(i0.ValorTotal),
       "2.00|Obra\r\ncivil|0701|50.00|2.00|100.00"},
      {v.IssRetido == TnfseSituacaoTributaria::stRetencao ? "retido" : "normal", "retido"},
      {n.Transportadora.xNomeTrans + "|" + n.Transportadora.xCpfCnpjTrans + "|" + n.Transportadora.xEndTrans,
       "Transp|55666777000188|Rua T"},
      {num(v.ValorPis) + "|" + num(v.ValorCofins) + "|" + num(v.ValorCsll) + "|" + num(v.ValorIr) + "|" +
           num(v.ValorInss),
       "1.00|2.00|3.00|4.00|5.00"},
      {v.JustificativaDeducao + "|" + num(v.ValorDeducoes), "Materiais|10.00"},
  };
  // The same index-tagged comparison as for the note.
  for (std::size_t i = 0; i < campos.size(); ++i) EXPECT_EQ(campos[i].first, campos[i].second) << "campo " << i;
}

}  // namespace proprios_SmarAPD_test
}  // namespace
}  // namespace nfse
