#include "nfse/providers/SigCorp.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

const testnfse::TCasoDialeto kSigCorp{
    .Pasta = "sigcorp",
    .Provedor = "SigCorp",
    .Versao = "2.04",
    .Classe = "TVORuNFSeProviderSigCorp204",
    .Acao = "#ConsultarNfseServicoTomado",
    .NameSpace = "xmlns:ws=\"\"",
};

NFSE_TESTES_DIALETO(SigCorp, kSigCorp)

}  // namespace
}  // namespace nfse
