/*
 * Tests the SisPMJP 2.02 dialect. The shared dialect and failure suites run against kSisPMJP, and
 * one more test checks each ABRASF 2 operation the harness lists for its SOAP action and request
 * wrapper.
 */
#include "nfse/providers/abrasf2/SisPMJP.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// The standard binding of version 2.02; prefixes of the answer removed.
const testnfse::TCasoDialeto kSisPMJP{
    .Pasta = "sispmjp",
    .Provedor = "SisPMJP",
    .Versao = "2.02",
    .Classe = "TVORuNFSeProviderSisPMJP202",
    .Acao = "http://nfse.abrasf.org.br/ConsultarNfseServicoTomado",
    .NameSpace = "xmlns:nfse=\"http://nfse.abrasf.org.br\"",
};

NFSE_TESTES_DIALETO(SisPMJP, kSisPMJP)
NFSE_TESTES_FALHAS(SisPMJP, kSisPMJP)


TEST(SisPMJP, OutrasOperacoes) {
  std::vector<testnfse::TOperacaoDialeto> ops;
  for (const auto& [metodo, op] : testnfse::OperacoesAbrasf2())
    ops.push_back({.Metodo = metodo,
                   .Acao = "http://nfse.abrasf.org.br/" + op,
                   .Trechos = {"<nfse:" + op + "Request><nfseCabecMsg>&lt;cabecalho versao=\"2.02\""}});
  testnfse::TestarOperacoes(kSisPMJP, ops, testnfse::EmbrulhoResposta({"outputXML"}));
}

}  // namespace
}  // namespace nfse
