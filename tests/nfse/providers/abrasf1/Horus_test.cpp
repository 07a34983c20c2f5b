#include "nfse/providers/abrasf1/Horus.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {
namespace abrasf1_Horus_test {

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

// In homologation the alias is "teste", whatever the municipality's.
TEST(Horus, AliasDeHomologacao) {
  EXPECT_NE(testnfse::CorpoEmHomologacao(kHorus).find("xmlns:ser=\"https://teste.horusnfse.com.br/service?wsdl\""),
            std::string::npos);
  testnfse::AmbienteDialeto a(kHorus);
  a.nfse.Configuracoes().WebServices().SetAmbiente(dfe::TpcnTipoAmbiente::taHomologacao);
  a.servico.Responder("/ws", "", testnfse::RespostaFixture("nfse/horus/resposta-vazia.xml"));
  a.Consultar();
  ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
  EXPECT_EQ(a.servico.Requisicoes()[0].acao, "https://teste.horusnfse.com.br/service?wsdl#ConsultarNfseEnvio");
}

}  // namespace abrasf1_Horus_test
}  // namespace
}  // namespace nfse
