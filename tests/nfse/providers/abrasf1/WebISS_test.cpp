#include "nfse/providers/abrasf1/WebISS.h"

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
TEST(DialetoWebISS, RespostaEmCDATA) { testnfse::TestarRespostaEmCDATA(kWebISS); }

// 1.00 asks the notes issued in a period through its own interface, the
// message in the ABRASF namespace of path "/nfse", validated against the
// schema of that operation.
const testnfse::TCasoDialeto kWebISS100{
    .Pasta = "webiss100",
    .Provedor = "WebISS",
    .Versao = "1.00",
    .Classe = "TVORuNFSeProviderWebISS",
    .Acao = "http://tempuri.org/INfseServices/ConsultarNfse",
    .NameSpace = "xmlns=\"http://tempuri.org/\"",
    .Schema = "WebISS/1.00/servico_consultar_nfse_envio.xsd",
    .SchemaNameSpace = "http://www.abrasf.org.br/nfse",
    .Consulta = testnfse::TConsultaDialeto::Periodo,
    .Recusada = &testnfse::RecusarToken,
};

NFSE_TESTES_DIALETO(WebISS100, kWebISS100)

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
