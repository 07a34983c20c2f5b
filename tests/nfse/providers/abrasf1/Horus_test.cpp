#include "nfse/providers/abrasf1/Horus.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

using enum TMetodo;

constexpr const char* kServico = "https://campinaverde.horusnfse.com.br/service?wsdl";

// The municipality's alias names the service: namespace and actions.
const testnfse::TCasoDialeto kHorus{
    .Pasta = "horus",
    .Provedor = "Horus",
    .Versao = "1.00",
    .Classe = "TVORuNFSeProviderHorus",
    .Acao = std::string(kServico) + "#ConsultarNfseEnvio",
    .NameSpace = "xmlns:ser=\"" + std::string(kServico) + "\"",
    .SecaoExtra = "Params=AliasCidade:campinaverde\n",
    .Consulta = testnfse::TConsultaDialeto::Periodo,
    .Recusada = &testnfse::RecusarToken,
};

NFSE_TESTES_DIALETO(Horus, kHorus)
NFSE_TESTES_FALHAS(Horus, kHorus)
NFSE_TESTES_OPERACOES(Horus, kHorus,
                      testnfse::OperacoesABRASFv1({
                          {tmRecepcionar, std::string(kServico) + "#EnviarLoteRpsEnvio"},
                          {tmConsultarSituacao, std::string(kServico) + "#ConsultarSituacaoLoteRpsEnvio"},
                          {tmConsultarLote, std::string(kServico) + "#ConsultarLoteRpsEnvio"},
                          {tmConsultarNFSePorRps, std::string(kServico) + "#ConsultarNfseRpsEnvio"},
                          {tmCancelarNFSe, std::string(kServico) + "#CancelarNfseEnvio"},
                      }))

}  // namespace
}  // namespace nfse
