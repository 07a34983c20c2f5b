/*
 * Runs the shared dialect suite for Infisc 2.03, with fixtures in infisc, signed messages, and the
 * ABRASF namespace as the default one.
 */
#include "nfse/providers/Infisc.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

const testnfse::TCasoDialeto kInfisc{
    .Pasta = "infisc",
    .Provedor = "Infisc",
    .Versao = "2.03",
    .Classe = "TVORuNFSeProviderInfisc203",
    .Acao = "",
    .NameSpace = "xmlns=\"http://nfse.abrasf.org.br\"",
    .SchemaNameSpace = "http://nfse.abrasf.org.br",
    .Assinado = true,
};

NFSE_TESTES_DIALETO(Infisc, kInfisc)

}  // namespace
}  // namespace nfse
