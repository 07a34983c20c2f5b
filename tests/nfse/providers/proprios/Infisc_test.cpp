// Infisc's own layout (1.00 and 1.01) through the component against the fake
// service: the period consult of the issued notes (signed in 1.01), the
// program's other consults refused before anything is sent, every other
// operation once, the messages as errors or alerts by the last batch
// situation, and the reader over a note with every field of its tables.
#include <gtest/gtest.h>

#include <functional>

#include "nfse/providers/proprios/Infisc.h"
#include "nfse/support/HarnessDialeto.h"
#include "platform/Text.h"

namespace nfse {
namespace {
namespace proprios_Infisc_test {

// Default namespace that Resposta puts on every answer element, so the reader finds each answer
// element in the Infisc namespace.
const std::string kNs(kNameSpaceInfisc);

// Both versions share the fixture folder "infisc1" and the list of message roots. Only the version
// and the expected provider class differ between them.
testnfse::TCasoDialeto Caso(const std::string& versao, const std::string& classe) {
  return {.Pasta = "infisc1",
          .Provedor = "Infisc",
          .Versao = versao,
          .Classe = classe,
          .Namespaces = {"pedidoLoteNFSe", "pedidoNFSe", "pedidoStatusLote", "pedCancelaNFSe", "envioLote"},
          // The messages carry no namespace of their own: the envelope's
          // default namespace covers them.
          .SchemaNameSpace = ""};
}
// Version 1.00 and version 1.01 are each expected to select their own provider class. The tests
// check this through NomeClasse.
const testnfse::TCasoDialeto kInfisc100 = Caso("1.00", "TVORuNFSeProviderInfisc");
const testnfse::TCasoDialeto kInfisc101 = Caso("1.01", "TVORuNFSeProviderInfisc101");

// Wraps the answer element in a SOAP 1.1 envelope with kNs as its default namespace. For example,
// Resposta("resCancelaNFSe", "<sit>100</sit>") wraps `<resCancelaNFSe xmlns="...">` around
// `<sit>100</sit>`.
fakes::Reply Resposta(const std::string& elemento, const std::string& conteudo) {
  return fakes::FakeNFSe::Soap11("<" + elemento + " xmlns=\"" + kNs + "\">" + conteudo + "</" + elemento + ">");
}

// The message of a request: the content of its request element.
std::string Mensagem(const std::string& envelope, const std::string& raiz) {
  // The slice starts at the first opening tag of the root and ends at its first closing tag.
  const auto i = envelope.find("<" + raiz);
  const auto f = envelope.find("</" + raiz + ">");
  // When either tag is absent, the whole envelope comes back, so the comparison that follows fails
  // and prints the full body.
  if (i == std::string::npos || f == std::string::npos) return envelope;
  // The length adds raiz.size() + 3 to cover the "</", the name and the ">" of the closing tag.
  // For "envioLote" (9 characters), that adds 12 characters past f.
  const std::string m = envelope.substr(i, f + raiz.size() + 3 - i);
  // Signed messages are compared after SemValoresDaAssinatura, which is why the expected 1.01
  // message ends in a bare `<Signature/>`.
  return m.find("<Signature") == std::string::npos ? m : testnfse::SemValoresDaAssinatura(m);
}

// The 1.00 period request carries only the CNPJ and the two dates of March 2024.
const std::string kPedidoPeriodo100 =
    "<pedidoLoteNFSe versao=\"1.0\"><CNPJ>11222333000181</CNPJ>"
    "<emissaoInicial>2024-03-01</emissaoInicial><emissaoFinal>2024-03-31</emissaoFinal></pedidoLoteNFSe>";
// The 1.01 period request first sends empty notaInicial and notaFinal, then the dates, and ends
// signed.
const std::string kPedidoPeriodo101 =
    "<pedidoLoteNFSe versao=\"1.0\"><CNPJ>11222333000181</CNPJ><notaInicial></notaInicial>"
    "<notaFinal></notaFinal><emissaoInicial>2024-03-01</emissaoInicial><emissaoFinal>2024-03-31</emissaoFinal>"
    "<Signature/></pedidoLoteNFSe>";

// The notes issued in a period go out as the range consult with the dates
// (1.01: empty numbers first, signed), and the answer's notes are read;
// the other three consults of the program raise before anything is sent.
TEST(DialetoInfisc, ConsultasDoPrograma) {
  // Each version is paired with the exact message its period consult must produce.
  for (const auto& [caso, pedido] : {std::pair{kInfisc100, kPedidoPeriodo100}, std::pair{kInfisc101, kPedidoPeriodo101}}) {
    SCOPED_TRACE(caso.Versao);
    // A fresh environment per version keeps each version's requests and notes separate. Without
    // it, the one-request assertion would count both versions.
    testnfse::AmbienteDialeto a(caso);
    ASSERT_TRUE(a.nfse.Provider());
    EXPECT_EQ(a.nfse.Provider()->NomeClasse(), caso.Classe);
    // Answers are registered by the "/ws" path and an empty action. The empty action is also what
    // every request is checked to carry.
    a.servico.Responder("/ws", "",
                        Resposta("resPedidoLoteNFSe", testsupport::ReadFileBytes(
                                                          testsupport::Fixture("nfse/infisc1/notas.xml"))));
    testnfse::ConsultarPrograma(a.nfse, testnfse::TConsultaPrograma::Periodo);
    const auto reqs = a.servico.Requisicoes();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].acao, "");
    // The period consult goes out in the same request element that the range consult uses.
    EXPECT_NE(reqs[0].body.find("<obterLoteNotaFiscalRequest>"), std::string::npos) << reqs[0].body;
    EXPECT_EQ(Mensagem(reqs[0].body, "pedidoLoteNFSe"), pedido);
    const auto& r = a.nfse.WebService().ConsultaNFSe;
    // On failure, the first error's description is printed, so a reader error shows up instead of
    // a bare false.
    ASSERT_TRUE(r.Sucesso) << (r.Erros.Count() ? r.Erros.Items(0).Descricao : "");
    // The fixture notas.xml holds two notes, read in document order as 501 and 502.
    ASSERT_EQ(a.nfse.NotasFiscais().Count(), 2);
    EXPECT_EQ(a.nfse.NotasFiscais().Items(0).NFSe().Numero, "501");
    EXPECT_EQ(a.nfse.NotasFiscais().Items(1).NFSe().Numero, "502");

    using enum testnfse::TConsultaPrograma;
    // Each of these three consults must be refused without sending a request.
    testnfse::TestarConsultasRecusadas(caso, {PrestadoPorNumero, ServicoTomado, TomadoPorTomador});
  }
}

// A note element without its identification is passed over without an
// error; the notes after it are read.
TEST(DialetoInfisc, NotaSemIdentificacaoNaoEncerraALeitura) {
  // Only 1.00 is exercised here. The skipping behaviour is checked on the reader of the range
  // consult's answer.
  testnfse::AmbienteDialeto a(kInfisc100);
  // The middle NFS-e has no infNFSe. The test expects it to yield no note and no error, while 503
  // after it is still read.
  a.servico.Responder("/ws", "",
                      Resposta("resPedidoLoteNFSe",
                               "<NFS-e><infNFSe><Id><nNFS-e>501</nNFS-e></Id></infNFSe></NFS-e><NFS-e><outro/></NFS-e>"
                               "<NFS-e><infNFSe><Id><nNFS-e>503</nNFS-e></Id></infNFSe></NFS-e>"));
  a.nfse.ConsultarNFSePorFaixa("501", "503", 1);
  const auto& r = a.nfse.WebService().ConsultaNFSe;
  EXPECT_EQ(r.Erros.Count(), 0);
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 2);
  EXPECT_EQ(a.nfse.NotasFiscais().Items(0).NFSe().Numero, "501");
  EXPECT_EQ(a.nfse.NotasFiscais().Items(1).NFSe().Numero, "503");
}

// A range consult in 1.00: both numbers send the numbers, one missing sends
// the two dates, even when they are zero.
TEST(DialetoInfisc, FaixaNaVersao100) {
  // A pair of range bounds and the selection elements the 1.00 message must hold between the CNPJ
  // and the closing tag.
  struct Caso {
    const char* ini;
    const char* fin;
    std::string selecao;
  };
  // With both bounds, the numbers are sent. With only the start, the dates are sent instead. Here
  // the dates are zero, and they appear as 1899-12-30 in both date elements.
  for (const Caso& c : {Caso{"10", "20", "<notaInicial>10</notaInicial><notaFinal>20</notaFinal>"},
                        Caso{"10", "", "<emissaoInicial>1899-12-30</emissaoInicial><emissaoFinal>1899-12-30</emissaoFinal>"}}) {
    testnfse::AmbienteDialeto a(kInfisc100);
    // An empty answer is enough, because only the outgoing message is checked.
    a.servico.Responder("/ws", "", Resposta("resPedidoLoteNFSe", ""));
    a.nfse.ConsultarNFSePorFaixa(c.ini, c.fin, 1);
    const auto reqs = a.servico.Requisicoes();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(Mensagem(reqs[0].body, "pedidoLoteNFSe"),
              "<pedidoLoteNFSe versao=\"1.0\"><CNPJ>11222333000181</CNPJ>" + c.selecao +
                  "</pedidoLoteNFSe>");
  }
}

// Every other operation once: its request element and message, and what
// its answer gives.
TEST(DialetoInfisc, OutrasOperacoes) {
  // One operation: the call that runs it, the SOAP request element expected in the body, the exact
  // message, the canned answer and the checks on the component afterwards.
  struct Caso {
    const char* nome;
    std::function<void(TVORuNFSe&)> executar;
    std::string requisicao;
    std::string mensagem;
    fakes::Reply resposta;
    std::function<void(TVORuNFSe&)> conferir;
  };
  // The header begins with a space so that the root name of each message ends at its first space
  // (see the derivation of raiz below).
  const std::string cab = " versao=\"1.0\"><CNPJ>11222333000181</CNPJ>";
  // In the batch answer, the batch is situation 200. CH1 is accepted (100) without motives, and
  // CH2 is situation 217 with one motive. So exactly one error, "Rejeitada", is expected.
  const std::vector<Caso> casos{
      {"lote", [](TVORuNFSe& n) { n.ConsultarLoteRps("", "77"); }, "obterCriticaLoteRequest",
       "<pedidoStatusLote" + cab + "<cLote>77</cLote></pedidoStatusLote>",
       Resposta("resultadoLote", "<cLote>77</cLote><dhRecbto>2024-03-05T09:00:00</dhRecbto><sit>200</sit>"
                                 "<NFS-e><chvAcessoNFSe>CH1</chvAcessoNFSe><sit>100</sit></NFS-e>"
                                 "<NFS-e><chvAcessoNFSe>CH2</chvAcessoNFSe><sit>217</sit><motivos><mot>Rejeitada"
                                 "</mot></motivos></NFS-e>"),
       [](TVORuNFSe& n) {
         const auto& r = n.WebService().ConsultaLoteRps;
         EXPECT_EQ(r.NumeroLote, "77");
         ASSERT_EQ(r.Resumos.Count(), 2);
         EXPECT_EQ(r.Resumos.Items(0).ChaveDFe, "CH1");
         EXPECT_EQ(r.Resumos.Items(1).Situacao, "217");
         ASSERT_EQ(r.Erros.Count(), 1);
         EXPECT_EQ(r.Erros.Items(0).Descricao, "Rejeitada");
       }},
      {"chave", [](TVORuNFSe& n) { n.ConsultarNFSePorChave("CH1"); }, "obterNotaFiscalRequest",
       "<pedidoNFSe" + cab + "<chvAcessoNFS-e>CH1</chvAcessoNFS-e></pedidoNFSe>",
       Resposta("resPedidoNFSe", "<NFSe><infNFSe><Id><nNFS-e>501</nNFS-e></Id></infNFSe></NFSe>"),
       [](TVORuNFSe& n) {
         ASSERT_EQ(n.NotasFiscais().Count(), 1);
         EXPECT_EQ(n.NotasFiscais().Items(0).NFSe().Numero, "501");
       }},
      {"cancelamento",
       [](TVORuNFSe& n) {
         // Turning off the consult after cancelling keeps the operation to the single request
         // asserted in the loop.
         n.Configuracoes().Geral().ConsultaAposCancelar = false;
         TInfCancelamento c;
         c.ChaveNFSe = "CH1";
         c.CodCancelamento = "Erro de digitação";
         n.CancelarNFSe(c);
       },
       "cancelarNotaFiscalRequest",
       "<pedCancelaNFSe" + cab + "<chvAcessoNFS-e>CH1</chvAcessoNFS-e><motivo>Erro de digitação</motivo></pedCancelaNFSe>",
       Resposta("resCancelaNFSe", "<sit>100</sit><nProt>PR9</nProt><dhRecbto>2024-03-07T11:00:00</dhRecbto>"),
       [](TVORuNFSe& n) {
         const auto& r = n.WebService().CancelaNFSe;
         EXPECT_TRUE(r.Sucesso);
         EXPECT_EQ(r.Protocolo, "PR9");
         // An answer with situation 100 is described as a cancelled note.
         EXPECT_EQ(r.DescSituacao, "NFS-e Cancelada");
       }},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // Every operation runs in its own environment, so each sees only its own request and answer.
    testnfse::AmbienteDialeto a(kInfisc100);
    a.servico.Responder("/ws", "", c.resposta);
    c.executar(a.nfse);
    const auto reqs = a.servico.Requisicoes();
    ASSERT_EQ(reqs.size(), 1u);
    // The SOAP request element is checked separately from the message inside it.
    EXPECT_NE(reqs[0].body.find("<" + c.requisicao + ">"), std::string::npos) << reqs[0].body;
    // The root name lies between "<" and the first space. For "<pedidoStatusLote versao=...", the
    // space is at index 17, so substr(1, 16) gives "pedidoStatusLote".
    const std::string raiz = c.mensagem.substr(1, c.mensagem.find(' ') - 1);
    EXPECT_EQ(Mensagem(reqs[0].body, raiz), c.mensagem);
    c.conferir(a.nfse);
  }
}

// The batch: "envioLote" with the company and the notes, its receipt read.
TEST(DialetoInfisc, EnvioDoLote) {
  testnfse::AmbienteDialeto a(kInfisc100);
  // Turning off the batch consult after sending keeps the emission to one request.
  a.nfse.Configuracoes().Geral().ConsultaLoteAposEnvio = false;
  // A single note with only its RPS number set is enough to make the batch carry one NFS-e.
  a.nfse.NotasFiscais().New().NFSe().IdentificacaoRps.Numero = "15";
  a.servico.Responder("/ws", "",
                      Resposta("confirmaLote", "<cLote>88</cLote><dhRecbto>2024-03-05T09:00:00</dhRecbto><sit>100</sit>"));
  // The batch number passed here is expected back as NumeroLote, read from the receipt's cLote.
  a.nfse.Emitir("88");
  const auto reqs = a.servico.Requisicoes();
  ASSERT_EQ(reqs.size(), 1u);
  const std::string m = Mensagem(reqs[0].body, "envioLote");
  // The dhTrans value is not compared. rfind with position 0 checks only that the message starts
  // with the version, CNPJ and opening dhTrans tag. The next line then checks that an NFS-e
  // follows the transmission time.
  EXPECT_EQ(m.rfind("<envioLote versao=\"1.0\"><CNPJ>11222333000181</CNPJ><dhTrans>", 0), 0u)
      << m;
  EXPECT_NE(m.find("</dhTrans><NFS-e>"), std::string::npos) << m;
  const auto& r = a.nfse.WebService().Emite;
  EXPECT_EQ(r.NumeroLote, "88");
  EXPECT_EQ(r.Situacao, "100");
}

// The messages of an answer are errors; those of a note the batch consult
// reads as accepted ("100") are alerts of that note, and a later answer's
// messages are errors again: a refused cancellation is never a success.
TEST(DialetoInfisc, MensagensErrosOuAlertas) {
  testnfse::AmbienteDialeto a(kInfisc100);
  // The motives nest one mot inside another and end with an empty mot. The expected errors are
  // exactly two: the nested text once and "Outro motivo". The empty one adds nothing.
  a.servico.Responder("/ws", "",
                      Resposta("resCancelaNFSe", "<sit>217</sit><motivos><mot><mot>Nota já cancelada</mot></mot>"
                                                 "<mot>Outro motivo</mot><mot></mot></motivos>"));
  // Without the consult after cancelling, the batch-consult answer registered next is not used by
  // this cancellation.
  a.nfse.Configuracoes().Geral().ConsultaAposCancelar = false;
  TInfCancelamento c;
  c.ChaveNFSe = "CH1";
  c.CodCancelamento = "1";
  a.nfse.CancelarNFSe(c);
  // This reference into the component is kept and read again after the second cancellation. It
  // must then show that call's result, not this one.
  const auto& r = a.nfse.WebService().CancelaNFSe;
  ASSERT_EQ(r.Erros.Count(), 2);
  EXPECT_EQ(r.Erros.Items(0).Descricao, "Nota já cancelada");
  EXPECT_EQ(r.Erros.Items(1).Descricao, "Outro motivo");

  a.servico.Responder("/ws", "",
                      Resposta("resultadoLote", "<NFS-e><chvAcessoNFSe>CH1</chvAcessoNFSe><sit>100</sit>"
                                                "<motivos><mot>Aviso</mot></motivos></NFS-e>"));
  // The note in this answer is accepted (100), so its motive "Aviso" becomes an alert and produces
  // no error.
  a.nfse.ConsultarLoteRps("", "77");
  const auto& lote = a.nfse.WebService().ConsultaLoteRps;
  EXPECT_EQ(lote.Erros.Count(), 0);
  ASSERT_EQ(lote.Alertas.Count(), 1);
  EXPECT_EQ(lote.Alertas.Items(0).Descricao, "Aviso");

  // Re-registering the "/ws" answer makes the second cancellation read a refusal again.
  a.servico.Responder("/ws", "", Resposta("resCancelaNFSe", "<sit>217</sit><motivos><mot>Nota já cancelada</mot></motivos>"));
  a.nfse.CancelarNFSe(c);
  // After the accepted-note alert of the batch consult, this refusal must still be an error with
  // no alerts, and it must not be a success.
  EXPECT_FALSE(r.Sucesso);
  EXPECT_EQ(r.Alertas.Count(), 0);
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0).Descricao, "Nota já cancelada");
}

TEST(DialetoInfisc, RespostasInvalidas) {
  // The invalid-answer checks run against 1.01, using the period consult over the "infisc1"
  // fixtures.
  testnfse::TestarRespostasInvalidas(kInfisc101, testnfse::OperacaoConsulta({.Pasta = "infisc1",
                                                                              .Consulta = testnfse::TConsultaDialeto::Periodo}));
}

// The reader over a note with every field of its tables.
TEST(LeitorInfisc, NotaCampoACampo) {
  // The note is read straight from the fixture through the 1.01 environment, without any request
  // to the service.
  testnfse::AmbienteDialeto a(kInfisc101);
  a.nfse.NotasFiscais().LoadFromString(testsupport::ReadFileBytes(testsupport::Fixture("nfse/infisc1/nota.xml")),
                                       false);
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 1);
  const TNFSe& n = a.nfse.NotasFiscais().Items(0).NFSe();
  const auto& v = n.Servico.Valores;
  // Money and rates are compared as text with two decimals, so 2 becomes "2.00".
  auto num = [](double d) { return testnfse::Dinheiro(d); };
  // Dates are compared down to the second. Dates without a time come out as midnight.
  auto data = [](platform::TDateTime d) { return platform::FormatDateTime("yyyy-mm-dd hh:nn:ss", d); };
  const auto& p = n.Prestador;
  const auto& t = n.Tomador;
  // Both service items are asserted first, because the next lines index items 0 and 1.
  ASSERT_EQ(n.Servico.ItemServico.Count(), 2);
  const auto& i0 = n.Servico.ItemServico.Items(0);
  const auto& i1 = n.Servico.ItemServico.Items(1);
  // Each pair holds a text built from the read note and its expected text. Enumerations are turned
  // into words so that a mismatch prints a readable value. In the fixture, the first item's total
  // of 100.00 plus the second's 50.00 matches ValorServicos 150.00. The expected RetencoesFederais
  // of 15.00 equals 1+2+3+4+5, the five federal values listed before it.
  const std::vector<std::pair<std::string, std::string>> campos{
      {n.tpXML == TtpXML::txmlNFSe ? "nfse" : "rps", "nfse"},
      {std::to_string(n.cNFSe) + "|" + n.CodigoVerificacao + "|" + n.infNFSe.ID, "12345|12345|12345"},
      {n.SeriePrestacao + "|" + n.Numero + "|" + n.refNF + "|" + n.ModeloNFSe, "S|501|R1|98"},
      {std::to_string(static_cast<int>(n.NaturezaOperacao)), std::to_string(static_cast<int>(TnfseNaturezaOperacao::no2))},
      {data(n.Competencia) + "|" + data(n.DataEmissao), "2024-05-10 00:00:00|2024-05-10 14:35:00"},
      {n.Servico.CodigoMunicipio, "4305108"},
      {n.SituacaoNfse == TStatusNFSe::snCancelado ? "cancelada" : "normal", "cancelada"},
      {n.MotivoCancelamento, "Erro"},
      {n.Producao == TnfseSimNao::snSim ? "sim" : "não", "sim"},
      {n.EmpreitadaGlobal == TEmpreitadaGlobal::EgConstrucaoCivil ? "civil" : "outros", "civil"},
      {p.RazaoSocial + "|" + p.NomeFantasia + "|" + p.IdentificacaoPrestador.CpfCnpj + "|" +
           p.IdentificacaoPrestador.InscricaoMunicipal + "|" + p.IdentificacaoPrestador.InscricaoEstadual,
       "Prest Ltda|Prest|11222333000181|12345|IE1"},
      {p.Endereco.Endereco + "|" + p.Endereco.Numero + "|" + p.Endereco.Complemento + "|" + p.Endereco.Bairro + "|" +
           p.Endereco.CodigoMunicipio + "|" + p.Endereco.xMunicipio + "|" + p.Endereco.UF + "|" + p.Endereco.CEP + "|" +
           std::to_string(p.Endereco.CodigoPais) + "|" + p.Endereco.xPais,
       "Rua A|1|sala|Centro|9999101|Cidade Teste|SP|95000000|1058|Brasil"},
      {std::to_string(static_cast<int>(n.RegimeEspecialTributacao)),
       std::to_string(static_cast<int>(TnfseRegimeEspecialTributacao::retMicroempresarioEmpresaPP))},
      {p.Contato.Telefone + "|" + p.Contato.Email + "|" + p.Contato.xSite, "5433330000|p@t.br|www.p.br"},
      {t.RazaoSocial + "|" + t.IdentificacaoTomador.CpfCnpj + "|" + t.IdentificacaoTomador.InscricaoMunicipal + "|" +
           t.IdentificacaoTomador.InscricaoEstadual,
       "Tom|12345678909|77|IE2"},
      {t.Endereco.Endereco + "|" + t.Endereco.CodigoMunicipio + "|" + t.Endereco.xMunicipio + "|" + t.Endereco.UF,
       "Av B|4305108|Caxias|RS"},
      {t.Contato.Telefone + "|" + t.Contato.Email, "5422220000|t@t.br"},
      {n.ConstrucaoCivil.Endereco.Endereco + "|" + n.ConstrucaoCivil.Endereco.Complemento + "|" +
           n.ConstrucaoCivil.Endereco.Numero + "|" + n.ConstrucaoCivil.Endereco.Bairro + "|" +
           n.ConstrucaoCivil.Endereco.CEP + "|" + n.ConstrucaoCivil.Endereco.CodigoMunicipio + "|" +
           n.ConstrucaoCivil.Endereco.xMunicipio + "|" + n.ConstrucaoCivil.Endereco.UF + "|" +
           std::to_string(n.ConstrucaoCivil.Endereco.CodigoPais) + "|" + n.ConstrucaoCivil.Endereco.xPais,
       "Obra|bl 2|5|Vila|95001000|4305108|Caxias|RS|1058|Brasil"},
      {n.ConstrucaoCivil.Art + "|" + n.ConstrucaoCivil.nCei + "|" + n.ConstrucaoCivil.nProj + "|" +
           n.ConstrucaoCivil.nMatri,
       "ART1|CEI1|PRJ1|MAT1"},
      {i0.CodServ + "|" + i0.Descricao + "|" + i0.CodLCServ, "0701|0701 - Obra civil|07.01"},
      {num(i0.Quantidade) + "|" + num(i0.ValorUnitario) + "|" + num(i0.ValorTotal) + "|" +
           num(i0.DescontoIncondicionado) + "|" + num(i0.Aliquota) + "|" + num(i0.ValorISS) + "|" +
           num(i0.BaseCalculo) + "|" + num(i0.ValorReducao),
       "2.00|50.00|100.00|1.00|5.00|5.00|80.00|3.00"},
      {num(i0.ValorIRRF) + "|" + num(i0.AliqRetIRRF) + "|" + num(i0.ValorBCRetIRRF), "1.10|1.50|100.00"},
      {num(i0.ValorPIS) + "|" + num(i0.AliqRetPIS) + "|" + num(i0.ValorBCPIS), "1.50|0.65|100.00"},
      {num(i0.ValorCOFINS) + "|" + num(i0.AliqRetCOFINS) + "|" + num(i0.ValorBCCOFINS), "3.00|3.00|100.00"},
      {num(i0.ValorCSLL) + "|" + num(i0.AliqRetCSLL) + "|" + num(i0.ValorBCCSLL), "1.00|1.00|100.00"},
      {num(i0.ValorINSS) + "|" + num(i0.AliqRetINSS) + "|" + num(i0.ValorBCINSS), "11.00|11.00|100.00"},
      {num(i0.AliqISSST) + "|" + num(i0.ValorISSST) + "|" + num(i0.totalAproxTribServ), "2.00|1.60|9.99"},
      {i1.CodServ + "|" + num(i1.ValorTotal) + "|" + num(i1.BaseCalculo), "1401|50.00|50.00"},
      {std::to_string(n.Servico.MunicipioIncidencia), "4305108"},
      {num(v.ValorServicos) + "|" + num(v.DescontoIncondicionado) + "|" + num(v.ValorLiquidoNfse) + "|" +
           num(v.ValorTotalNotaFiscal) + "|" + num(v.ValorDespesasNaoTributaveis) + "|" + num(v.totalAproxTrib),
       "150.00|1.00|120.00|149.00|4.00|20.00"},
      {num(v.BaseCalculo) + "|" + num(v.ValorIss) + "|" + num(v.ValorIssRetido) + "|" +
           (v.IssRetido == TnfseSituacaoTributaria::stRetencao ? "retido" : "normal"),
       "130.00|6.50|6.50|retido"},
      {num(v.ValorIr) + "|" + num(v.ValorPis) + "|" + num(v.ValorCofins) + "|" + num(v.ValorCsll) + "|" +
           num(v.ValorInss) + "|" + num(v.RetencoesFederais),
       "1.00|2.00|3.00|4.00|5.00|15.00"},
      {std::to_string(n.Despesa.Count()), "1"},
      {n.Despesa.Items(0).nItemDesp + "|" + n.Despesa.Items(0).xDesp + "|" + data(n.Despesa.Items(0).dDesp) + "|" +
           num(n.Despesa.Items(0).vDesp),
       "1|Frete|2024-05-09 00:00:00|4.00"},
      {n.Transportadora.xNomeTrans + "|" + n.Transportadora.xCpfCnpjTrans + "|" + n.Transportadora.xInscEstTrans + "|" +
           n.Transportadora.xPlacaTrans + "|" + n.Transportadora.xEndTrans + "|" +
           std::to_string(n.Transportadora.cMunTrans) + "|" + n.Transportadora.xMunTrans + "|" +
           n.Transportadora.xUFTrans + "|" + std::to_string(n.Transportadora.cPaisTrans) + "|" +
           n.Transportadora.xPaisTrans + "|" +
           (n.Transportadora.vTipoFreteTrans == TnfseFrete::tfTomador ? "tomador" : "prestador"),
       "Transp|33444555000166|IE3|ABC1D23|Rua T|4305108|Caxias|RS|1058|Brasil|tomador"},
      {std::to_string(n.CondicaoPagamento.Parcelas.Count()), "1"},
      {n.CondicaoPagamento.Parcelas.Items(0).Parcela + "|" +
           data(n.CondicaoPagamento.Parcelas.Items(0).DataVencimento) + "|" +
           num(n.CondicaoPagamento.Parcelas.Items(0).Valor),
       "1|2024-06-10 00:00:00|120.00"},
      {n.OutrasInformacoes, "a\r\nbc"},
      {n.infAdicAT == TnfseSimNao::snSim ? "sim" : "não", "sim"},
  };
  // The index in the failure message identifies which pair in campos differs.
  for (std::size_t i = 0; i < campos.size(); ++i) EXPECT_EQ(campos[i].first, campos[i].second) << "campo " << i;
}

}  // namespace proprios_Infisc_test
}  // namespace
}  // namespace nfse
