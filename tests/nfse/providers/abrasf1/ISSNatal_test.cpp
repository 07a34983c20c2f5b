#include "nfse/providers/abrasf1/ISSNatal.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// Header (versao 1, versaoDados 1) and message escaped in "nfseCabecMsg" and
// "nfseDadosMsg" of "wsn:ConsultarNfseRequest", the production namespace
// (the municipality table's, as the data gives Natal's), an empty action.
const testnfse::TCasoDialeto kISSNatal{
    .Pasta = "issnatal",
    .Provedor = "ISSNatal",
    .Versao = "1.00",
    .Classe = "TVORuNFSeProviderISSNatal",
    .Acao = "",
    .NameSpace = "xmlns:wsn=\"https://wsnfsev1.natal.rn.gov.br:8444\"",
    .SecaoExtra = "ProNameSpace=https://wsnfsev1.natal.rn.gov.br:8444\n"
                  "HomNameSpace=https://wsnfsev1homologacao.natal.rn.gov.br:8443\n",
    .SchemaNameSpace = "http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd",
    .Consulta = testnfse::TConsultaDialeto::Periodo,
    .Recusada = &testnfse::RecusarToken,
};

NFSE_TESTES_DIALETO(ISSNatal, kISSNatal)
NFSE_TESTES_FALHAS(ISSNatal, kISSNatal)
// Each RPS, the batch and the cancellation signed.
NFSE_TESTES_OPERACOES(ISSNatal, kISSNatal, testnfse::OperacoesABRASFv1())

// The "wsn" namespace follows the environment in use, whatever the address.
TEST(ISSNatal, NamespaceDoAmbiente) {
  EXPECT_NE(testnfse::CorpoEmHomologacao(kISSNatal).find("xmlns:wsn=\"https://wsnfsev1homologacao.natal.rn.gov.br:8443\""),
            std::string::npos);
}

}  // namespace
}  // namespace nfse
