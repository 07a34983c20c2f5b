// The classes of the ABRASF 1 dialects of this folder that the factory
// builds for their rows of the class table: the class itself (not a parent
// or the base), at every version its rows name; a version no row names
// gives no provider. And the municipalities of the embedded table served by
// them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "nfse/framework/AmbienteNFSe.h"
#include "nfse/framework/ProviderManager.h"
#include "nfse/providers/RegistroProvedores.h"
#include "nfse/providers/abrasf1/Betha.h"
#include "nfse/providers/abrasf1/ISSNet.h"
#include "nfse/providers/abrasf1/ISSSJP.h"
#include "nfse/providers/abrasf1/ISSSalvador.h"
#include "nfse/providers/abrasf1/Kalana.h"
#include "nfse/providers/abrasf1/Lexsom.h"
#include "nfse/providers/abrasf1/MetropolisWeb.h"
#include "nfse/providers/abrasf1/NFEletronica.h"
#include "nfse/providers/abrasf1/NFSeBrasil.h"
#include "nfse/providers/abrasf1/Publica.h"
#include "nfse/providers/abrasf1/SimplISS.h"
#include "nfse/providers/abrasf1/SpeedGov.h"
#include "nfse/providers/abrasf1/Thema.h"
#include "nfse/providers/abrasf1/Tinus.h"
#include "support/TempDir.h"

namespace nfse {
namespace {

struct Caso {
  TnfseProvedor provedor;
  std::vector<TVersaoNFSe> versoes;  // versions the class serves
  const std::type_info& classe;
};

TEST(FabricaDialetosAbrasf1, CadaClasseParaAsSuasVersoes) {
  using P = TnfseProvedor;
  using V = TVersaoNFSe;
  const std::vector<V> todas{V::ve100, V::ve101, V::ve102, V::ve103, V::ve200, V::ve201, V::ve202, V::ve203, V::ve204};
  const Caso casos[] = {
      {P::proISSSalvador, todas, typeid(TVORuNFSeProviderISSSalvador)},
      {P::proISSSJP, todas, typeid(TVORuNFSeProviderISSSJP)},
      {P::proKalana, todas, typeid(TVORuNFSeProviderKalana)},
      {P::proLexsom, todas, typeid(TVORuNFSeProviderLexsom)},
      {P::proMetropolisWeb, todas, typeid(TVORuNFSeProviderMetropolisWeb)},
      {P::proNFEletronica, todas, typeid(TVORuNFSeProviderNFEletronica)},
      {P::proNFSeBrasil, todas, typeid(TVORuNFSeProviderNFSeBrasil)},
      {P::proPublica, todas, typeid(TVORuNFSeProviderPublica)},
      {P::proSpeedGov, todas, typeid(TVORuNFSeProviderSpeedGov)},
      {P::proThema, todas, typeid(TVORuNFSeProviderThema)},
      {P::proTinus, {V::ve100, V::ve101}, typeid(TVORuNFSeProviderTinus)},
      {P::proTinus, {V::ve102}, typeid(TVORuNFSeProviderTinus102)},
      {P::proBetha, {V::ve100}, typeid(TVORuNFSeProviderBetha)},
      {P::proBetha, {V::ve202}, typeid(TVORuNFSeProviderBetha202)},
      {P::proISSNet, {V::ve100}, typeid(TVORuNFSeProviderISSNet)},
      {P::proISSNet, {V::ve204}, typeid(TVORuNFSeProviderISSNet204)},
      {P::proSimplISS, {V::ve100}, typeid(TVORuNFSeProviderSimplISS)},
      {P::proSimplISS, {V::ve203}, typeid(TVORuNFSeProviderSimplISS203)},
  };
  testsupport::ScopedAppHome home;
  RegistrarProvedoresNFSe();
  TVORuNFSe nfse;
  for (const Caso& c : casos)
    for (V v : todas) {
      SCOPED_TRACE(std::string(kNomesProvedores[static_cast<int>(c.provedor)]) + " " + VersaoNFSeToTexto(v));
      nfse.Configuracoes().Geral().Provedor = c.provedor;
      nfse.Configuracoes().Geral().Versao = v;
      const auto provedor = TVORuNFSeProviderManager::GetProvider(nfse);
      const bool serve = std::find(c.versoes.begin(), c.versoes.end(), v) != c.versoes.end();
      if (serve) {
        ASSERT_TRUE(provedor);
        EXPECT_EQ(typeid(*provedor), c.classe);
      } else if (c.versoes.size() < todas.size() && provedor) {
        // Another class of the provider, or none.
        EXPECT_NE(typeid(*provedor), c.classe);
      }
    }
  // The multi-version providers at a version no class serves.
  for (P p : {P::proTinus, P::proBetha, P::proISSNet, P::proSimplISS}) {
    nfse.Configuracoes().Geral().Provedor = p;
    nfse.Configuracoes().Geral().Versao = V::ve201;
    EXPECT_FALSE(TVORuNFSeProviderManager::GetProvider(nfse));
  }
}

// Municipalities of the embedded table on these dialects.
TEST(FabricaDialetosAbrasf1, MunicipiosDaTabela) {
  const std::pair<int, const char*> casos[] = {
      {2927408, "TVORuNFSeProviderISSSalvador"},    // Salvador
      {2919207, "TVORuNFSeProviderMetropolisWeb"},  // Lauro de Freitas
      {2408003, "TVORuNFSeProviderTinus"},          // Mossoró, 1.00
      {5300108, "TVORuNFSeProviderISSNet204"},      // Brasília
      {4202404, "TVORuNFSeProviderSimplISS203"},    // Blumenau
  };
  testsupport::ScopedAppHome home;
  RegistrarProvedoresNFSe();
  for (const auto& [ibge, classe] : casos) {
    TVORuNFSe c;
    c.Configuracoes().Geral().SetCodigoMunicipio(ibge);
    ASSERT_TRUE(c.Provider()) << ibge;
    EXPECT_EQ(c.Provider()->NomeClasse(), classe);
  }
}

}  // namespace
}  // namespace nfse
