#include "nfse/providers/abrasf1/ISSCuritiba.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {
namespace abrasf1_ISSCuritiba_test {

std::string Acao(const char* operacao) {
  return std::string(TVORuNFSeProviderISSCuritiba::kNameSpaceServico) + operacao;
}

// SOAP 1.2: the message as plain XML inside "ConsultarNfse" of the service's
// namespace, the action in the content type; the answer at
// "ConsultarNfseResult".
const testnfse::TCasoDialeto kISSCuritiba{
    .Pasta = "isscuritiba",
    .Provedor = "ISSCuritiba",
    .Versao = "1.00",
    .Classe = "TVORuNFSeProviderISSCuritiba",
    .Acao = Acao("ConsultarNfse"),
    .NameSpace = "<ConsultarNfse xmlns=\"http://iss.curitiba.pr.gov.br/\"><ConsultarNfseEnvio",
    .SchemaNameSpace = TVORuNFSeProviderISSCuritiba::kNameSpaceMensagens,
    .Consulta = testnfse::TConsultaDialeto::Periodo,
    .Recusada = &testnfse::RecusarToken,
    .Soap12 = true,
};

NFSE_TESTES_DIALETO(ISSCuritiba, kISSCuritiba)
NFSE_TESTES_FALHAS(ISSCuritiba, kISSCuritiba)
NFSE_TESTES_OPERACOES(
    ISSCuritiba, kISSCuritiba,
    testnfse::OperacoesABRASFv1(testnfse::AcoesABRASFv1(std::string(TVORuNFSeProviderISSCuritiba::kNameSpaceServico))))

}  // namespace abrasf1_ISSCuritiba_test
}  // namespace
}  // namespace nfse
