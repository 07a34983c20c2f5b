// AssessorPublico through the component against the fake service: the
// program's consults refused before anything is sent, the one operation with
// its operation numbers (batch 1, cancellation 2, batch consult 3, consult by
// number 4), the user's password digest, the service's inconsistencies, and
// the reader over a note with every field of its table.
#include <gtest/gtest.h>

#include <functional>

#include "nfse/support/HarnessDialeto.h"
#include "platform/Text.h"

namespace nfse {
namespace {
namespace proprios_AssessorPublico_test {

using testnfse::Escapado;

const testnfse::TCasoDialeto kAssessor{
    .Pasta = "assessorpublico",
    .Provedor = "AssessorPublico",
    .Versao = "1.00",
    .Classe = "TVORuNFSeProviderAssessorPublico",
    .CertificadoCliente = false,
};

// Wraps the given content in an Nfse.ExecuteResponse element whose default namespace is "nfse", so
// each test writes only the inside, usually a Mensagem holding escaped XML.
fakes::Reply Resposta(const std::string& conteudo) {
  return fakes::FakeNFSe::Soap11("<Nfse.ExecuteResponse xmlns=\"nfse\">" + conteudo + "</Nfse.ExecuteResponse>");
}

// The operation element of a request body.
std::string Corpo(const std::string& envelope) {
  // Both tags must be found; if either is missing the whole envelope is returned, so an exact
  // comparison fails and prints the full request. The 20 added to f is the length of
  // "</nfse:Nfse.Execute>", which keeps the closing tag in the result.
  const auto i = envelope.find("<nfse:Nfse.Execute>");
  const auto f = envelope.find("</nfse:Nfse.Execute>");
  if (i == std::string::npos || f == std::string::npos) return envelope;
  return envelope.substr(i, f + 20 - i);
}

// The exact operation element a request must carry. The operation number comes first, then the
// user "usuario" (the WSUser every environment here sets) and the password digest expected in
// Senha. Last comes the message, escaped by Escapado. It is compared whole against Corpo's output,
// so tag order and spacing must match.
std::string Pedido(int operacao, const std::string& mensagem) {
  return "<nfse:Nfse.Execute><nfse:Operacao>" + std::to_string(operacao) +
         "</nfse:Operacao><nfse:Usuario>usuario</nfse:Usuario><nfse:Senha>b26f6970d253b8639e4e0ed80582a1b0"
         "</nfse:Senha><nfse:Webxml>" +
         Escapado(mensagem) + "</nfse:Webxml></nfse:Nfse.Execute>";
}

struct ProprioAssessor : ::testing::Test {
  // Sets the login and turns off ConsultaLoteAposEnvio and ConsultaAposCancelar. With these off,
  // the issue and cancellation tests can expect the single request that Unica checks.
  ProprioAssessor() {
    auto& e = a.nfse.Configuracoes().Geral().Emitente;
    e.WSUser = "usuario";
    e.WSSenha = "Segredo";
    a.nfse.Configuracoes().Geral().ConsultaLoteAposEnvio = false;
    a.nfse.Configuracoes().Geral().ConsultaAposCancelar = false;
  }
  const fakes::RequisicaoNFSe& Unica() {
    // The requests are copied into the member reqs so that the returned reference outlives the
    // call; each call replaces that copy.
    reqs = a.servico.Requisicoes();
    EXPECT_EQ(reqs.size(), 1u);
    // On an empty list a default request is appended, so reqs[0] stays valid and the test fails on
    // its own checks instead of reading out of range.
    if (reqs.empty()) reqs.emplace_back();
    return reqs[0];
  }
  std::vector<fakes::RequisicaoNFSe> reqs;
  testnfse::AmbienteDialeto a{kAssessor};
};

TEST(DialetoAssessorPublico, ConsultasDoProgramaRecusadas) {
  using enum testnfse::TConsultaPrograma;
  // Only these four consult kinds are passed as the ones the provider refuses before any request.
  testnfse::TestarConsultasRecusadas(kAssessor, {Periodo, PrestadoPorNumero, ServicoTomado, TomadoPorTomador});
}

TEST(DialetoAssessorPublico, ClasseEmQualquerVersao) {
  // The same class is expected whether the configured version is 1.00 or 2.00.
  testnfse::TestarClassesPorVersao(kAssessor, {{"1.00", "TVORuNFSeProviderAssessorPublico"},
                                               {"2.00", "TVORuNFSeProviderAssessorPublico"}});
}

// The batch (operation 1): the competence from the first RPS's date, the
// protocol from the answer's message.
TEST_F(ProprioAssessor, EnvioDoLote) {
  TNFSe& n = a.nfse.NotasFiscais().New().NFSe();
  n.IdentificacaoRps.Numero = "15";
  // The RPS date, 5 March 2024, is the source of the expected MESCOMP 03 and ANOCOMP 2024.
  n.DataEmissao = platform::EncodeDate(2024, 3, 5);
  // The message has blanks around 4411; the protocol is checked as "4411", so the answer is read
  // trimmed.
  a.servico.Responder("/ws", "nfseaction/ANFSE.Execute", Resposta("<Mensagem> 4411 </Mensagem>"));
  a.nfse.Emitir("7");
  const auto& q = Unica();
  EXPECT_EQ(q.acao, "nfseaction/ANFSE.Execute");
  EXPECT_NE(q.body.find("xmlns:nfse=\"nfse\""), std::string::npos);
  const std::string c = Corpo(q.body);
  // rfind with position 0 is a prefix test: the element must open with operation 1 and the user.
  EXPECT_EQ(c.rfind("<nfse:Nfse.Execute><nfse:Operacao>1</nfse:Operacao><nfse:Usuario>usuario</nfse:Usuario>", 0), 0u)
      << c;
  // INSCRICAO 12345 is not set by this test, and the whole lot header is compared in its escaped
  // form.
  EXPECT_NE(c.find(Escapado("<NFSE><IDENTIFICACAO><MESCOMP>03</MESCOMP><ANOCOMP>2024</ANOCOMP><INSCRICAO>12345"
                            "</INSCRICAO><VERSAO>1.00</VERSAO></IDENTIFICACAO><NOTAS><NOTA>")),
            std::string::npos)
      << c;
  // Only the opening and the closing of the NOTAS list are checked, not the note written between
  // them.
  EXPECT_NE(c.find("&lt;/NOTA&gt;&lt;/NOTAS&gt;&lt;/NFSE&gt;</nfse:Webxml>"), std::string::npos) << c;
  EXPECT_EQ(a.nfse.WebService().Emite.Protocolo, "4411");
}

// The batch consult (operation 3) and the consult by number (operation 4):
// every note of the answer read; without a batch number nothing is sent.
TEST_F(ProprioAssessor, ConsultasDoLoteEPorNumero) {
  // Two NOTA entries, COD 501 and 502, escaped inside Mensagem; the same answer serves both
  // environments below.
  const std::string notas = "<Mensagem>" +
                            Escapado("<NFSE><NOTA><COD>501</COD><PRESTCPFCNPJ>11222333000181</PRESTCPFCNPJ></NOTA>"
                                     "<NOTA><COD>502</COD><PRESTCPFCNPJ>11222333000181</PRESTCPFCNPJ></NOTA></NFSE>") +
                            "</Mensagem>";
  a.servico.Responder("/ws", "nfseaction/ANFSE.Execute", Resposta(notas));
  // An empty protocol and lot 7: the lot number alone goes into LOTE of operation 3.
  a.nfse.ConsultarLoteRps("", "7");
  EXPECT_EQ(Corpo(Unica().body),
            Pedido(3, "<NFSE><IDENTIFICACAO><INSCRICAO>12345</INSCRICAO><LOTE>7</LOTE></IDENTIFICACAO></NFSE>"));
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 2);
  // Each NOTA becomes one note, and COD is read as its Numero: the second note is 502.
  EXPECT_EQ(a.nfse.NotasFiscais().Items(1).NFSe().Numero, "502");

  // A second environment with its own service, so the requests from a are not counted. The
  // fixture's constructor does not run for it, so the login is set by hand.
  testnfse::AmbienteDialeto b(kAssessor);
  b.nfse.Configuracoes().Geral().Emitente.WSUser = "usuario";
  b.nfse.Configuracoes().Geral().Emitente.WSSenha = "Segredo";
  b.servico.Responder("/ws", "nfseaction/ANFSE.Execute", Resposta(notas));
  TInfConsultaNFSe c;
  c.tpConsulta = TtpConsulta::tcPorNumero;
  c.NumeroIniNFSe = "501";
  // A consult by number with no NumeroLote is refused with X111 before any request is made.
  b.nfse.ConsultarNFSeGenerico(c);
  EXPECT_TRUE(b.servico.Requisicoes().empty());
  ASSERT_EQ(b.nfse.WebService().ConsultaNFSe.Erros.Count(), 1);
  EXPECT_EQ(b.nfse.WebService().ConsultaNFSe.Erros.Items(0).Codigo, "X111");

  c.NumeroLote = "7";
  // With lot 7 the same consult is sent as operation 4, with NumeroIniNFSe written as SEQUENCIA.
  b.nfse.ConsultarNFSeGenerico(c);
  const auto r = b.servico.Requisicoes();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(Corpo(r[0].body), Pedido(4, "<NFSE><IDENTIFICACAO><INSCRICAO>12345</INSCRICAO><LOTE>7</LOTE><SEQUENCIA>501"
                                        "</SEQUENCIA></IDENTIFICACAO></NFSE>"));
  // Still two notes: the refused call added none, and the answer's two notes were read.
  EXPECT_EQ(b.nfse.NotasFiscais().Count(), 2);
}

// The cancellation (operation 2; the message goes without accents) and the
// inconsistencies of its answer.
TEST_F(ProprioAssessor, CancelamentoEInconsistencias) {
  // Two INCONSISTENCIA entries, the first with an accented ERRO, to check that each becomes one
  // error in order, with the text kept as sent.
  a.servico.Responder("/ws", "nfseaction/ANFSE.Execute",
                      Resposta("<Mensagem>" +
                               Escapado("<NFSE><INCONSISTENCIA><ERRO>Nota já cancelada</ERRO></INCONSISTENCIA>"
                                        "<INCONSISTENCIA><ERRO>Lote inexistente</ERRO></INCONSISTENCIA></NFSE>") +
                               "</Mensagem>"));
  TInfCancelamento c;
  c.NumeroRps = 15;
  c.NumeroLote = "7";
  // The accented reason is expected as "Erro de digitacao" in OBSERVACAO, while NumeroRps 15 goes
  // as SEQUENCIA and lot 7 as LOTE.
  c.MotCancelamento = "Erro de digitação";
  a.nfse.CancelarNFSe(c);
  EXPECT_EQ(Corpo(Unica().body), Pedido(2, "<NFSE><IDENTIFICACAO><INSCRICAO>12345</INSCRICAO><LOTE>7</LOTE><SEQUENCIA>15"
                                           "</SEQUENCIA><OBSERVACAO>Erro de digitacao</OBSERVACAO></IDENTIFICACAO>"
                                           "</NFSE>"));
  const auto& r = a.nfse.WebService().CancelaNFSe;
  // Any inconsistency makes the cancellation fail; the descriptions keep their accents.
  EXPECT_FALSE(r.Sucesso);
  ASSERT_EQ(r.Erros.Count(), 2);
  EXPECT_EQ(r.Erros.Items(0).Descricao, "Nota já cancelada");
  EXPECT_EQ(r.Erros.Items(1).Descricao, "Lote inexistente");
}

TEST(DialetoAssessorPublico, RespostasInvalidas) {
  testnfse::TCasoDialeto c = kAssessor;
  // The shared check needs this provider's SOAP action, so the copied case gets it. The lot
  // consult is the operation tried, and its response is the one inspected.
  c.Acao = "nfseaction/ANFSE.Execute";
  testnfse::TestarRespostasInvalidas(
      c, {[](TVORuNFSe& n) { n.ConsultarLoteRps("", "7"); },
          [](TVORuNFSe& n) -> const TNFSeWebserviceResponse& { return n.WebService().ConsultaLoteRps; }});
}

// The reader over a note with every field of its table.
TEST(LeitorAssessorPublico, NotaCampoACampo) {
  testnfse::AmbienteDialeto a(kAssessor);
  // The note's XML is loaded from a string; the reader picks it up by the provider configured in
  // the environment.
  a.nfse.NotasFiscais().LoadFromString(
      testsupport::ReadFileBytes(testsupport::Fixture("nfse/assessorpublico/nota.xml")), false);
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 1);
  const TNFSe& n = a.nfse.NotasFiscais().Items(0).NFSe();
  const auto& v = n.Servico.Valores;
  const auto& p = n.Prestador;
  const auto& t = n.Tomador;
  // Money and dates are turned into text, so each pair below compares two strings. Money shows two
  // decimals, as in "90.00", and dates use the yyyy-mm-dd hh:nn:ss form.
  auto num = [](double d) { return testnfse::Dinheiro(d); };
  auto data = [](platform::TDateTime d) { return platform::FormatDateTime("yyyy-mm-dd hh:nn:ss", d); };
  ASSERT_EQ(n.Servico.ItemServico.Count(), 2);
  const auto& i0 = n.Servico.ItemServico.Items(0);
  // Each pair is the value read and the value expected; several fields are joined with "|" per
  // pair. The "\r" is stripped from OutrasInformacoes and the item description, so line breaks
  // compare as "\n". RetencoesFederais 15.00 is the sum 1+2+3+4+5 of the five federal values
  // beside it.
  const std::vector<std::pair<std::string, std::string>> campos{
      {n.tpXML == TtpXML::txmlNFSe ? "nfse" : "rps", "nfse"},
      {data(n.NfseCancelamento.DataHora), "2024-03-06 08:00:00"},
      {n.MotivoCancelamento + "|" + n.JustificativaCancelamento, "Erro|Digitação"},
      {n.SituacaoNfse == TStatusNFSe::snCancelado ? "cancelada" : "normal", "cancelada"},
      {n.Link, "https://nfse.teste/n?a=1&b=2"},
      {n.NumeroLote + "|" + n.Numero + "|" + n.InfID.ID + "|" + n.IdentificacaoRps.Numero + "|" + n.CodigoVerificacao,
       "7|501|501|15|ABC123"},
      {std::to_string(n.Situacao), "1"},
      {data(n.Competencia) + "|" + data(n.DataEmissao), "2024-03-01 00:00:00|2024-03-05 10:20:30"},
      {n.OptanteSimplesNacional == TnfseSimNao::snSim ? "sim" : "não", "sim"},
      {platform::ReplaceAll(n.OutrasInformacoes, "\r", ""), "linha 1\nlinha 2"},
      {n.Servico.ItemListaServico + "|" + n.Servico.xItemListaServico, "0701|Obras"},
      {n.Servico.CodigoMunicipio + "|" + std::to_string(n.Servico.MunicipioIncidencia), "3550308|3550308"},
      {v.IssRetido == TnfseSituacaoTributaria::stRetencao ? "retido" : "normal", "retido"},
      {num(v.BaseCalculo) + "|" + num(v.ValorServicos) + "|" + num(v.ValorIss) + "|" + num(v.ValorDeducoes),
       "90.00|100.00|4.50|10.00"},
      {num(v.valorOutrasRetencoes) + "|" + num(v.ValorIssRetido), "4.50|4.50"},
      {num(v.ValorPis) + "|" + num(v.ValorCofins) + "|" + num(v.ValorInss) + "|" + num(v.ValorIr) + "|" +
           num(v.ValorCsll) + "|" + num(v.RetencoesFederais),
       "1.00|2.00|3.00|4.00|5.00|15.00"},
      {num(v.OutrasRetencoes), "2.10"},
      {num(v.Aliquota), "5.00"},
      {p.RazaoSocial + "|" + p.NomeFantasia + "|" + p.IdentificacaoPrestador.CpfCnpj + "|" +
           p.IdentificacaoPrestador.InscricaoMunicipal,
       "Prestadora Ltda|Prestadora Ltda|11222333000181|12345"},
      {p.Endereco.Endereco + "|" + p.Endereco.Numero + "|" + p.Endereco.Bairro + "|" + p.Endereco.CodigoMunicipio +
           "|" + p.Endereco.xMunicipio + "|" + p.Endereco.UF + "|" + p.Endereco.CEP,
       "Rua das Flores|100|Centro|3550308|São Paulo|SP|01001000"},
      {t.RazaoSocial + "|" + t.IdentificacaoTomador.CpfCnpj + "|" + t.IdentificacaoTomador.InscricaoMunicipal,
       "Tomadora SA|33444555000166|7788"},
      {t.Endereco.Endereco + "|" + t.Endereco.Numero + "|" + t.Endereco.Bairro + "|" + t.Endereco.CodigoMunicipio +
           "|" + t.Endereco.xMunicipio + "|" + t.Endereco.UF + "|" + t.Endereco.CEP,
       "Av Paulista|2000|Bela Vista|3550308|São Paulo|SP|01310000"},
      {i0.CodServ + "|" + platform::ReplaceAll(i0.Descricao, "\r", "") + "|" + num(i0.Quantidade) + "|" +
           num(i0.ValorUnitario) + "|" + num(i0.DescontoIncondicionado) + "|" + num(i0.ValorTotal) + "|" +
           (i0.Tributavel == TnfseSimNao::snSim ? "sim" : "não"),
       "S1|Obra\ncivil|2.00|40.00|1.00|80.00|sim"},
      {num(v.ValorLiquidoNfse) + "|" + num(v.ValorTotalNotaFiscal), "85.50|100.00"},
  };
  // A failure names the pair's index, so the field can be found in the list above.
  for (std::size_t i = 0; i < campos.size(); ++i) EXPECT_EQ(campos[i].first, campos[i].second) << "campo " << i;
}

// A street written without its prefix ("PRESTPREFIXODESC" empty or
// missing) reads as the street alone, with no blank in front.
TEST(LeitorAssessorPublico, LogradouroSemPrefixo) {
  // The note is read once; each case edits its own copy of the text.
  const std::string nota = testsupport::ReadFileBytes(testsupport::Fixture("nfse/assessorpublico/nota.xml"));
  struct Caso {
    const char* nome;
    std::string de, para, logradouro;
  };
  // Unchanged, the note gives "Rua das Flores". With PRESTPREFIXODESC emptied or removed, only
  // "das Flores" is left, with no leading blank.
  for (const Caso& c : {Caso{"com prefixo", "", "", "Rua das Flores"},
                        Caso{"prefixo vazio", "<PRESTPREFIXODESC>Rua</PRESTPREFIXODESC>",
                             "<PRESTPREFIXODESC></PRESTPREFIXODESC>", "das Flores"},
                        Caso{"sem o elemento", "<PRESTPREFIXODESC>Rua</PRESTPREFIXODESC>", "", "das Flores"}}) {
    SCOPED_TRACE(c.nome);
    // A fresh environment per case, so that each count sees only the note just loaded.
    testnfse::AmbienteDialeto a(kAssessor);
    // An empty c.de means the note is loaded unchanged.
    a.nfse.NotasFiscais().LoadFromString(c.de.empty() ? nota : platform::ReplaceAll(nota, c.de, c.para), false);
    ASSERT_EQ(a.nfse.NotasFiscais().Count(), 1);
    EXPECT_EQ(a.nfse.NotasFiscais().Items(0).NFSe().Prestador.Endereco.Endereco, c.logradouro);
  }
}

}  // namespace proprios_AssessorPublico_test
}  // namespace
}  // namespace nfse

namespace nfse {
namespace {
namespace proprios_AssessorPublico_test {

// The reader over an RPS with every field of its table.
TEST(LeitorAssessorPublico, RpsCampoACampo) {
  testnfse::AmbienteDialeto a(kAssessor);
  // The RPS counterpart of the note fixture; it is expected to load as one document with tpXML set
  // to RPS.
  a.nfse.NotasFiscais().LoadFromString(
      testsupport::ReadFileBytes(testsupport::Fixture("nfse/assessorpublico/rps.xml")), false);
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 1);
  const TNFSe& n = a.nfse.NotasFiscais().Items(0).NFSe();
  const auto& v = n.Servico.Valores;
  const auto& t = n.Tomador;
  auto num = [](double d) { return testnfse::Dinheiro(d); };
  auto data = [](platform::TDateTime d) { return platform::FormatDateTime("yyyy-mm-dd hh:nn:ss", d); };
  ASSERT_EQ(n.Servico.ItemServico.Count(), 1);
  const auto& i0 = n.Servico.ItemServico.Items(0);
  // Unlike the note, where the taker's street reads "Av Paulista", the RPS keeps TipoLogradouro
  // "Av" and Endereco "Paulista" apart. Vencimento is compared by its date only.
  const std::vector<std::pair<std::string, std::string>> campos{
      {n.tpXML == TtpXML::txmlRPS ? "rps" : "nfse", "rps"},
      {n.NumeroLote + "|" + n.IdentificacaoRps.Numero, "7|15"},
      {data(n.DataEmissao), "2024-03-05 10:20:30"},
      {n.Servico.LocalPrestacao == TLocalPrestacao::lpMunicipio ? "município" : "fora", "município"},
      {n.Servico.UFPrestacao + "|" + std::to_string(n.Servico.MunicipioIncidencia), "SP|3550308"},
      {std::to_string(n.Situacao) + "|" + n.Servico.CodigoCnae + "|" + n.Servico.Discriminacao, "1|4520001|Obra civil"},
      {v.IssRetido == TnfseSituacaoTributaria::stRetencao ? "retido" : "normal", "retido"},
      {num(v.Aliquota) + "|" + num(v.ValorDeducoes) + "|" + num(v.valorOutrasRetencoes) + "|" + num(v.ValorIssRetido),
       "5.00|10.00|4.50|4.50"},
      {num(v.ValorPis) + "|" + num(v.ValorCofins) + "|" + num(v.ValorInss) + "|" + num(v.ValorIr) + "|" +
           num(v.ValorCsll),
       "1.00|2.00|3.00|4.00|5.00"},
      {t.IdentificacaoTomador.CpfCnpj + "|" + t.IdentificacaoTomador.InscricaoEstadual + "|" + t.RazaoSocial + "|" +
           t.NomeFantasia,
       "33444555000166|IE2|Tomadora SA|Tomadora"},
      {t.Endereco.CodigoMunicipio + "|" + t.Endereco.Bairro + "|" + t.Endereco.CEP + "|" + t.Endereco.TipoLogradouro +
           "|" + t.Endereco.Endereco + "|" + t.Endereco.Complemento + "|" + t.Endereco.Numero + "|" + t.Contato.Email,
       "3550308|Bela Vista|01310000|Av|Paulista|cj 5|2000|t@teste.br"},
      {platform::FormatDateTime("yyyy-mm-dd", n.Vencimento), "2024-04-10"},
      {i0.Descricao + "|" + num(i0.ValorUnitario) + "|" + num(i0.Quantidade) + "|" + num(i0.ValorTotal) + "|" +
           num(i0.DescontoIncondicionado),
       "Obra|40.00|2.00|80.00|1.00"},
  };
  // A failure names the pair's index in the list above.
  for (std::size_t i = 0; i < campos.size(); ++i) EXPECT_EQ(campos[i].first, campos[i].second) << "campo " << i;
}

}  // namespace proprios_AssessorPublico_test
}  // namespace
}  // namespace nfse
