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

// The refusal of a request whose namespace and actions would be built
// without the municipality's alias.
const std::string kRecusaSemAlias =
    "X999: Erro de Conexão: Não informado \"AliasCidade\" nos parâmetros (\"Params\") da tabela de municípios "
    "para Cidade Teste/SP (IBGE 9999101): o pedido precisa desse valor para o seu namespace e não foi enviado.";

// A production municipality whose table gives no alias (no parameter, or an
// empty one): the service's host would lack its first label, so the consult
// is refused with the row that names the parameter and the municipality,
// and nothing is sent. Homologation's alias is "teste", whatever the table.
TEST(Horus, SemAliasNaProducaoNadaEnviado) {
  struct Caso {
    dfe::TpcnTipoAmbiente ambiente;
    std::string secao;
    std::string acao;  // empty: refused
  };
  using enum dfe::TpcnTipoAmbiente;
  const std::vector<Caso> casos{
      {taProducao, "", ""},
      {taProducao, "Params=AliasCidade:\n", ""},
      {taProducao, "Params=CodigoCidade:9999\n", ""},
      {taHomologacao, "", "https://teste.horusnfse.com.br/service?wsdl#ConsultarNfseEnvio"},
  };
  for (const Caso& x : casos) {
    SCOPED_TRACE("secao \"" + x.secao + "\" " + (x.ambiente == taProducao ? "producao" : "homologacao"));
    testnfse::TCasoDialeto c = kHorus;
    c.SecaoExtra = x.secao;
    const dfe::TpcnTipoAmbiente ambiente = x.ambiente;
    c.Preparar = [ambiente](TVORuNFSe& n) { n.Configuracoes().WebServices().SetAmbiente(ambiente); };
    testnfse::AmbienteDialeto a(c);
    a.servico.ResponderPadrao(testnfse::RespostaFixture("nfse/horus/resposta-vazia.xml"));
    a.Consultar();
    if (x.acao.empty()) {
      EXPECT_TRUE(a.servico.Requisicoes().empty());
      EXPECT_EQ(testnfse::Linhas(a.RespostaDaConsulta().Erros), std::vector<std::string>{kRecusaSemAlias});
    } else {
      ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
      EXPECT_EQ(a.servico.Requisicoes()[0].acao, x.acao);
    }
  }
}

}  // namespace abrasf1_Horus_test
}  // namespace
}  // namespace nfse
