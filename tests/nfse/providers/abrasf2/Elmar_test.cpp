#include "nfse/providers/abrasf2/Elmar.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// ABRASF 2 over REST: the consults post the ABRASF request form to the
// service address, with the access key as a Bearer authorization.
const testnfse::TCasoDialeto kElmar{
    .Pasta = "elmar",
    .Provedor = "Elmar",
    .Versao = "2.02",
    .Classe = "TVORuNFSeProviderElmar202",
    .Acao = "",
    .NameSpace = "<nfse:ConsultarNfseServicoTomadoRequest><nfseCabecMsg>",
    .Preparar =
        [](TVORuNFSe& n) {
          n.Configuracoes().Geral().Emitente.WSUser = "loja 1/a";
          n.Configuracoes().Geral().Emitente.WSChaveAcesso = "token-123";
        },
    .FalhaSoapComoResposta = true,
};

NFSE_TESTES_DIALETO(Elmar, kElmar)
NFSE_TESTES_FALHAS(Elmar, kElmar, {.SempreX999 = true})

const std::string kCaminhoRps = "/ws/loja 1/a/api/Rps/Xml/11222333000181";

// The issues post the bare "LoteRps" to the user's and CNPJ's path (the
// synchronous batch in the request form, to the same path); their answer is
// read as the others' (the batch's protocol, the note returned into the note
// issued). The other operations post to the service address.
TEST(Elmar, OutrasOperacoes) {
  std::vector<testnfse::TOperacaoDialeto> ops;
  for (const auto& [metodo, op] : testnfse::OperacoesAbrasf2())
    ops.push_back({.Metodo = metodo, .Acao = "", .Trechos = {"<nfse:" + op + "Request><nfseCabecMsg>"}});
  for (int i : {0, 2}) ops[i].Trechos = {"<LoteRps><Rps><InfDeclaracaoPrestacaoServico"};
  for (int i : {0, 1, 2}) ops[i].Caminho = kCaminhoRps;
  testnfse::TestarOperacoes(kElmar, ops, testnfse::EmbrulhoResposta({"outputXML"}, testnfse::TFormaResposta::Escapada, false));
}

// The answer, as the body of the reply: the service's messages are
// error rows (with an HTTP error status too), an HTTP error status without
// them is one, and the returned note goes into the note issued. A refused
// issue is no success and loads nothing.
TEST(Elmar, RespostaDaEmissao) {
  const std::string ns = " xmlns=\"http://www.abrasf.org.br/nfse.xsd\"";
  const std::string mensagens = "<GerarNfseResposta" + ns +
                                "><ListaMensagemRetorno><MensagemRetorno><Codigo>E160</Codigo><Mensagem>RPS já "
                                "convertido</Mensagem><Correcao>Consulte a nota</Correcao></MensagemRetorno>"
                                "</ListaMensagemRetorno></GerarNfseResposta>";
  struct Caso {
    const char* nome;
    fakes::Reply resposta;
    std::vector<std::string> erros;  // "Codigo: Descricao"; one ending in "*": its start
    std::string nota;                // the number the issued note ends with
  };
  auto com = [](int status, const std::string& corpo, const std::string& tipo) {
    fakes::Reply r = fakes::Reply::Ok(corpo, tipo);
    r.status = status;
    return r;
  };
  const std::vector<Caso> casos{
      {"mensagem do serviço", com(200, mensagens, "application/xml"), {"E160: RPS já convertido"}, ""},
      {"mensagem com estado de erro", com(400, mensagens, "application/xml"), {"E160: RPS já convertido"}, ""},
      {"estado de erro com texto", com(401, "Token inválido", "text/plain"), {"X999: Erro de Conexão: HTTP 401 - Token inválido"}, ""},
      {"página de erro", fakes::FakeNFSe::PaginaHtml(500, "Erro interno"), {"X999: *"}, ""},
      {"nota devolvida", com(200, testnfse::RespostaAbrasf2(TMetodo::tmGerar), "application/xml"), {}, "101"},
      {"recebida sem nota", com(201, "<GerarNfseResposta" + ns + "/>", "application/xml"), {}, ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    testnfse::AmbienteDialeto a(kElmar);
    a.servico.Responder(kCaminhoRps, "", c.resposta);
    TNFSe& nota = a.nfse.NotasFiscais().New().NFSe();
    nota.IdentificacaoRps.Numero = "7";
    nota.IdentificacaoRps.Serie = "A";
    a.nfse.Emitir("12", TmodoEnvio::meUnitario);
    ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
    const auto& r = a.nfse.WebService().Emite;
    const std::vector<std::string> linhas = testnfse::Linhas(r.Erros);
    ASSERT_EQ(linhas.size(), c.erros.size()) << ::testing::PrintToString(linhas);
    for (std::size_t i = 0; i < linhas.size(); ++i) {
      const std::string& e = c.erros[i];
      if (e.back() == '*')
        EXPECT_EQ(linhas[i].substr(0, e.size() - 1), e.substr(0, e.size() - 1));
      else
        EXPECT_EQ(linhas[i], e);
    }
    EXPECT_EQ(r.Sucesso, c.erros.empty());
    ASSERT_EQ(a.nfse.NotasFiscais().Count(), 1);
    EXPECT_EQ(a.nfse.NotasFiscais().Items(0).NFSe().Numero, c.nota);
  }
}

// The request: the path with the user percent-encoded, POST,
// "application/xml", the Bearer key; the RPS on one line.
TEST(Elmar, PedidoDaEmissao) {
  testnfse::AmbienteDialeto a(kElmar);
  a.servico.Responder(kCaminhoRps, "", fakes::Reply::Ok("<ok/>", "application/xml"));
  TNFSe& nota = a.nfse.NotasFiscais().New().NFSe();
  nota.IdentificacaoRps.Numero = "7";
  nota.Servico.Discriminacao = "Linha um\r\nLinha dois";
  auto& r = a.nfse.WebService().Emite;
  r.NumeroLote = "12";
  r.ModoEnvio = TmodoEnvio::meUnitario;
  a.nfse.Provider()->Emite();
  ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
  const auto q = a.servico.Requisicoes()[0];
  EXPECT_EQ(q.method, "POST");
  EXPECT_EQ(q.target, "/ws/loja%201%2Fa/api/Rps/Xml/11222333000181");
  EXPECT_EQ(q.contentType, "application/xml");
  EXPECT_EQ(q.authorization, "Bearer token-123");
  EXPECT_EQ(q.body.rfind("<LoteRps><Rps>", 0), 0u) << q.body;
  EXPECT_EQ(q.body.find('\n'), std::string::npos);
  EXPECT_TRUE(r.Sucesso);
}

// Limits of the issue ("X002" without notes, "X003" above the maximum)
// send nothing; without a key the header is "Bearer " alone.
TEST(Elmar, LimitesEChaveVazia) {
  testnfse::TCasoDialeto c = kElmar;
  c.Preparar = nullptr;
  testnfse::AmbienteDialeto a(c);
  auto& r = a.nfse.WebService().Emite;
  r.ModoEnvio = TmodoEnvio::meLoteSincrono;
  r.NumeroLote = "1";
  a.nfse.Provider()->Emite();
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0).Codigo, "X002");
  for (int i = 0; i < 3; ++i) a.nfse.NotasFiscais().New();
  a.nfse.Provider()->ConfigGeral().NumMaxRpsEnviar = 2;
  a.nfse.Provider()->Emite();
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0).Descricao, "Conjunto de RPS transmitidos (máximo de 2 RPS) excedido. Quantidade atual: 3");
  EXPECT_TRUE(a.servico.Requisicoes().empty());

  a.servico.Responder("/ws", "", fakes::FakeNFSe::Vazia());
  a.Consultar();
  ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
  EXPECT_EQ(a.servico.Requisicoes()[0].authorization, "Bearer");
}

}  // namespace
}  // namespace nfse
