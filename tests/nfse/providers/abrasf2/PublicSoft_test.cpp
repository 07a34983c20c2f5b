#include "nfse/providers/abrasf2/PublicSoft.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// ABRASF 2 over REST: the bare message to the address followed by the
// operation's path; the whole reply is the answer.
const testnfse::TCasoDialeto kPublicSoft{
    .Pasta = "publicsoft",
    .Provedor = "PublicSoft",
    .Versao = "2.03",
    .Classe = "TVORuNFSeProviderPublicSoft203",
    .Acao = "",
    .NameSpace = "<ConsultarNfseServicoTomadoEnvio xmlns=",
    .Caminho = "/ws/api/consultar-nfse-servico-tomado-envio",
};

NFSE_TESTES_DIALETO(PublicSoft, kPublicSoft)

// The headers of a consult, in order, with "producao" only in production.
TEST(PublicSoft, CabecalhosEAmbiente) {
  for (const bool producao : {true, false}) {
    SCOPED_TRACE(producao);
    testnfse::TCasoDialeto c = kPublicSoft;
    c.Preparar = [producao](TVORuNFSe& n) {
      n.Configuracoes().Geral().Emitente.WSSenha = "3550308";
      if (!producao) n.Configuracoes().WebServices().SetAmbiente(dfe::TpcnTipoAmbiente::taHomologacao);
    };
    testnfse::AmbienteDialeto a(c);
    a.Responder("resposta-vazia.xml");
    a.Consultar();
    ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
    const auto q = a.servico.Requisicoes()[0];
    EXPECT_EQ(q.contentType.rfind("application/xml", 0), 0u) << q.contentType;
    std::vector<std::string> nomes;
    for (const auto& [nome, valor] : q.cabecalhos)
      if (nome == "codigoCidade" || nome == "token" || nome == "producao") nomes.push_back(nome + "=" + valor);
    // The token is empty before a token operation (the HTTP client sends
    // no header without a value).
    const std::vector<std::string> esperado = producao
                                                  ? std::vector<std::string>{"codigoCidade=3550308", "producao=true"}
                                                  : std::vector<std::string>{"codigoCidade=3550308"};
    EXPECT_EQ(nomes, esperado);
  }
}

// The consults by range and of the notes issued in a period are not offered:
// each ends in the refusal with nothing sent (the period consult is not sent
// as the services-provided consult); the consult by number of a note issued
// goes as the services-provided consult.
TEST(PublicSoft, ConsultasNaoOferecidasNadaEnviam) {
  const platform::TDateTime inicio = platform::EncodeDate(2024, 3, 1), fim = platform::EncodeDate(2024, 3, 31);
  const std::vector<std::pair<const char*, std::function<void(TVORuNFSe&)>>> recusadas{
      {"faixa", [](TVORuNFSe& n) { n.ConsultarNFSePorFaixa("101", "102"); }},
      {"periodo", [&](TVORuNFSe& n) { n.ConsultarNFSePorPeriodo(inicio, fim, 1, {}, TtpPeriodo::tpEmissao); }},
  };
  for (const auto& [nome, consultar] : recusadas) {
    SCOPED_TRACE(nome);
    testnfse::AmbienteDialeto a(kPublicSoft);
    a.servico.Responder("/ws/api/consultar-nfse-servico-prestado-envio", "",
                        testnfse::RespostaFixture("nfse/publicsoft/resposta-vazia.xml"));
    ASSERT_NO_THROW(consultar(a.nfse));
    const auto& r = a.Resposta();
    EXPECT_FALSE(r.Sucesso);
    ASSERT_EQ(r.Erros.Count(), 1);
    EXPECT_EQ(r.Erros.Items(0).Descricao, "Erro de Conexão: Serviço não implementado para este provedor.");
    EXPECT_TRUE(a.servico.Requisicoes().empty());
  }
  testnfse::AmbienteDialeto a(kPublicSoft);
  a.servico.Responder("/ws/api/consultar-nfse-servico-prestado-envio", "",
                      testnfse::RespostaFixture("nfse/publicsoft/resposta-vazia.xml"));
  a.nfse.ConsultarNFSeServicoPrestadoPorNumero("123", 1, inicio, fim);
  ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
  EXPECT_NE(a.servico.Requisicoes()[0].body.find("<ConsultarNfseServicoPrestadoEnvio"), std::string::npos);
}

// The token: an empty body with the access key in "token"; a plain-text
// answer is the token (a capital "Erro" is no error) and goes with the next
// consult; an answer holding "erro" gives the service's messages.
TEST(PublicSoft, Token) {
  testnfse::TCasoDialeto c = kPublicSoft;
  c.Preparar = [](TVORuNFSe& n) { n.Configuracoes().Geral().Emitente.WSChaveAcesso = "chave-1"; };
  testnfse::AmbienteDialeto a(c);
  a.servico.Responder("/ws/api/gerar-token", "", fakes::Reply::Ok("Erro0-tok", "text/plain"));
  a.nfse.GerarToken();
  ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
  auto q = a.servico.Requisicoes()[0];
  EXPECT_TRUE(q.body.empty()) << q.body;
  auto token = [](const fakes::RequisicaoNFSe& r) {
    for (const auto& [nome, valor] : r.cabecalhos)
      if (nome == "token") return valor;
    return std::string("?");
  };
  EXPECT_EQ(token(q), "chave-1");
  EXPECT_EQ(a.nfse.WebService().GerarToken.Token, "Erro0-tok");
  a.Responder("resposta-vazia.xml");
  a.Consultar();
  ASSERT_EQ(a.servico.Requisicoes().size(), 2u);
  EXPECT_EQ(token(a.servico.Requisicoes()[1]), "Erro0-tok");

  a.servico.Responder("/ws/api/gerar-token", "",
                      fakes::Reply::Ok("<a><ListaMensagemRetorno><MensagemRetorno><Codigo>T1</Codigo><Mensagem>erro de "
                                       "chave</Mensagem></MensagemRetorno></ListaMensagemRetorno></a>",
                                       "application/xml"));
  a.nfse.GerarToken();
  const auto& r = a.nfse.WebService().GerarToken;
  EXPECT_FALSE(r.Sucesso);
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0).Codigo, "T1");
  EXPECT_TRUE(r.Token.empty());

  // The token's element is found whatever the letter case of its name.
  a.servico.Responder("/ws/api/gerar-token", "",
                      fakes::Reply::Ok("<Retorno><mensagem>tok-2</mensagem></Retorno>", "application/xml"));
  a.nfse.GerarToken();
  EXPECT_TRUE(r.Erros.Count() == 0);
  EXPECT_EQ(r.Token, "tok-2");
}

// A token the service refuses with HTTP 401 is dropped, so the next
// request does not send it again.
TEST(PublicSoft, TokenRecusadoDescartado) {
  testnfse::TCasoDialeto c = kPublicSoft;
  c.Preparar = [](TVORuNFSe& n) { n.Configuracoes().Geral().Emitente.WSChaveAcesso = "chave-1"; };
  testnfse::AmbienteDialeto a(c);
  a.servico.Responder("/ws/api/gerar-token", "", fakes::Reply::Ok("tok-1", "text/plain"));
  a.nfse.GerarToken();
  ASSERT_EQ(a.nfse.WebService().GerarToken.Token, "tok-1");
  a.servico.Responder(kPublicSoft.Caminho, "", fakes::Reply::Status(401, "token expirado"));
  a.Consultar();
  ASSERT_EQ(a.servico.Requisicoes().size(), 2u);
  EXPECT_EQ(a.servico.Requisicoes()[1].Cabecalho("token"), "tok-1");
  EXPECT_FALSE(a.Resposta().Sucesso);
  EXPECT_TRUE(a.nfse.WebService().GerarToken.Token.empty());
}

// A plain-text reply is one error of the service with an empty code; a SOAP
// fault's body is read as the answer (no notes).
TEST(PublicSoft, RespostaEmTexto) {
  testnfse::AmbienteDialeto a(kPublicSoft);
  a.servico.Responder(kPublicSoft.Caminho, "", fakes::Reply::Ok("Servico fora do ar & em manutencao", "text/plain"));
  a.Consultar();
  const auto& r = a.Resposta();
  EXPECT_FALSE(r.Sucesso);
  ASSERT_GE(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0).Codigo, "");
  EXPECT_EQ(r.Erros.Items(0).Descricao, "Servico fora do ar & em manutencao");
  EXPECT_EQ(a.nfse.NotasFiscais().Count(), 0);
}

// Every operation: its path, the batch after an XML declaration.
TEST(PublicSoft, OutrasOperacoes) {
  using enum TMetodo;
  const std::vector<std::pair<TMetodo, std::string>> caminhos{
      {tmRecepcionar, "enviar-lote-rps-envio"},
      {tmRecepcionarSincrono, "enviar-lote-rps-sincrono-envio"},
      {tmGerar, "gerar-nfse-envio"},
      {tmConsultarLote, "consultar-lote-rps-envio"},
      {tmConsultarNFSePorRps, "consultar-nfse-rps-envio"},
      {tmConsultarNFSeServicoPrestado, "consultar-nfse-servico-prestado-envio"},
      {tmConsultarNFSeServicoTomado, "consultar-nfse-servico-tomado-envio"},
      {tmCancelarNFSe, "cancelar-nfse-envio"},
      {tmSubstituirNFSe, "substituir-nfse-envio"}};
  std::vector<testnfse::TOperacaoDialeto> ops;
  for (const auto& [metodo, caminho] : caminhos)
    ops.push_back({.Metodo = metodo, .Acao = "", .Trechos = {}, .Caminho = "/ws/api/" + caminho});
  ops[0].Trechos = {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><EnviarLoteRpsEnvio",
                    "<LoteRps versao=\"2.00\"><NumeroLote>12</NumeroLote>"};
  ops[2].Trechos = {"<GerarNfseEnvio><Rps>"};
  testnfse::TestarOperacoes(kPublicSoft, ops, testnfse::EmbrulhoResposta({}, testnfse::TFormaResposta::Xml, false));
}

}  // namespace
}  // namespace nfse
