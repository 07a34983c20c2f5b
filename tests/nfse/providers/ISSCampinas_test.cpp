/*
 * Runs the shared dialect test suite for ISSCampinas 2.03, with its fixtures in isscampinas,
 * signed messages, and the nfse-prefixed ABRASF namespace.
 */
#include "nfse/providers/ISSCampinas.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

const testnfse::TCasoDialeto kCampinas{
    .Pasta = "isscampinas",
    .Provedor = "ISSCampinas",
    .Versao = "2.03",
    .Classe = "TVORuNFSeProviderISSCampinas203",
    .Acao = "",
    .NameSpace = "xmlns:nfse=\"http://nfse.abrasf.org.br\"",
    .SchemaNameSpace = "",
    .Assinado = true,
};

NFSE_TESTES_DIALETO(ISSCampinas, kCampinas)

}  // namespace
}  // namespace nfse
