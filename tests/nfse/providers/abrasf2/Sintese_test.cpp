#include "nfse/providers/abrasf2/Sintese.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// Wrappers named after the messages; without a SOAP action in the
// municipality table its namespace is the actions' base.
const testnfse::TCasoDialeto kSintese{
    .Pasta = "sintese",
    .Provedor = "Sintese",
    .Versao = "2.04",
    .Classe = "TVORuNFSeProviderSintese204",
    .Acao = "http://www.sintese.test/nfse/ConsultarNfseServicoTomado",
    .NameSpace = "xmlns:nfse=\"http://nfse.abrasf.org.br\"",
    .SecaoExtra = "ProNameSpace=http://www.sintese.test/nfse\n",
};

NFSE_TESTES_DIALETO(Sintese, kSintese)
NFSE_TESTES_FALHAS(Sintese, kSintese)


// The municipality's SOAP action of the environment (else its namespace),
// with a "/" added when it has none; without either the bare operation
// name, no base made up.
TEST(Sintese, AcaoDaTabela) {
  for (const auto& [secao, acao] : std::vector<std::pair<std::string, std::string>>{
           {"ProSoapAction=http://ws.cidade.test/nfse\n", "http://ws.cidade.test/nfse/ConsultarNfseRps"},
           {"ProSoapAction=http://ws.cidade.test/nfse/\n", "http://ws.cidade.test/nfse/ConsultarNfseRps"},
           {"ProNameSpace=http://ws.cidade.test/ns\n", "http://ws.cidade.test/ns/ConsultarNfseRps"},
           {"", "ConsultarNfseRps"}}) {
    testnfse::TCasoDialeto c = kSintese;
    c.SecaoExtra = secao;
    std::vector<testnfse::TOperacaoDialeto> ops{
        {.Metodo = TMetodo::tmConsultarNFSePorRps, .Acao = acao, .Trechos = {"<nfse:ConsultarNfseRpsEnvio><nfseCabecMsg>"}}};
    testnfse::TestarOperacoes(c, ops, testnfse::EmbrulhoResposta({"outputXML"}));
  }
}

}  // namespace
}  // namespace nfse
