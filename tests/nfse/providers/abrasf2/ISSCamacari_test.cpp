#include "nfse/providers/abrasf2/ISSCamacari.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// Its reply with notes comes in a CDATA section of "outputXML", the other
// replies escaped.
const testnfse::TCasoDialeto kISSCamacari{
    .Pasta = "isscamacari",
    .Provedor = "ISSCamacari",
    .Versao = "2.01",
    .Classe = "TVORuNFSeProviderISSCamacari201",
    .Acao = "http://nfse.abrasf.org.br/ConsultarNfseServicoTomado",
    .NameSpace = "xmlns:nfse=\"http://nfse.abrasf.org.br\"",
};

NFSE_TESTES_DIALETO(ISSCamacari, kISSCamacari)

TEST(DialetoISSCamacari, Operacoes) { testnfse::TestarOperacoes(kISSCamacari, testnfse::LinhasPadraoABRASFv2()); }

TEST(DialetoISSCamacari, Falhas) {
  testnfse::TestarFalhas(kISSCamacari, {.Operacao = {.Metodo = TMetodo::tmConsultarNFSeServicoTomado, .Acao = kISSCamacari.Acao}, .PaginaX999 = true});
}

// Camaçari is served by this provider in the embedded table, whatever the
// version; an issue signs its RPS while the consult goes unsigned.
TEST(DialetoISSCamacari, MunicipioDaTabelaEAssinaturas) {
  testsupport::ScopedAppHome home;
  RegistrarProvedoresNFSe();
  TVORuNFSe c;
  c.Configuracoes().Geral().SetCodigoMunicipio(2905701);
  ASSERT_TRUE(c.Provider());
  EXPECT_EQ(c.Provider()->NomeClasse(), "TVORuNFSeProviderISSCamacari201");
  const TConfigAssinar& s = c.Provider()->ConfigAssinar();
  EXPECT_TRUE(s.Rps && s.LoteRps && s.CancelarNFSe && s.RpsGerarNFSe && s.RpsSubstituirNFSe);
  EXPECT_FALSE(s.SubstituirNFSe || s.ConsultarNFSeServicoTomado);
}

}  // namespace
}  // namespace nfse
