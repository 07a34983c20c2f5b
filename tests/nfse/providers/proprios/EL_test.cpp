// EL's own layout through the component against the fake service: the
// program's consults refused before anything is sent, the session around an
// issue (also when the batch fails in between, and no batch when the
// session cannot be opened), every other operation once, and the reader over
// a note document with every field of its table.
#include <gtest/gtest.h>

#include <functional>

#include "nfse/support/HarnessDialeto.h"
#include "platform/Text.h"

namespace nfse {
namespace {
namespace proprios_EL_test {

// Two namespaces are in play. The service namespace qualifies the SOAP messages (el:…), and the
// note namespace is the one written on the batch document and on the stored notes. kEL puts both
// in the extra section; one test drops the second.
const std::string kNsServico = "http://el.teste/ws";
const std::string kNsNota = "http://el.teste/nfse";

const testnfse::TCasoDialeto kEL{
    .Pasta = "el",
    .Provedor = "EL",
    .Versao = "1.00",
    .Classe = "TVORuNFSeProviderEL",
    .SecaoExtra = "ProNameSpace=" + kNsServico + "\nProXMLNameSpace=" + kNsNota + "\n",
    .CertificadoCliente = false,
};

// The expected message is built with the "el" prefix bound to the service namespace, in the same
// shape that Mensagem cuts out of a recorded request.
std::string Pedido(const std::string& nome, const std::string& conteudo) {
  return "<el:" + nome + " xmlns:el=\"" + kNsServico + "\">" + conteudo + "</el:" + nome + ">";
}

// A reply of the service: the message's "return" inside its answer element.
fakes::Reply Retorno(const std::string& conteudo) {
  // The wrapped content is what the operation's reader sees as the message's "return".
  return fakes::FakeNFSe::Soap11("<ns2:resposta xmlns:ns2=\"" + kNsServico + "\"><return>" + conteudo +
                                 "</return></ns2:resposta>");
}

// The message of a request: the content of the SOAP body.
std::string Mensagem(const std::string& envelope) {
  // Worked example: for "<s:Body><el:X>a</el:X></s:Body>", i points at "<el:X>", f at "</el:X>",
  // and the cut ends at the '>' after f, giving "<el:X>a</el:X>". With no el element the whole
  // envelope comes back, so a comparison fails showing the full text.
  const auto i = envelope.find("<el:");
  const auto f = envelope.rfind("</el:");
  if (i == std::string::npos || f == std::string::npos) return envelope;
  return envelope.substr(i, envelope.find('>', f) + 1 - i);
}

TEST(DialetoEL, ConsultasDoProgramaRecusadas) {
  using enum testnfse::TConsultaPrograma;
  // Only these four program consults are expected to be refused for EL.
  testnfse::TestarConsultasRecusadas(kEL, {Periodo, PrestadoPorNumero, ServicoTomado, TomadoPorTomador});
}

struct EmissaoEL : ::testing::Test {
  // The CNPJ and registration are given with punctuation, and the expected messages show digits
  // only. With ConsultaLoteAposEnvio off, an issue sends exactly opening, batch and closing, with
  // no follow-up consult.
  EmissaoEL() {
    auto& e = a.nfse.Configuracoes().Geral().Emitente;
    e.CNPJ = "11.222.333/0001-81";
    e.InscMun = "12.345";
    e.WSSenha = "s3nh@";
    a.nfse.Configuracoes().Geral().ConsultaLoteAposEnvio = false;
    TNFSe& n = a.nfse.NotasFiscais().New().NFSe();
    n.IdentificacaoRps.Numero = "15";
    n.IdentificacaoRps.Serie = "A";
  }
  // R() is the issue's response. Mensagens() gives each recorded request reduced to its message,
  // in sending order.
  const TNFSeEmiteResponse& R() { return a.nfse.WebService().Emite; }
  std::vector<std::string> Mensagens() {
    std::vector<std::string> r;
    for (const auto& q : a.servico.Requisicoes()) r.push_back(Mensagem(q.body));
    return r;
  }
  // This member is initialized before the constructor body runs, even though it is declared last,
  // so the body can configure it.
  testnfse::AmbienteDialeto a{kEL};
};

// The opening sends the CNPJ digits and the password. The closing sends the hash that the
// opening's reply returned, which every sequence below supplies as "HASH-1".
const std::string kAbertura =
    Pedido("autenticarContribuinte", "<identificacaoPrestador>11222333000181</identificacaoPrestador><senha>s3nh@</senha>");
const std::string kFechamento = Pedido("finalizarSessao", "<hashIdentificador>HASH-1</hashIdentificador>");

// The session opened with the company's CNPJ and password, the batch with
// the session's hash, then the session closed with the same hash.
TEST_F(EmissaoEL, SessaoAbertaUsadaEFechada) {
  // The replies are consumed in order: session hash, batch receipt, then "true" for the closing.
  a.servico.ResponderSequencia(
      "/ws", "",
      {Retorno("HASH-1"),
       Retorno("<numeroLote>42</numeroLote><dataRecebimento>2024-03-05T10:20:30</dataRecebimento>"
               "<numeroProtocolo>P-778</numeroProtocolo>"),
       Retorno("true")});
  a.nfse.Emitir("42");
  const auto m = Mensagens();
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[0], kAbertura);
  const std::string lote = m[1];
  // rfind with position 0 only matches at the start, so this is a "starts with" check.
  EXPECT_EQ(lote.rfind("<el:EnviarLoteRpsEnvio xmlns:el=\"" + kNsServico + "\">", 0), 0u) << lote;
  // The batch document travels as CDATA inside "arquivo", after the provider id and the session
  // hash, and LoteRps carries the note namespace.
  EXPECT_NE(lote.find("<identificacaoPrestador>11222333000181</identificacaoPrestador>"
                      "<hashIdentificador>HASH-1</hashIdentificador><arquivo><![CDATA[<LoteRps xmlns=\"" +
                      kNsNota + "\""),
            std::string::npos)
      << lote;
  // The batch Id is the batch number left-padded with zeros to 13 digits (42 becomes
  // "0000000000042"). The RPS Id is the RPS number, 15.
  EXPECT_NE(lote.find("<Id>0000000000042</Id><NumeroLote>42</NumeroLote><QuantidadeRps>1</QuantidadeRps>"
                      "<IdentificacaoPrestador><CpfCnpj>11222333000181</CpfCnpj><IndicacaoCpfCnpj>2"
                      "</IndicacaoCpfCnpj><InscricaoMunicipal>12345</InscricaoMunicipal></IdentificacaoPrestador>"
                      "<ListaRps><Rps><Id>15</Id>"),
            std::string::npos)
      << lote;
  EXPECT_NE(lote.find("</Rps></ListaRps></LoteRps>]]></arquivo>"), std::string::npos) << lote;
  EXPECT_EQ(m[2], kFechamento);
  EXPECT_TRUE(R().Sucesso) << (R().Erros.Count() ? R().Erros.Items(0).Descricao : "");
  EXPECT_EQ(R().Protocolo, "P-778");
  EXPECT_EQ(R().NumeroLote, "42");
  // The response date is expected to match the receipt's dataRecebimento.
  EXPECT_EQ(platform::FormatDateTime("yyyy-mm-dd hh:nn:ss", R().Data), "2024-03-05 10:20:30");
}

// A batch that fails between the opening and the closing (a SOAP fault, a
// reply with the service's message) still closes the session, and the
// issue reports the failure, never a success.
TEST_F(EmissaoEL, SessaoFechadaQuandoOLoteFalha) {
  // Each failure is paired with the code it must produce: a SOAP fault gives X999, a service
  // message gives its own leading code "E12", and an empty SOAP body gives X201.
  struct Caso {
    const char* nome;
    fakes::Reply lote;
    std::string codigo;
  };
  const std::vector<Caso> casos{
      {"falha SOAP", fakes::FakeNFSe::FalhaSoap11("soap:Server", "Falha interna"), "X999"},
      {"mensagem do serviço", Retorno("<mensagens>E12 - Lote inválido - Corrija o lote</mensagens>"), "E12"},
      {"resposta vazia", fakes::FakeNFSe::Soap11(""), "X201"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // A fresh environment per case keeps the request list and the component's status independent
    // between cases.
    testnfse::AmbienteDialeto b(kEL);
    auto& e = b.nfse.Configuracoes().Geral().Emitente;
    e.CNPJ = "11222333000181";
    e.WSSenha = "s3nh@";
    b.nfse.Configuracoes().Geral().ConsultaLoteAposEnvio = false;
    b.nfse.NotasFiscais().New().NFSe().IdentificacaoRps.Numero = "15";
    b.servico.ResponderSequencia("/ws", "", {Retorno("HASH-1"), c.lote, Retorno("true")});
    // None of these failures may escape as an exception. The third request must still be the
    // closing, and the component must be idle afterwards.
    ASSERT_NO_THROW(b.nfse.Emitir("42"));
    const auto reqs = b.servico.Requisicoes();
    ASSERT_EQ(reqs.size(), 3u);
    EXPECT_EQ(Mensagem(reqs[2].body), kFechamento);
    const auto& r = b.nfse.WebService().Emite;
    EXPECT_FALSE(r.Sucesso);
    ASSERT_GE(r.Erros.Count(), 1);
    EXPECT_EQ(r.Erros.Items(0).Codigo, c.codigo) << r.Erros.Items(0).Descricao;
    EXPECT_EQ(b.nfse.Status(), TStatusVORuNFSe::stNFSeIdle);
  }
}

// A closing that fails leaves its error in the issue's response.
TEST_F(EmissaoEL, FalhaDoFechamentoNaResposta) {
  // Here the batch succeeds and only the closing faults.
  a.servico.ResponderSequencia("/ws", "",
                               {Retorno("HASH-1"), Retorno("<numeroProtocolo>P-1</numeroProtocolo>"),
                                fakes::FakeNFSe::FalhaSoap11("soap:Server", "Sessão desconhecida")});
  a.nfse.Emitir("42");
  ASSERT_EQ(a.servico.Requisicoes().size(), 3u);
  EXPECT_FALSE(R().Sucesso);
  ASSERT_EQ(R().Erros.Count(), 1);
  EXPECT_EQ(R().Erros.Items(0).Codigo, "X999");
  // The protocol from the batch reply is kept even though the closing's fault makes the issue
  // unsuccessful with a single X999 row.
  EXPECT_EQ(R().Protocolo, "P-1");
}

// A session that cannot be opened sends no batch: its checks send nothing,
// its refusal by the service ends the issue with the service's message.
TEST_F(EmissaoEL, SemSessaoNaoHaLote) {
  // A refused opening is the only request. Its message "L1 - Senha inválida" is split into code
  // and description.
  a.servico.ResponderSequencia("/ws", "", {Retorno("<mensagens>L1 - Senha inválida</mensagens>")});
  a.nfse.Emitir("42");
  ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
  EXPECT_FALSE(R().Sucesso);
  ASSERT_EQ(R().Erros.Count(), 1);
  EXPECT_EQ(R().Erros.Items(0).Codigo, "L1");
  EXPECT_EQ(R().Erros.Items(0).Descricao, "Senha inválida");

  testnfse::AmbienteDialeto b(kEL);
  // Without a password the issue stops with X120 before anything is sent.
  b.nfse.Configuracoes().Geral().Emitente.CNPJ = "11222333000181";  // no password
  b.nfse.NotasFiscais().New().NFSe().IdentificacaoRps.Numero = "15";
  b.nfse.Emitir("42");
  EXPECT_TRUE(b.servico.Requisicoes().empty());
  ASSERT_EQ(b.nfse.WebService().Emite.Erros.Count(), 1);
  EXPECT_EQ(b.nfse.WebService().Emite.Erros.Items(0).Codigo, "X120");
}

// Every other operation once: its message, and what its reply gives.
// Without the table's "XMLNameSpace" the batch, the one document written
// in it, is refused before the session is opened (nothing sent, the row
// names the value); the consults, which do not use it, still go.
TEST(DialetoEL, SemNameSpaceDoLoteSoOLoteRecusado) {
  // The copied case keeps the service namespace and omits ProXMLNameSpace.
  testnfse::TCasoDialeto caso = kEL;
  caso.SecaoExtra = "ProNameSpace=" + kNsServico + "\n";
  testnfse::AmbienteDialeto a(caso);
  auto& e = a.nfse.Configuracoes().Geral().Emitente;
  e.CNPJ = "11.222.333/0001-81";
  e.WSSenha = "s3nh@";
  a.nfse.NotasFiscais().New().NFSe().IdentificacaoRps.Numero = "15";
  a.servico.Responder("/ws", "", Retorno("HASH-1"));
  a.nfse.Emitir("42");
  EXPECT_TRUE(a.servico.Requisicoes().empty());
  const auto& r = a.nfse.WebService().Emite;
  EXPECT_FALSE(r.Sucesso);
  ASSERT_EQ(r.Erros.Count(), 1);
  // The refusal text names the missing value and the municipality configured by the environment.
  EXPECT_EQ(r.Erros.Items(0).Descricao,
            "Erro de Conexão: Não informado \"ProXMLNameSpace\" na tabela de municípios para Cidade Teste/SP (IBGE "
            "9999101): o pedido precisa desse namespace e não foi enviado.");

  // A consult by RPS does not need the note namespace, so it is still sent and yields no errors.
  a.servico.Responder("/ws", "", Retorno("<nfeRpsNotaFiscal><numero>3001</numero></nfeRpsNotaFiscal>"));
  a.nfse.ConsultarNFSePorRps("15", "A", "1");
  ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
  EXPECT_EQ(a.nfse.WebService().ConsultaNFSeporRps.Erros.Count(), 0);
}

TEST(DialetoEL, OutrasOperacoes) {
  // These note elements are reused inside each reply shape below: wrapped as a list, as one
  // nfeRpsNotaFiscal, or bare.
  const std::string nota = "<dataProcessamento>2024-03-06T08:00:00</dataProcessamento><idNota>ID-9</idNota>"
                           "<numero>3001</numero><situacao>2</situacao><rpsNumero>15</rpsNumero>";
  struct Caso {
    const char* nome;
    std::function<void(TVORuNFSe&)> executar;
    std::string resposta;
    std::string mensagem;
    std::function<void(TVORuNFSe&)> conferir;
  };
  const std::string prestador = "<identificacaoPrestador>11222333000181</identificacaoPrestador>";
  // Each case gives the operation, the reply's "return" content, the exact message expected, and
  // the checks on what the reply filled.
  const std::vector<Caso> casos{
      {"situação do lote", [](TVORuNFSe& n) { n.ConsultarSituacao("P-778"); },
       "<numeroLote>42</numeroLote><situacaoLoteRps>3</situacaoLoteRps>",
       Pedido("ConsultarSituacaoLoteRpsEnvio", prestador + "<numeroProtocolo>P-778</numeroProtocolo>"),
       [](TVORuNFSe& n) {
         // The lot status "3" is expected to read with the description "Lote Processado com
         // Aviso".
         const auto& r = n.WebService().ConsultaSituacao;
         EXPECT_EQ(r.NumeroLote, "42");
         EXPECT_EQ(r.Situacao, "3");
         EXPECT_EQ(r.DescSituacao, "Lote Processado com Aviso");
       }},
      {"lote", [](TVORuNFSe& n) { n.ConsultarLoteRps("P-778"); }, "<notasFiscais>" + nota + "</notasFiscais>",
       Pedido("ConsultarLoteRpsEnvio", prestador + "<numeroProtocolo>P-778</numeroProtocolo>"),
       [](TVORuNFSe& n) {
         const auto& r = n.WebService().ConsultaLoteRps;
         EXPECT_EQ(r.NumeroNota, "3001");
         EXPECT_EQ(r.NumeroRps, "15");
         EXPECT_EQ(r.idNota, "ID-9");
       }},
      {"por RPS", [](TVORuNFSe& n) { n.ConsultarNFSePorRps("15", "A", "1"); },
       "<nfeRpsNotaFiscal>" + nota + "</nfeRpsNotaFiscal>",
       Pedido("ConsultarNfseRpsEnvio", "<identificacaoRps>15</identificacaoRps>" + prestador),
       [](TVORuNFSe& n) {
         const auto& r = n.WebService().ConsultaNFSeporRps;
         EXPECT_EQ(r.NumeroNota, "3001");
         EXPECT_EQ(r.NumeroRps, "15");
         EXPECT_EQ(platform::FormatDateTime("yyyy-mm-dd hh:nn", r.Data), "2024-03-06 08:00");
       }},
      {"por número", [](TVORuNFSe& n) { n.ConsultarNFSePorNumero("3001"); }, nota,
       Pedido("ConsultarNfseEnvio", prestador + "<numeroNfse>3001</numeroNfse>"),
       [](TVORuNFSe& n) {
         const auto& r = n.WebService().ConsultaNFSe;
         EXPECT_EQ(r.NumeroNota, "3001");
         EXPECT_EQ(r.idNota, "ID-9");
         EXPECT_EQ(r.Situacao, "2");
         // The consult by number fills the response but adds no note to an empty list.
         EXPECT_EQ(n.NotasFiscais().Count(), 0);  // no note is created
       }},
      {"cancelamento",
       [](TVORuNFSe& n) {
         // With ConsultaAposCancelar off, the cancellation sends a single request, as the loop
         // requires.
         n.Configuracoes().Geral().ConsultaAposCancelar = false;
         TInfCancelamento c;
         c.NumeroNFSe = "3001";
         c.CodCancelamento = "1";
         n.CancelarNFSe(c);
       },
       "<nfeRpsNotaFiscal>" + nota + "</nfeRpsNotaFiscal>",
       Pedido("CancelarNfseEnvio", prestador + "<numeroNfse>3001</numeroNfse>"),
       [](TVORuNFSe& n) {
         const auto& r = n.WebService().CancelaNFSe;
         EXPECT_EQ(r.NumeroNota, "3001");
         EXPECT_EQ(r.Situacao, "2");
       }},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    testnfse::AmbienteDialeto a(kEL);
    a.servico.Responder("/ws", "", Retorno(c.resposta));
    c.executar(a.nfse);
    const auto reqs = a.servico.Requisicoes();
    ASSERT_EQ(reqs.size(), 1u);
    // Every EL request goes with an empty action and without a client certificate subject, since
    // kEL sets CertificadoCliente to false.
    EXPECT_EQ(reqs[0].acao, "");
    EXPECT_TRUE(reqs[0].clientSubject.empty());
    EXPECT_EQ(Mensagem(reqs[0].body), c.mensagem);
    c.conferir(a.nfse);
  }
}

// A consult by number whose note matches an RPS of the list stores on it
// the note document built from its RPS and the reply; a batch consult that
// returns several notes stores each in the note of its RPS.
TEST(DialetoEL, NotasRetornadasGuardadasNasNotasDosRps) {
  testnfse::AmbienteDialeto a(kEL);
  // Two RPSs, 15 and 16, each with its own RPS XML. The reply below returns three notes, and the
  // one for rpsNumero 99 matches neither.
  for (const char* rps : {"15", "16"}) {
    TNotaFiscal& nota = a.nfse.NotasFiscais().New();
    nota.NFSe().IdentificacaoRps.Numero = rps;
    nota.XmlRps = "<Rps><Id>" + std::string(rps) +
                  "</Id><IssRetido>2</IssRetido><DadosTomador><RazaoSocial>Tomador " + rps +
                  "</RazaoSocial></DadosTomador><Tipo>1</Tipo></Rps>";
  }
  a.servico.Responder(
      "/ws", "",
      Retorno("<notasFiscais><nfeRpsNotaFiscal><idNota>A1</idNota><numero>3001</numero><rpsNumero>99</rpsNumero>"
              "</nfeRpsNotaFiscal><nfeRpsNotaFiscal><idNota>A2</idNota><numero>3002</numero><rpsNumero>16"
              "</rpsNumero></nfeRpsNotaFiscal><nfeRpsNotaFiscal><idNota>A3</idNota><numero>3003</numero>"
              "<rpsNumero>15</rpsNumero></nfeRpsNotaFiscal></notasFiscais>"));
  a.nfse.ConsultarLoteRps("P-778");
  const auto& r = a.nfse.WebService().ConsultaLoteRps;
  // All three summaries are kept in reply order. The list still has two notes, so the unmatched
  // note adds none.
  ASSERT_EQ(r.Resumos.Count(), 3);
  EXPECT_EQ(r.Resumos.Items(1).NumeroNota, "3002");
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 2);
  const TNFSe& n15 = a.nfse.NotasFiscais().Items(0).NFSe();
  const TNFSe& n16 = a.nfse.NotasFiscais().Items(1).NFSe();
  // The matched note takes its number and verification code from the reply, and its taker name and
  // ISS retention from its RPS XML. The series comes out as "NFS-e".
  EXPECT_EQ(n16.Numero, "3002");
  EXPECT_EQ(n16.CodigoVerificacao, "A2");
  EXPECT_EQ(n16.IdentificacaoRps.Serie, "NFS-e");
  EXPECT_EQ(n16.Tomador.RazaoSocial, "Tomador 16");
  EXPECT_EQ(n16.Servico.Valores.IssRetido, TnfseSituacaoTributaria::stRetencao);
  EXPECT_EQ(n15.Numero, "3003");
  EXPECT_EQ(n15.Tomador.RazaoSocial, "Tomador 15");
  // The stored note document is wrapped in notasFiscais with the note namespace, and its Nfse Id
  // is the reply's idNota.
  EXPECT_NE(a.nfse.NotasFiscais().Items(0).XmlNfse().find("<notasFiscais xmlns=\"" + kNsNota + "\"><Nfse><Id>A3</Id>"),
            std::string::npos)
      << a.nfse.NotasFiscais().Items(0).XmlNfse();
}

// The messages of a reply: "code - description - correction" (a quoted part
// runs to its closing quote), and a text without " - " as a description.
TEST(DialetoEL, MensagensDoServico) {
  testnfse::AmbienteDialeto a(kEL);
  // A consult reply made only of messages is enough to make the operation fail.
  a.servico.Responder("/ws", "",
                      Retorno("<mensagens>E1 - Falta o número - Informe o número</mensagens>"
                              "<mensagens>E2 - \"Valor - inválido\"</mensagens>"
                              "<mensagens>E3 - a - b - c</mensagens><mensagens>Erro geral</mensagens>"));
  a.nfse.ConsultarSituacao("P-1");
  std::vector<std::string> lidas;
  const auto& r = a.nfse.WebService().ConsultaSituacao;
  for (int i = 0; i < r.Erros.Count(); ++i)
    lidas.push_back(r.Erros.Items(i).Codigo + "|" + r.Erros.Items(i).Descricao + "|" + r.Erros.Items(i).Correcao);
  // "E1 - Falta o número - Informe o número" splits into code, description and correction. A text
  // with no " - " becomes a description with an empty code and correction.
  EXPECT_EQ(lidas, (std::vector<std::string>{"E1|Falta o número|Informe o número", "E2|Valor|inválido|", "E3|a|",
                                             "|Erro geral|"}));
  EXPECT_FALSE(r.Sucesso);
}

TEST(DialetoEL, RespostasInvalidas) {
  // This runs the shared malformed-reply checks through the lot situation consult and its response
  // slot.
  testnfse::TestarRespostasInvalidas(
      kEL, {[](TVORuNFSe& n) { n.ConsultarSituacao("P-1"); },
            [](TVORuNFSe& n) -> const TNFSeWebserviceResponse& { return n.WebService().ConsultaSituacao; }});
}

// The reader over the note document with every field of its table.
TEST(LeitorEL, NotaCampoACampo) {
  testnfse::AmbienteDialeto a(kEL);
  a.nfse.NotasFiscais().LoadFromString(testsupport::ReadFileBytes(testsupport::Fixture("nfse/el/nota.xml")), false);
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 1);
  const TNFSe& n = a.nfse.NotasFiscais().Items(0).NFSe();
  const auto& v = n.Servico.Valores;
  // num formats a value with two decimals, so the money fields compare as text.
  auto num = [](double d) { return testnfse::Dinheiro(d); };
  const std::vector<std::pair<std::string, std::string>> campos{
      {n.tpXML == TtpXML::txmlNFSe ? "nfse" : "rps", "nfse"},
      {n.Numero, "3001"},
      {n.InfID.ID, "3001"},
      {n.CodigoVerificacao, "ABC&D"},
      {n.Link, "ABC&D"},
      {platform::FormatDateTime("yyyy-mm-dd hh:nn:ss", n.DataEmissao), "2024-03-05 10:20:30"},
      {n.OutrasInformacoes, "linha 1\r\nlinha 2"},
      {n.SituacaoNfse == TStatusNFSe::snCancelado ? "cancelada" : "outra", "cancelada"},
      {v.IssRetido == TnfseSituacaoTributaria::stRetencao ? "retido" : "não", "retido"},
      {n.IdentificacaoRps.Numero, "15"},
      {n.IdentificacaoRps.Serie, "NFS-e"},
      {n.IdentificacaoRps.Tipo == TTipoRPS::trRPS ? "rps" : "outro", "rps"},
      {std::to_string(static_cast<int>(n.RegimeEspecialTributacao)),
       std::to_string(static_cast<int>(TnfseRegimeEspecialTributacao::retCooperativa))},
      {n.OptanteSimplesNacional == TnfseSimNao::snSim ? "sim" : "não", "sim"},
      {n.IncentivadorCultural == TnfseSimNao::snNao ? "não" : "sim", "não"},
      {n.Prestador.RazaoSocial, "Prestadora Ltda"},
      {n.Prestador.NomeFantasia, "Prestadora"},
      {n.Prestador.IdentificacaoPrestador.CpfCnpj, "11222333000181"},
      {n.Prestador.IdentificacaoPrestador.InscricaoMunicipal, "12345"},
      {n.Prestador.IdentificacaoPrestador.InscricaoEstadual, "IE1"},
      {n.Prestador.Endereco.Endereco + "|" + n.Prestador.Endereco.Numero + "|" + n.Prestador.Endereco.Complemento +
           "|" + n.Prestador.Endereco.Bairro + "|" + n.Prestador.Endereco.CodigoMunicipio + "|" +
           n.Prestador.Endereco.UF + "|" + n.Prestador.Endereco.CEP + "|" + n.Prestador.Endereco.xMunicipio,
       "Rua A|10|sala 2|Centro|3205309|ES|29000000|Vitória"},
      {n.Prestador.Contato.Telefone + "|" + n.Prestador.Contato.Email, "2733330000|p@teste.br"},
      {n.Tomador.RazaoSocial + "|" + n.Tomador.NomeFantasia, "Tomadora SA|Tomadora"},
      {n.Tomador.IdentificacaoTomador.CpfCnpj + "|" + n.Tomador.IdentificacaoTomador.InscricaoMunicipal + "|" +
           n.Tomador.IdentificacaoTomador.InscricaoEstadual,
       "33444555000166|7788|IE2"},
      {n.Tomador.Endereco.Endereco + "|" + n.Tomador.Endereco.Numero + "|" + n.Tomador.Endereco.Complemento + "|" +
           n.Tomador.Endereco.Bairro + "|" + n.Tomador.Endereco.CodigoMunicipio + "|" + n.Tomador.Endereco.UF + "|" +
           n.Tomador.Endereco.CEP + "|" + n.Tomador.Endereco.xMunicipio,
       "Av B|20||Praia|3205002|ES|29100000|Serra"},
      {n.Tomador.Contato.Telefone + "|" + n.Tomador.Contato.Email, "2722220000|t@teste.br"},
      {n.Servico.ItemListaServico, "14.01"},
      {n.Servico.CodigoCnae, "4520001"},
      {std::to_string(n.Servico.ItemServico.Count()), "2"},
      {n.Servico.ItemServico.Items(0).CodLCServ + "|" + n.Servico.ItemServico.Items(0).CodServ + "|" +
           n.Servico.ItemServico.Items(0).Unidade + "|" + n.Servico.ItemServico.Items(0).Descricao,
       "105|M1|UN|Troca\r\nde óleo"},
      {num(n.Servico.ItemServico.Items(0).Quantidade) + "|" + num(n.Servico.ItemServico.Items(0).ValorUnitario) + "|" +
           num(n.Servico.ItemServico.Items(0).ValorTotal) + "|" + num(n.Servico.ItemServico.Items(0).Aliquota) + "|" +
           num(n.Servico.ItemServico.Items(0).ValorISS),
       "3.00|33.33|99.99|2.50|2.50"},
      {n.Servico.ItemServico.Items(1).CodLCServ, "1401"},
      {num(v.ValorServicos) + "|" + num(v.ValorIss) + "|" + num(v.ValorLiquidoNfse) + "|" + num(v.ValorDeducoes),
       "199.99|5.00|180.00|10.00"},
      {num(v.ValorPis) + "|" + num(v.ValorCofins) + "|" + num(v.ValorInss) + "|" + num(v.ValorIr) + "|" +
           num(v.ValorCsll) + "|" + num(v.OutrasRetencoes) + "|" + num(v.ValorIssRetido) + "|" +
           num(v.OutrosDescontos),
       "1.00|2.00|3.00|4.00|5.00|6.00|5.00|7.00"},
      {num(v.BaseCalculo) + "|" + num(v.RetencoesFederais) + "|" + num(v.ValorTotalNotaFiscal), "189.99|15.00|199.99"},
  };
  for (std::size_t i = 0; i < campos.size(); ++i) EXPECT_EQ(campos[i].first, campos[i].second) << "campo " << i;
}

}  // namespace proprios_EL_test
}  // namespace
}  // namespace nfse

namespace nfse {
namespace {
namespace proprios_EL_test {

// The RPS the writer builds reads back into the same note (the reader's
// RPS side, on every group of its table).
// A note that already holds items (an RPS of the list taking its note, a
// note read again) ends with the document's items, once each.
TEST(LeitorEL, ItensDeUmaNotaQueJaOsTinha) {
  testnfse::AmbienteDialeto a(kEL);
  const std::string nota = testsupport::ReadFileBytes(testsupport::Fixture("nfse/el/nota.xml"));
  TNotaFiscal& n = a.nfse.NotasFiscais().New();
  // The note already holds one item before it is read.
  n.NFSe().Servico.ItemServico.New().Descricao = "item da RPS";
  ASSERT_TRUE(n.LerXML(nota));
  // Reading the same document twice must not pile up items: the result is the document's two
  // items, and the earlier item is gone.
  ASSERT_TRUE(n.LerXML(nota));
  const auto& itens = n.NFSe().Servico.ItemServico;
  ASSERT_EQ(itens.Count(), 2);
  EXPECT_EQ(itens.Items(1).CodLCServ, "1401");
  for (int i = 0; i < itens.Count(); ++i) EXPECT_NE(itens.Items(i).Descricao, "item da RPS");
}

TEST(LeitorEL, RpsDoEscritorLidoDeVolta) {
  testnfse::AmbienteDialeto a(kEL);
  TNotaFiscal& nota = a.nfse.NotasFiscais().New();
  TNFSe& n = nota.NFSe();
  n.IdentificacaoRps.Numero = "15";
  n.IdentificacaoRps.Serie = "A";
  n.DataEmissao = platform::EncodeDateTime(2024, 3, 5, 10, 20, 30, 0);
  // The ";" here is expected to come back as "\r\n" after the round trip, as it is in the item
  // description.
  n.OutrasInformacoes = "linha 1;linha 2";
  // A cancelled RPS status is expected to read back as a cancelled note situation.
  n.StatusRps = TStatusRPS::srCancelado;
  n.Servico.Valores.IssRetido = TnfseSituacaoTributaria::stRetencao;
  n.OptanteSimplesNacional = TnfseSimNao::snSim;
  n.RegimeEspecialTributacao = TnfseRegimeEspecialTributacao::retCooperativa;
  n.Prestador.RazaoSocial = "Prestadora Ltda";
  n.Prestador.IdentificacaoPrestador.CpfCnpj = "11222333000181";
  n.Prestador.Endereco.Endereco = "Rua A";
  n.Prestador.Endereco.xMunicipio = "Vitória";
  n.Prestador.Contato.Email = "p@teste.br";
  n.Tomador.RazaoSocial = "Tomadora SA";
  n.Tomador.IdentificacaoTomador.InscricaoMunicipal = "7788";
  n.Tomador.Endereco.CEP = "29100000";
  n.Tomador.Contato.Telefone = "2722220000";
  auto& item = n.Servico.ItemServico.New();
  item.CodLCServ = "1401";
  item.CodServ = "M1";
  item.Quantidade = 3;
  item.ValorUnitario = 33.33;
  item.Descricao = "Troca;de óleo";
  n.Servico.Valores.ValorServicos = 99.99;
  n.Servico.Valores.ValorPis = 1;
  // GerarXML builds the RPS document from the note's fields.
  const std::string rps = nota.GerarXML();
  ASSERT_FALSE(rps.empty());

  // LoadFromString appends, so the note read back is the second item, and the original stays at
  // index 0.
  a.nfse.NotasFiscais().LoadFromString(rps, false);
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 2);
  const TNFSe& l = a.nfse.NotasFiscais().Items(1).NFSe();
  // Read back, the verification code is the RPS number. CodLCServ "1401" reappears as
  // ItemListaServico "14.01". The item total reads as 99.99, which is 3 × 33.33, although only
  // quantity and unit price were set.
  const std::vector<std::pair<std::string, std::string>> campos{
      {l.tpXML == TtpXML::txmlRPS ? "rps" : "nfse", "rps"},
      {l.CodigoVerificacao + "|" + l.IdentificacaoRps.Numero + "|" + l.IdentificacaoRps.Serie, "15|15|A"},
      {platform::FormatDateTime("yyyy-mm-dd hh:nn:ss", l.DataEmissao), "2024-03-05 10:20:30"},
      {l.OutrasInformacoes, "linha 1\r\nlinha 2"},
      {l.SituacaoNfse == TStatusNFSe::snCancelado ? "cancelada" : "normal", "cancelada"},
      {l.Servico.Valores.IssRetido == TnfseSituacaoTributaria::stRetencao ? "retido" : "normal", "retido"},
      {l.OptanteSimplesNacional == TnfseSimNao::snSim ? "sim" : "não", "sim"},
      {l.RegimeEspecialTributacao == TnfseRegimeEspecialTributacao::retCooperativa ? "cooperativa" : "outro",
       "cooperativa"},
      {l.Prestador.RazaoSocial + "|" + l.Prestador.IdentificacaoPrestador.CpfCnpj + "|" + l.Prestador.Endereco.Endereco +
           "|" + l.Prestador.Endereco.xMunicipio + "|" + l.Prestador.Contato.Email,
       "Prestadora Ltda|11222333000181|Rua A|Vitória|p@teste.br"},
      {l.Tomador.RazaoSocial + "|" + l.Tomador.IdentificacaoTomador.InscricaoMunicipal + "|" + l.Tomador.Endereco.CEP +
           "|" + l.Tomador.Contato.Telefone,
       "Tomadora SA|7788|29100000|2722220000"},
      {l.Servico.ItemListaServico, "14.01"},
      {std::to_string(l.Servico.ItemServico.Count()), "1"},
      {l.Servico.ItemServico.Items(0).CodLCServ + "|" + l.Servico.ItemServico.Items(0).CodServ + "|" +
           l.Servico.ItemServico.Items(0).Descricao + "|" + testnfse::Dinheiro(l.Servico.ItemServico.Items(0).ValorTotal),
       "1401|M1|Troca\r\nde óleo|99.99"},
      {testnfse::Dinheiro(l.Servico.Valores.ValorServicos) + "|" + testnfse::Dinheiro(l.Servico.Valores.ValorPis),
       "99.99|1.00"},
  };
  for (std::size_t i = 0; i < campos.size(); ++i) EXPECT_EQ(campos[i].first, campos[i].second) << "campo " << i;
}

}  // namespace proprios_EL_test
}  // namespace
}  // namespace nfse
