/*
 * Tests the Digifred ABRASF 2.00 dialect: the shared suites plus every other ABRASF 2 operation
 * sent as "ns2:<op>Request" under the abrasf.org.br action base, with replies wrapped in
 * "outputXML".
 */
#include "nfse/providers/abrasf2/Digifred.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

const testnfse::TCasoDialeto kDigifred{
    .Pasta = "digifred",
    .Provedor = "Digifred",
    .Versao = "2.00",
    .Classe = "TVORuNFSeProviderDigifred200",
    .Acao = "http://nfse.abrasf.org.br/ConsultarNfseServicoTomado",
    .NameSpace = "xmlns:ns2=\"http://nfse.abrasf.org.br\"",
};

// The shared suites run with SempreX999 set for the failures.
NFSE_TESTES_DIALETO(Digifred, kDigifred)
NFSE_TESTES_FALHAS(Digifred, kDigifred, {.SempreX999 = true})

// Every other operation: "ns2:<op>Request" with the escaped 2.00 header;
// the range consult of one number also sends its final number.
TEST(Digifred, OutrasOperacoes) {
  std::vector<testnfse::TOperacaoDialeto> ops;
  for (const auto& [metodo, op] : testnfse::OperacoesAbrasf2())
    ops.push_back({.Metodo = metodo,
                   .Acao = "http://nfse.abrasf.org.br/" + op,
                   .Trechos = {"<ns2:" + op + "Request><nfseCabecMsg>&lt;cabecalho versao=\"2.00\""}});
  // Index 5 must stay the range consult in the order of OperacoesAbrasf2; the harness asks for 101
  // alone, so both bounds are 101.
  ops[5].Trechos.push_back("&lt;NumeroNfseInicial&gt;101&lt;/NumeroNfseInicial&gt;&lt;NumeroNfseFinal&gt;101");
  testnfse::TestarOperacoes(kDigifred, ops, testnfse::EmbrulhoResposta({"outputXML"}));
}

}  // namespace
}  // namespace nfse
