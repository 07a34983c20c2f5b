// RLZ's own layout through the component against the fake service (SOAP RPC,
// the message escaped in "params"): the program's consults refused before
// anything is sent, the unitary issue and the month list once each, the
// service's "nota" messages, and the reader over a note with every field of
// its table.
#include <gtest/gtest.h>

#include <functional>

#include "nfse/support/HarnessDialeto.h"
#include "platform/Text.h"

namespace nfse {
namespace {
namespace proprios_RLZ_test {

using testnfse::Desescapado;
using testnfse::Escapado;

// Namespace used both in the fake reply's tags and in the SOAPAction, which must read as this
// value, then "#", then the operation. Unica checks both.
const std::string kNs = "urn:server.issqn";

// Acao is left unset here. RespostasInvalidas sets it on its own copy, because its harness needs
// the action the replies are keyed by.
const testnfse::TCasoDialeto kRLZ{
    .Pasta = "rlz",
    .Provedor = "RLZ",
    .Versao = "1.00",
    .Classe = "TVORuNFSeProviderRLZ",
};

// Builds the service's SOAP 1.1 RPC reply. The message goes as escaped text inside <return> of
// <ns1:operacaoResponse>, so the component must unescape it before reading the XML. For example,
// "<nota>" travels as "&lt;nota&gt;".
fakes::Reply Resposta(const std::string& operacao, const std::string& retorno) {
  return fakes::FakeNFSe::Soap11("<ns1:" + operacao + "Response xmlns:ns1=\"" + kNs + "\"><return>" +
                                 Escapado(retorno) + "</return></ns1:" + operacao + "Response>");
}

// Recovers the message the component put in <params> and unescapes it, so assertions compare plain
// XML. The offset 8 is the length of "<params>". If either tag is absent, the whole envelope comes
// back as it is, so a failing comparison prints what was actually sent.
std::string Mensagem(const std::string& envelope) {
  const auto i = envelope.find("<params>");
  const auto f = envelope.find("</params>");
  if (i == std::string::npos || f == std::string::npos) return envelope;
  const std::string m = envelope.substr(i + 8, f - i - 8);
  return Desescapado(m);
}

// Expects exactly one recorded request. Its action must be kNs#operacao, and its body must hold
// <urn:operacao><params> followed by an escaped "<", with the urn prefix bound to kNs. That proves
// the message went escaped in RPC style.
const fakes::RequisicaoNFSe Unica(testnfse::AmbienteDialeto& a, const std::string& operacao) {
  auto reqs = a.servico.Requisicoes();
  EXPECT_EQ(reqs.size(), 1u);
  // With no request, an empty request is returned rather than indexing the empty vector. The
  // caller's comparison then fails on an empty body instead of crashing.
  if (reqs.empty()) return {};
  EXPECT_EQ(reqs[0].acao, kNs + "#" + operacao);
  EXPECT_NE(reqs[0].body.find("<urn:" + operacao + "><params>&lt;"), std::string::npos) << reqs[0].body;
  EXPECT_NE(reqs[0].body.find("xmlns:urn=\"" + kNs + "\""), std::string::npos) << reqs[0].body;
  return reqs[0];
}

TEST(DialetoRLZ, ConsultasDoProgramaRecusadas) {
  using enum testnfse::TConsultaPrograma;
  // These four consults of the program must be refused with no request reaching the fake service.
  testnfse::TestarConsultasRecusadas(kRLZ, {Periodo, PrestadoPorNumero, ServicoTomado, TomadoPorTomador});
}

// The month list: year, month without a leading zero, the company and its
// access key; every note of the answer read, a "nota" whose code is not "1"
// an error.
TEST(DialetoRLZ, ListaDoMes) {
  testnfse::AmbienteDialeto a(kRLZ);
  // The access key travels in <chave>. The CNPJ and municipal registration expected below come
  // from the harness's issuer settings.
  a.nfse.Configuracoes().Geral().Emitente.WSChaveAcesso = "CH-9";
  // The fixture holds note 501. The second copy is renumbered 502, so the answer has two distinct
  // notes, and the order they are read in can be checked by number.
  const std::string nota = testsupport::ReadFileBytes(testsupport::Fixture("nfse/rlz/nota.xml"));
  a.servico.Responder("/ws", kNs + "#listarNotasXML",
                      Resposta("listarNotasXML",
                               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><notas>" + nota +
                                   platform::ReplaceAll(nota, "<numero>501</numero>", "<numero>502</numero>") +
                                   "</notas>"));
  TInfConsultaNFSe c;
  // Only the month of DataInicial is used. 2024-07-10 becomes <ano>2024</ano><mes>7</mes>, without
  // a leading zero, and the day is dropped.
  c.tpConsulta = TtpConsulta::tcPorNumero;
  c.DataInicial = platform::EncodeDate(2024, 7, 10);
  a.nfse.ConsultarNFSeGenerico(c);
  EXPECT_EQ(Mensagem(Unica(a, "listarNotasXML").body),
            "<notas><ano>2024</ano><mes>7</mes><cpfcnpj>11222333000181</cpfcnpj><inscricao>12345</inscricao>"
            "<chave>CH-9</chave></notas>");
  const auto& r = a.nfse.WebService().ConsultaNFSe;
  EXPECT_TRUE(r.Sucesso) << (r.Erros.Count() ? r.Erros.Items(0).Descricao : "");
  // Both notes of the answer are read in order, so the second one is the renumbered copy.
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 2);
  EXPECT_EQ(a.nfse.NotasFiscais().Items(1).NFSe().Numero, "502");

  // The same operation now answers with a single "nota" whose code is 2. Its code and message must
  // become one error row, replacing the rows of the earlier successful call.
  a.servico.Responder("/ws", kNs + "#listarNotasXML",
                      Resposta("listarNotasXML", "<notas><nota><codigo>2</codigo><mensagem>Chave inválida</mensagem>"
                                                 "</nota></notas>"));
  a.nfse.ConsultarNFSeGenerico(c);
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0).Codigo + "|" + r.Erros.Items(0).Descricao, "2|Chave inválida");
  EXPECT_FALSE(r.Sucesso);

  c.DataInicial = 0;  // no month: nothing is sent
  a.nfse.ConsultarNFSeGenerico(c);
  // Without a month the request is refused locally with X108. The request count stays at the two
  // sent earlier, which proves nothing went out.
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0).Codigo, "X108");
  EXPECT_EQ(a.servico.Requisicoes().size(), 2u);
}

// The unitary issue: the RPS without its declaration nor line breaks; the
// answer's note read into the issued note.
TEST(DialetoRLZ, EmissaoUnitaria) {
  testnfse::AmbienteDialeto a(kRLZ);
  a.nfse.NotasFiscais().New().NFSe().IdentificacaoRps.Numero = "15";
  // The link is written with layered escaping and must come out with a single "&". Every layer,
  // the SOAP escaping and the XML one, has to be undone. The reply maps numero to NumeroNota, guia
  // to Protocolo, and url to Link.
  a.servico.Responder("/ws", kNs + "#gravaNotaXML",
                      Resposta("gravaNotaXML", "<nota><codigo>1</codigo><numero>501</numero><guia>G-3</guia>"
                                               "<codigoverificacao>ABC</codigoverificacao><url>https://n.teste/?a=1"
                                               "&amp;amp;b=2</url><situacao>Emitida</situacao></nota>"));
  a.nfse.Emitir("1", TmodoEnvio::meUnitario);
  const std::string m = Mensagem(Unica(a, "gravaNotaXML").body);
  // The RPS inside params must have no XML declaration and no line break. The non-empty check
  // keeps these two from passing on an empty message.
  EXPECT_EQ(m.find("<?xml"), std::string::npos) << m;
  EXPECT_EQ(m.find('\n'), std::string::npos) << m;
  EXPECT_FALSE(m.empty());
  const auto& r = a.nfse.WebService().Emite;
  EXPECT_TRUE(r.Sucesso) << (r.Erros.Count() ? r.Erros.Items(0).Descricao : "");
  EXPECT_EQ(r.NumeroNota + "|" + r.Protocolo + "|" + r.CodigoVerificacao + "|" + r.Link + "|" + r.Situacao,
            "501|G-3|ABC|https://n.teste/?a=1&b=2|Emitida");
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 1);
  // The issued note takes the number from the answer's note.
  EXPECT_EQ(a.nfse.NotasFiscais().Items(0).NFSe().Numero, "501");

  // A fresh environment with two notes: unitary mode accepts only one. It must fail with X003
  // before any request is made.
  testnfse::AmbienteDialeto b(kRLZ);
  b.nfse.NotasFiscais().New();
  b.nfse.NotasFiscais().New();
  b.nfse.Emitir("1", TmodoEnvio::meUnitario);
  EXPECT_TRUE(b.servico.Requisicoes().empty());
  ASSERT_GE(b.nfse.WebService().Emite.Erros.Count(), 1);
  EXPECT_EQ(b.nfse.WebService().Emite.Erros.Items(0).Codigo, "X003");
}

// The note the issue returns lists every service item: read into the note
// issued, which held its own items, it has the answer's items, each once.
TEST(DialetoRLZ, ItensDaNotaDevolvidaUmaVez) {
  testnfse::AmbienteDialeto a(kRLZ);
  TNFSe& emitida = a.nfse.NotasFiscais().New().NFSe();
  emitida.IdentificacaoRps.Numero = "15";
  // The note sent holds two items of its own with descriptions only. The fixture's answer also
  // lists two. The result must be the answer's two items, with no originals left and none
  // duplicated.
  for (const char* descricao : {"Obra", "Revisão"}) emitida.Servico.ItemServico.New().Descricao = descricao;
  a.servico.Responder("/ws", kNs + "#gravaNotaXML",
                      Resposta("gravaNotaXML", testsupport::ReadFileBytes(testsupport::Fixture("nfse/rlz/nota.xml"))));
  a.nfse.Emitir("1", TmodoEnvio::meUnitario);
  const auto& r = a.nfse.WebService().Emite;
  EXPECT_TRUE(r.Sucesso) << (r.Erros.Count() ? r.Erros.Items(0).Descricao : "");
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 1);
  const auto& itens = a.nfse.NotasFiscais().Items(0).NFSe().Servico.ItemServico;
  std::vector<std::string> lidos;
  for (int i = 0; i < itens.Count(); ++i) lidos.push_back(itens.Items(i).ItemListaServico + " " + itens.Items(i).Descricao);
  // Descriptions keep their CR LF as read from the fixture.
  EXPECT_EQ(lidos, (std::vector<std::string>{"07.01 Obra\r\ncivil", "14.01 Revisão"}));
}

TEST(DialetoRLZ, RespostasInvalidas) {
  testnfse::TCasoDialeto c = kRLZ;
  // The shared harness registers its bad replies under this action. It then runs the consult with
  // the first lambda and reads the response chosen by the second.
  c.Acao = kNs + "#listarNotasXML";
  testnfse::TestarRespostasInvalidas(c, {[](TVORuNFSe& n) {
                                           TInfConsultaNFSe i;
                                           i.tpConsulta = TtpConsulta::tcPorNumero;
                                           // A valid month is needed so that the request is
                                           // actually sent and the bad reply is reached.
                                           i.DataInicial = platform::EncodeDate(2024, 7, 10);
                                           n.ConsultarNFSeGenerico(i);
                                         },
                                         [](TVORuNFSe& n) -> const TNFSeWebserviceResponse& {
                                           return n.WebService().ConsultaNFSe;
                                         }});
}

// The reader over a note with every field of its table.
TEST(LeitorRLZ, NotaCampoACampo) {
  testnfse::AmbienteDialeto a(kRLZ);
  // The note is read straight from the fixture, with no web service involved.
  a.nfse.NotasFiscais().LoadFromString(testsupport::ReadFileBytes(testsupport::Fixture("nfse/rlz/nota.xml")), false);
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 1);
  const TNFSe& n = a.nfse.NotasFiscais().Items(0).NFSe();
  const auto& p = n.Prestador;
  const auto& t = n.Tomador;
  // Dinheiro gives the values with two decimals, for example 3 as "3.00", so doubles are compared
  // as text.
  auto num = [](double d) { return testnfse::Dinheiro(d); };
  ASSERT_EQ(n.Servico.ItemServico.Count(), 2);
  const auto& i0 = n.Servico.ItemServico.Items(0);
  // Related fields are joined with "|" into one string per row. A mismatch then reports the row
  // index and all its fields at once.
  const std::vector<std::pair<std::string, std::string>> campos{
      {n.Numero + "|" + n.SeriePrestacao + "|" + n.CodigoVerificacao, "501|E|ABC123"},
      {platform::FormatDateTime("yyyy-mm-dd", n.DataEmissao), "2024-07-05"},
      {n.OptanteSimplesNacional == TnfseSimNao::snSim ? "sim" : "não", "sim"},
      {n.SituacaoNfse == TStatusNFSe::snNormal ? "normal" : "outra", "normal"},
      {n.Link, "https://nfse.teste/v?n=501&c=ABC123"},
      {num(i0.Quantidade) + "|" + i0.Descricao + "|" + num(i0.ValorUnitario) + "|" + num(i0.DescontoIncondicionado) +
           "|" + i0.ItemListaServico + "|" + num(i0.Aliquota) + "|" + num(i0.ValorINSS) + "|" + num(i0.ValorTotal),
       "3.00|Obra\r\ncivil|33.33|1.00|07.01|5.00|2.00|99.99"},
      {n.Servico.ItemServico.Items(1).ItemListaServico, "14.01"},
      {p.RazaoSocial + "|" + p.IdentificacaoPrestador.CpfCnpj + "|" + p.IdentificacaoPrestador.InscricaoMunicipal,
       "Prestadora Ltda|11222333000181|12345"},
      {p.Endereco.Endereco + "|" + p.Endereco.Numero + "|" + p.Endereco.Complemento + "|" + p.Endereco.Bairro + "|" +
           p.Endereco.CEP + "|" + p.Endereco.CodigoMunicipio + "|" + p.Endereco.xMunicipio + "|" + p.Endereco.UF,
       "Rua A|10|sala 2|Centro|01001000|9999101|Cidade Teste|SP"},
      {t.RazaoSocial + "|" + t.IdentificacaoTomador.CpfCnpj + "|" + t.IdentificacaoTomador.InscricaoMunicipal,
       "Tomadora SA|33444555000166|7788"},
      {t.Endereco.Endereco + "|" + t.Endereco.Numero + "|" + t.Endereco.Bairro + "|" + t.Endereco.CEP + "|" +
           t.Endereco.xMunicipio + "|" + t.Endereco.UF,
       "Av B|20|Praia|29100000|Cidade Teste|ES"},
  };
  // EXPECT rather than ASSERT, so every mismatching row is reported in one run.
  for (std::size_t i = 0; i < campos.size(); ++i) EXPECT_EQ(campos[i].first, campos[i].second) << "campo " << i;
}

}  // namespace proprios_RLZ_test
}  // namespace
}  // namespace nfse
