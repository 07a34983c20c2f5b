// The factory builds each class of the first list of ABRASF 2 dialects
// (ABase to Etherium) for every row of the class table that names it, and
// no provider for a version a dialect does not serve.
#include <gtest/gtest.h>

#include <string>

#include "nfse/providers/abrasf2/ABase.h"
#include "nfse/providers/abrasf2/ADPM.h"
#include "nfse/providers/abrasf2/AEG.h"
#include "nfse/providers/abrasf2/Actcon.h"
#include "nfse/providers/abrasf2/Adm.h"
#include "nfse/providers/abrasf2/Asten.h"
#include "nfse/providers/abrasf2/Centi.h"
#include "nfse/providers/abrasf2/Citta.h"
#include "nfse/providers/abrasf2/Coplan.h"
#include "nfse/providers/abrasf2/DataSmart.h"
#include "nfse/providers/abrasf2/DeISS.h"
#include "nfse/providers/abrasf2/Desenvolve.h"
#include "nfse/providers/abrasf2/Digifred.h"
#include "nfse/providers/abrasf2/Elmar.h"
#include "nfse/providers/abrasf2/EloTech.h"
#include "nfse/providers/abrasf2/Etherium.h"
#include "nfse/providers/abrasf2/eReceita.h"
#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// This fails if the factory maps any listed class name to a different type, or if a dialect with
// classes per version answers a version it lacks.
TEST(PrimeiraListaABRASFv2, CadaClasseParaSuasLinhas) {
  // Each entry pairs a C++ provider type with the class name written in the factory's table. The
  // harness can then check that every row naming that class builds an object of exactly that type.
  // Actcon (2.01, 2.02) and Etherium (2.03, 2.04) appear twice, once per version.
  testnfse::TestarClassesDaFabrica({
      testnfse::ClasseFabrica<TVORuNFSeProviderABase201>("TVORuNFSeProviderABase201"),
      testnfse::ClasseFabrica<TVORuNFSeProviderActcon201>("TVORuNFSeProviderActcon201"),
      testnfse::ClasseFabrica<TVORuNFSeProviderActcon202>("TVORuNFSeProviderActcon202"),
      testnfse::ClasseFabrica<TVORuNFSeProviderAdm201>("TVORuNFSeProviderAdm201"),
      testnfse::ClasseFabrica<TVORuNFSeProviderADPM203>("TVORuNFSeProviderADPM203"),
      testnfse::ClasseFabrica<TVORuNFSeProviderAEG202>("TVORuNFSeProviderAEG202"),
      testnfse::ClasseFabrica<TVORuNFSeProviderAsten202>("TVORuNFSeProviderAsten202"),
      testnfse::ClasseFabrica<TVORuNFSeProviderCenti202>("TVORuNFSeProviderCenti202"),
      testnfse::ClasseFabrica<TVORuNFSeProviderCitta203>("TVORuNFSeProviderCitta203"),
      testnfse::ClasseFabrica<TVORuNFSeProviderCoplan201>("TVORuNFSeProviderCoplan201"),
      testnfse::ClasseFabrica<TVORuNFSeProviderDataSmart202>("TVORuNFSeProviderDataSmart202"),
      testnfse::ClasseFabrica<TVORuNFSeProviderDeISS203>("TVORuNFSeProviderDeISS203"),
      testnfse::ClasseFabrica<TVORuNFSeProviderDesenvolve203>("TVORuNFSeProviderDesenvolve203"),
      testnfse::ClasseFabrica<TVORuNFSeProviderDigifred200>("TVORuNFSeProviderDigifred200"),
      testnfse::ClasseFabrica<TVORuNFSeProviderElmar202>("TVORuNFSeProviderElmar202"),
      testnfse::ClasseFabrica<TVORuNFSeProviderEloTech203>("TVORuNFSeProviderEloTech203"),
      testnfse::ClasseFabrica<TVORuNFSeProvidereReceita202>("TVORuNFSeProvidereReceita202"),
      testnfse::ClasseFabrica<TVORuNFSeProviderEtherium203>("TVORuNFSeProviderEtherium203"),
      testnfse::ClasseFabrica<TVORuNFSeProviderEtherium204>("TVORuNFSeProviderEtherium204"),
  });
  // The two dialects with classes per version serve no other version.
  for (const char* provedor : {"Actcon", "Etherium"}) {
    // Labels a failure with the provider being checked.
    SCOPED_TRACE(provedor);
    // "2.00" is a version neither Actcon nor Etherium has a class for, so no provider may be
    // selected.
    EXPECT_FALSE(testnfse::ProvedorSelecionado(provedor, "2.00"));
  }
}

}  // namespace
}  // namespace nfse
