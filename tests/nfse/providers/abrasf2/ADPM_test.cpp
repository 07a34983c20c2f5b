#include "nfse/providers/abrasf2/ADPM.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// The standard ABRASF 2.03 binding: the request and replies of the
// standard binding's folder. No municipality of the embedded table names
// this provider: the harness's table, read from a file, does.
const testnfse::TCasoDialeto kADPM{
    .Pasta = "abrasf2",
    .Provedor = "ADPM",
    .Versao = "2.03",
    .Classe = "TVORuNFSeProviderADPM203",
    .Acao = "http://nfse.abrasf.org.br/ConsultarNfseServicoTomado",
    .NameSpace = "xmlns:nfse=\"http://nfse.abrasf.org.br\"",
    .Preparar = [](TVORuNFSe& n) { n.Configuracoes().Geral().Emitente.WSChaveAutoriz = "chave-adpm"; },
};

NFSE_TESTES_DIALETO(ADPM, kADPM)
NFSE_TESTES_FALHAS(ADPM, kADPM, {.SempreX999 = true})

// Every operation carries the authorization key, as it is, in the HTTP
// header "Authorization"; each RPS is signed, the batch is not.
TEST(ADPM, OutrasOperacoesComAutorizacao) {
  std::vector<testnfse::TOperacaoDialeto> ops;
  for (const auto& [metodo, op] : testnfse::OperacoesAbrasf2())
    ops.push_back({.Metodo = metodo,
                   .Acao = "http://nfse.abrasf.org.br/" + op,
                   .Trechos = {"<nfse:" + op + "Request><nfseCabecMsg>&lt;cabecalho versao=\"2.03\""}});
  testnfse::TestarOperacoes(kADPM, ops, testnfse::EmbrulhoResposta({"outputXML"}));

  testnfse::AmbienteDialeto a(kADPM);
  a.servico.Responder("/ws", "", testnfse::EmbrulhoResposta({"outputXML"})(TMetodo::tmRecepcionar,
                                                                             testnfse::RespostaAbrasf2(TMetodo::tmRecepcionar)));
  a.nfse.NotasFiscais().New().NFSe().IdentificacaoRps.Numero = "7";
  auto& r = a.nfse.WebService().Emite;
  r.NumeroLote = "12";
  r.ModoEnvio = TmodoEnvio::meLoteAssincrono;
  a.nfse.Provider()->Emite();
  ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
  EXPECT_EQ(a.servico.Requisicoes()[0].authorization, "chave-adpm");
  // One signature, closing the RPS.
  const std::string& envio = r.ArquivoEnvio;
  EXPECT_NE(envio.find("</Signature></Rps>"), std::string::npos) << envio;
  EXPECT_EQ(envio.find("</Signature>"), envio.rfind("</Signature>")) << envio;
}

}  // namespace
}  // namespace nfse
