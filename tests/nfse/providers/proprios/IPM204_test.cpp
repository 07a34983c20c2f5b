// IPM 2.04: ABRASF 2 inside "net:" elements over SOAP 1.1 with Basic
// authentication. The harness runs the consult by period (the program's
// consult of the notes issued, which the ABRASF 2 steps send as the
// services-provided consult with the dates) and the refusals; the tests
// below the other operations, the reply clean-up and the reader's "item"
// and line breaks.
#include "nfse/providers/proprios/IPM204.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"
#include "platform/DateTime.h"

namespace nfse {
namespace {
namespace proprios_IPM204_test {

using testnfse::RespostaFixture;

const testnfse::TCasoDialeto kIPM204{
    .Pasta = "ipm204",
    .Provedor = "IPM",
    .Versao = "2.04",
    .Classe = "TVORuNFSeProviderIPM204",
    .Acao = "net.atende#ConsultarNfseServicoPrestadoEnvio",
    .NameSpace = "xmlns:net=\"net.atende\"",
    .Consulta = testnfse::TConsultaDialeto::Periodo,
    .CodigoServicoTomado = "X999",
    .RecusaPrestadoPorNumero = false,
    .CertificadoCliente = false,
};

NFSE_TESTES_DIALETO(IPM204, kIPM204)
NFSE_TESTES_FALHAS(IPM204, kIPM204)

fakes::Reply Resposta(const std::string& operacao, const std::string& corpo) {
  return fakes::FakeNFSe::Soap11("<ns1:" + operacao + "Response xmlns:ns1=\"net.atende\"><return>" + corpo +
                                 "</return></ns1:" + operacao + "Response>");
}

// The body of a request without its envelope.
std::string Corpo(const std::string& envelope) {
  const std::string abre = "<soapenv:Body>", fecha = "</soapenv:Body>";
  const auto i = envelope.find(abre), f = envelope.find(fecha);
  return i == std::string::npos || f == std::string::npos ? envelope : envelope.substr(i + abre.size(), f - i - abre.size());
}

// The body of the last request of the operation whose element is given.
std::string Enviado(testnfse::AmbienteDialeto& a, const std::string& elemento) {
  const auto requisicoes = a.servico.Requisicoes();
  for (auto r = requisicoes.rbegin(); r != requisicoes.rend(); ++r)
    if (r->acao == "net.atende#" + elemento) return Corpo(r->body);
  ADD_FAILURE() << "sem pedido " << elemento;
  return {};
}

TEST(IPM204, ServicosPrestadosBasicEServicosTomadosNaoOferecido) {
  testnfse::AmbienteDialeto a(kIPM204);
  a.servico.Responder("/ws", "net.atende#ConsultarNfseServicoPrestadoEnvio",
                      RespostaFixture("nfse/ipm204/resposta-periodo.xml"));
  a.nfse.NotasFiscais().New();  // a note of an earlier consult
  a.nfse.ConsultarNFSeServicoPrestadoPorNumero("4501");
  const auto& r = a.nfse.WebService().ConsultaNFSe;
  ASSERT_TRUE(r.Sucesso) << r.Erros.Items(0).Descricao;
  EXPECT_EQ(a.nfse.NotasFiscais().Count(), 2);  // the list holds the notes of the reply only
  const auto req = a.servico.Requisicoes().back();
  EXPECT_EQ(req.authorization, "Basic Og==");
  EXPECT_EQ(Corpo(req.body),
            "<net:ConsultarNfseServicoPrestadoEnvio><Prestador><CpfCnpj><Cnpj>11222333000181</Cnpj></CpfCnpj>"
            "<InscricaoMunicipal>12345</InscricaoMunicipal></Prestador><NumeroNfse>4501</NumeroNfse><Pagina>1</Pagina>"
            "</net:ConsultarNfseServicoPrestadoEnvio>");

  const std::size_t antes = a.servico.Requisicoes().size();
  a.nfse.ConsultarNFSeServicoTomadoPorPeriodo(platform::EncodeDate(2024, 3, 1), platform::EncodeDate(2024, 3, 31));
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0).Descricao, "Erro de Conexão: Serviço não implementado para este provedor.");
  EXPECT_EQ(a.servico.Requisicoes().size(), antes);
}

// Every other operation of the binding: its element, action and the
// reading of its reply.
TEST(IPM204, DemaisOperacoes) {
  testnfse::AmbienteDialeto a(kIPM204);
  const std::string comp =
      "&lt;ListaNfse&gt;&lt;CompNfse&gt;&lt;item&gt;&lt;Nfse&gt;&lt;InfNfse&gt;&lt;Numero&gt;4501&lt;/Numero&gt;"
      "&lt;CodigoVerificacao&gt;C1&lt;/CodigoVerificacao&gt;&lt;DeclaracaoPrestacaoServico&gt;"
      "&lt;InfDeclaracaoPrestacaoServico&gt;&lt;Rps&gt;&lt;IdentificacaoRps&gt;&lt;Numero&gt;31&lt;/Numero&gt;"
      "&lt;/IdentificacaoRps&gt;&lt;/Rps&gt;&lt;/InfDeclaracaoPrestacaoServico&gt;&lt;/DeclaracaoPrestacaoServico&gt;"
      "&lt;/InfNfse&gt;&lt;/Nfse&gt;&lt;/item&gt;&lt;/CompNfse&gt;&lt;/ListaNfse&gt;";
  auto resposta = [&](const std::string& elemento, const std::string& conteudo) {
    return Resposta(elemento, "&lt;" + elemento + "&gt;" + conteudo + "&lt;/" + elemento + "&gt;");
  };
  a.servico.Responder("/ws", "net.atende#ConsultarLoteRpsEnvio",
                      resposta("ConsultarLoteRpsResposta", "&lt;Situacao&gt;3&lt;/Situacao&gt;" + comp));
  a.servico.Responder("/ws", "net.atende#GerarNfseEnvio",
                      resposta("GerarNfseResposta", "&lt;Protocolo&gt;P9&lt;/Protocolo&gt;" + comp));
  a.servico.Responder("/ws", "net.atende#EnviarLoteRpsEnvio",
                      resposta("EnviarLoteRpsResposta", "&lt;Protocolo&gt;P10&lt;/Protocolo&gt;"));
  a.servico.Responder("/ws", "net.atende#CancelarNfseEnvio", resposta("CancelarNfseResposta", ""));
  a.servico.Responder("/ws", "net.atende#ConsultarNfseRpsEnvio", resposta("ConsultarNFSePorRpsResposta", comp));

  a.nfse.ConsultarLoteRps("P9");
  EXPECT_EQ(a.nfse.WebService().ConsultaLoteRps.Situacao, "4");
  EXPECT_EQ(a.nfse.NotasFiscais().Count(), 1);

  a.nfse.NotasFiscais().Clear();
  a.nfse.NotasFiscais().New().NFSe().IdentificacaoRps.Numero = "31";
  a.nfse.Emitir("5", TmodoEnvio::meUnitario);
  const auto& e = a.nfse.WebService().Emite;
  EXPECT_EQ(e.Protocolo, "P9");
  EXPECT_EQ(e.NumeroNota, "4501");
  EXPECT_EQ(e.CodigoVerificacao, "C1");
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 1);
  EXPECT_EQ(a.nfse.NotasFiscais().Items(0).NFSe().Numero, "4501");  // into the note of its RPS
  // The batch element without its namespace declaration and without a
  // version attribute, the company in "Prestador".
  EXPECT_EQ(Enviado(a, "GerarNfseEnvio").rfind("<net:GerarNfseEnvio><Rps>", 0), 0u);

  a.nfse.NotasFiscais().New().NFSe().IdentificacaoRps.Numero = "32";
  a.nfse.Emitir("6", TmodoEnvio::meLoteAssincrono);
  EXPECT_EQ(a.nfse.WebService().Emite.Protocolo, "P10");
  EXPECT_EQ(Enviado(a, "EnviarLoteRpsEnvio").rfind("<net:EnviarLoteRpsEnvio><LoteRps><NumeroLote>6</NumeroLote><Prestador>", 0),
            0u);

  TInfCancelamento c;
  c.NumeroNFSe = "4501";
  c.CodCancelamento = "1";
  a.nfse.CancelarNFSe(c);
  EXPECT_EQ(Enviado(a, "CancelarNfseEnvio").rfind("<net:CancelarNfseEnvio><Pedido>", 0), 0u);

  a.nfse.ConsultarNFSePorRps("31", "A1", "1");
  EXPECT_EQ(Enviado(a, "ConsultarNfseRpsEnvio").rfind("<net:ConsultarNfseRpsEnvio><IdentificacaoRps>", 0), 0u);
}

// Error replies of the IPM form become one ABRASF message.
TEST(IPM204, RespostasDeErroDoServico) {
  struct Caso {
    const char* nome;
    fakes::Reply resposta;
    std::string erro;
  };
  const std::vector<Caso> casos{
      {"msg", fakes::Reply::Ok("<retorno><msg>Acesso negado</msg><code>E12</code></retorno>", "text/xml"),
       "E12|Acesso negado"},
      {"JSON", fakes::FakeNFSe::Json(R"({"retorno":{"code":"7","msg":"Usuário inválido"}})"), "7|Usuário inválido"},
      {"texto", fakes::Reply::Ok("Serviço fora do ar", "text/plain"), "X202|Lista de NFSe não encontrada! (ListaNfse)"},
  };
  for (const Caso& c : casos) {
    testnfse::AmbienteDialeto a(kIPM204);
    a.servico.Responder("/ws", kIPM204.Acao, c.resposta);
    a.Consultar();
    const auto& r = a.Resposta();
    ASSERT_GE(r.Erros.Count(), 1) << c.nome;
    EXPECT_EQ(r.Erros.Items(0).Codigo + "|" + r.Erros.Items(0).Descricao, c.erro) << c.nome;
  }
}

TEST(IPM204, LimpezaEConteudoDaRaiz) {
  EXPECT_EQ(ConteudoDaRaizIPM204("<EnviarLoteRpsEnvio xmlns=\"x\"><LoteRps a=\"1\"/></EnviarLoteRpsEnvio>"),
            "<LoteRps a=\"1\"/>");
  EXPECT_EQ(ConteudoDaRaizIPM204("<?xml version=\"1.0\"?><A><b/></A>"), "<b/>");
  EXPECT_EQ(ConteudoDaRaizIPM204("<A/>"), "");
  EXPECT_EQ(LimparRetornoIPM204(R"({"outro":1,"a":"b"})"), "");
  EXPECT_EQ(LimparRetornoIPM204("<r>a & b</r>"), "<r>a &amp; b</r>");
}

// The reader: the note under a CompNfse's "item", and the carriage return
// the service writes as "&#13;" (also escaped once more, "&amp;#13;") read
// as a line break, CR LF.
TEST(IPM204, LeitorItemEQuebra) {
  for (const std::string quebra : {"&#13;", "&amp;#13;", "&#13;&#10;"}) {
    SCOPED_TRACE(quebra);
    testnfse::AmbienteDialeto a(kIPM204);
    a.nfse.NotasFiscais().LoadFromString("<CompNfse><item><Nfse><InfNfse><Numero>9</Numero><OutrasInformacoes>um" +
                                             quebra + "dois</OutrasInformacoes></InfNfse></Nfse></item></CompNfse>",
                                         false);
    const TNFSe& n = a.nfse.NotasFiscais().Items(0).NFSe();
    EXPECT_EQ(n.Numero, "9");
    EXPECT_EQ(n.OutrasInformacoes, "um\r\ndois");
  }
}

}  // namespace proprios_IPM204_test
}  // namespace
}  // namespace nfse
