/*
 * Runs the shared dialect suite twice for SmarAPD: 2.03 with an empty action and 2.04 with the
 * ABRASF services-taken action. Both cases declare the "nfse" prefix as the ABRASF namespace, and
 * each has its own fixture folder.
 */
#include "nfse/providers/SmarAPD.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

const testnfse::TCasoDialeto kSmarAPD203{
    .Pasta = "smarapd",
    .Provedor = "SmarAPD",
    .Versao = "2.03",
    .Classe = "TVORuNFSeProviderSmarAPD203",
    .Acao = "",
    .NameSpace = "xmlns:nfse=\"http://nfse.abrasf.org.br\"",
};

NFSE_TESTES_DIALETO(SmarAPD203, kSmarAPD203)

const testnfse::TCasoDialeto kSmarAPD204{
    .Pasta = "smarapd204",
    .Provedor = "SmarAPD",
    .Versao = "2.04",
    .Classe = "TVORuNFSeProviderSmarAPD204",
    .Acao = "http://nfse.abrasf.org.br/ConsultarNfseServicoTomado",
    .NameSpace = "xmlns:nfse=\"http://nfse.abrasf.org.br\"",
};

NFSE_TESTES_DIALETO(SmarAPD204, kSmarAPD204)

}  // namespace
}  // namespace nfse
