/*
 * Describes the PRODAUB 2.04 dialect as a harness case and hands it to the shared dialect test
 * macro.
 */
#include "nfse/providers/PRODAUB.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// Fixtures come from the prodaub folder; messages are expected with the ABRASF namespace bound to
// the "nfse" prefix.
const testnfse::TCasoDialeto kPRODAUB{
    .Pasta = "prodaub",
    .Provedor = "PRODAUB",
    .Versao = "2.04",
    .Classe = "TVORuNFSeProviderPRODAUB204",
    .Acao = "http://nfse.abrasf.org.br/ConsultarNfseServicoTomado",
    .NameSpace = "xmlns:nfse=\"http://nfse.abrasf.org.br\"",
};

NFSE_TESTES_DIALETO(PRODAUB, kPRODAUB)

}  // namespace
}  // namespace nfse
