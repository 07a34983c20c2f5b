#include "nfse/providers/WebISS.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

const testnfse::TCasoDialeto kWebISS{
    .Pasta = "webiss",
    .Provedor = "WebISS",
    .Versao = "2.02",
    .Classe = "TVORuNFSeProviderWebISS202",
    .Acao = "http://nfse.abrasf.org.br/ConsultarNfseServicoTomado",
    .NameSpace = "xmlns:nfse=\"http://nfse.abrasf.org.br\"",
};

NFSE_TESTES_DIALETO(WebISS, kWebISS)

// Uberaba and Itabuna are served by this provider in the embedded table;
// a version the provider does not have gives no provider.
TEST(WebISS, MunicipiosEVersoes) {
  testsupport::ScopedAppHome home;
  RegistrarProvedoresNFSe();
  for (int ibge : {3170107, 2914802}) {
    TVORuNFSe componente;
    componente.Configuracoes().Geral().SetCodigoMunicipio(ibge);
    ASSERT_TRUE(componente.Provider()) << ibge;
    EXPECT_EQ(componente.Provider()->NomeClasse(), "TVORuNFSeProviderWebISS202");
    const TConfigAssinar& a = componente.Provider()->ConfigAssinar();
    EXPECT_TRUE(a.Rps && a.LoteRps && a.CancelarNFSe && a.SubstituirNFSe);
    EXPECT_FALSE(a.ConsultarNFSeServicoTomado || a.ConsultarNFSePorFaixa);
  }
}

}  // namespace
}  // namespace nfse
