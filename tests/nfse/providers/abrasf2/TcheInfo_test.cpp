/*
 * Tests the TcheInfo 2.04 dialect. It offers three operations, uses no client certificate, and
 * puts the municipality, user and token in its header. Beyond the shared suites, it checks the
 * municipality code sent in homologation, that saved files leave the token out, and the actions
 * and wrappers for issuing and cancelling.
 */
#include "nfse/providers/abrasf2/TcheInfo.h"

#include <gtest/gtest.h>


#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// Three operations; the header with the municipality, user and token; no
// client certificate.
const testnfse::TCasoDialeto kTcheInfo{
    .Pasta = "tcheinfo",
    .Provedor = "TcheInfo",
    .Versao = "2.04",
    .Classe = "TVORuNFSeProviderTcheInfo204",
    .Acao = "http://www.abrasf.org.br/nfse.xsdaction/ANFSEWEBSERVICE.CONSULTARNFSERPS",
    .NameSpace = "xmlns:nfse=\"http://www.abrasf.org.br/nfse.xsd\"",
    .Consulta = testnfse::TConsultaDialeto::PorRps,
    .CertificadoCliente = false,
    .Preparar =
        [](TVORuNFSe& n) {
          n.Configuracoes().Geral().Emitente.WSUser = "usuario";
          // The ampersand in the token gives the file check below an escaped form it can search
          // for.
          n.Configuracoes().Geral().Emitente.WSSenha = "tok&en";
        },
    .ServicoTomadoRecusado = true,
};

NFSE_TESTES_DIALETO(TcheInfo, kTcheInfo)
NFSE_TESTES_FALHAS(TcheInfo, kTcheInfo)


// Homologation sends "9999999"; the saved request keeps the token out.
TEST(TcheInfo, HomologacaoETokenForaDosArquivos) {
  testnfse::TCasoDialeto c = kTcheInfo;
  // The base Preparar is copied and called first, so the credentials are still set when the
  // environment switches to homologation.
  const auto preparar = c.Preparar;
  c.Preparar = [preparar](TVORuNFSe& n) {
    preparar(n);
    n.Configuracoes().WebServices().SetAmbiente(dfe::TpcnTipoAmbiente::taHomologacao);
  };
  testnfse::AmbienteDialeto a(c);
  a.nfse.Configuracoes().WebServices().Salvar = true;
  a.Responder("resposta-vazia.xml");
  a.Consultar();
  ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
  EXPECT_NE(a.servico.Requisicoes()[0].body.find("&lt;CodigoIBGE&gt;9999999&lt;"), std::string::npos);
  int arquivos = 0;
  // Every saved file is checked for the doubly escaped token, not only the ones that hold the
  // header; arquivos counts only the latter.
  for (const auto& [caminho, texto] : a.ArquivosSalvos()) {
    if (texto.find("CodigoIBGE") != std::string::npos) ++arquivos;
    EXPECT_EQ(texto.find("tok&amp;amp;en"), std::string::npos) << caminho;
  }
  EXPECT_GE(arquivos, 1);
}

TEST(TcheInfo, OutrasOperacoes) {
  using enum TMetodo;
  std::vector<testnfse::TOperacaoDialeto> ops{
      {.Metodo = tmGerar,
       .Acao = "http://www.abrasf.org.br/nfse.xsdaction/ANFSEWEBSERVICE.GERARNFSE",
       .Trechos = {"<nfse:NfseWebService.GERARNFSE><nfse:Nfsecabecmsg>&lt;cabecalho versao=\"1.00\""}},
      {.Metodo = tmCancelarNFSe,
       .Acao = "http://www.abrasf.org.br/nfse.xsdaction/ANFSEWEBSERVICE.CANCELARNFSE",
       .Trechos = {"&lt;InfPedidoCancelamento xmlns="}}};
  // Replies for both operations come wrapped in "Outputxml".
  testnfse::TestarOperacoes(kTcheInfo, ops, testnfse::EmbrulhoResposta({"Outputxml"}));
}

}  // namespace
}  // namespace nfse
