// The client, reader and writer each provider class of these dialects
// creates: the classes of its own name, or those of the version it takes
// them from (DSF 2.03 the 2.00 ones, Abaco 1.01 the 1.00 ones, Pronim 2.03
// the 2.02 ones, fintelISS 2.02 the 2.00 client, Infisc 1.01 the 1.00
// client and reader).
#include <gtest/gtest.h>

#include "nfse/providers/abrasf1/Abaco.h"
#include "nfse/providers/abrasf1/DSF.h"
#include "nfse/providers/abrasf1/Pronim.h"
#include "nfse/providers/abrasf1/SilTecnologia.h"
#include "nfse/providers/abrasf1/Tiplan.h"
#include "nfse/providers/abrasf1/WebISS.h"
#include "nfse/providers/abrasf2/EL.h"
#include "nfse/providers/abrasf2/FintelISS.h"
#include "nfse/providers/abrasf2/Fiorilli.h"
#include "nfse/providers/abrasf2/GovDigital.h"
#include "nfse/providers/abrasf2/ISSCampinas.h"
#include "nfse/providers/abrasf2/Infisc.h"
#include "nfse/providers/abrasf2/PRODAUB.h"
#include "nfse/providers/abrasf2/RLZ.h"
#include "nfse/providers/abrasf2/SigCorp.h"
#include "nfse/providers/abrasf2/SmarAPD.h"
#include "nfse/providers/proprios/AssessorPublico.h"
#include "nfse/providers/proprios/EL.h"
#include "nfse/providers/proprios/Governa.h"
#include "nfse/providers/proprios/ISSBarueri.h"
#include "nfse/providers/proprios/ISSMap.h"
#include "nfse/providers/proprios/ISSSaoPaulo.h"
#include "nfse/providers/proprios/Infisc.h"
#include "nfse/providers/proprios/RLZ.h"
#include "nfse/providers/proprios/SmarAPD.h"
#include "nfse/support/ClassesCriadas.h"

namespace classes_dos_dialetos {

using namespace nfse;
using testnfse::ClassesCriadas;

// One macro per row: the provider class and the three classes it creates.
#define CLASSES(P, C, R, W) ClassesCriadas<P, C, R, W>(#P)

// Rows for the ABRASF 1.x providers. Three providers expect classes named after another version
// rather than their own: DSF203 expects the DSF200 client, reader and writer, Abaco101 expects the
// plain Abaco ones, and Pronim203 expects the Pronim202 ones. Every other row names classes of the
// provider's own name and version. If one of those three providers gets its own client, reader or
// writer, its row here has to name the new class, or the table no longer matches what the provider
// creates.
TEST(ClassesDosDialetos, AbrasfUm) {
  // Each CLASSES row passes the provider type spelled out by the preprocessor's #P, so the label
  // for a row is the exact type name, e.g. "TVORuNFSeProviderDSF203". The list is
  // brace-initialised, so every row must expand to the same ClassesCriadas form.
  testnfse::TestarClassesCriadas({
      CLASSES(TVORuNFSeProviderDSF, TVORuNFSeWebserviceDSF, TNFSeR_DSF, TNFSeW_DSF),
      CLASSES(TVORuNFSeProviderDSF200, TVORuNFSeWebserviceDSF200, TNFSeR_DSF200, TNFSeW_DSF200),
      CLASSES(TVORuNFSeProviderDSF203, TVORuNFSeWebserviceDSF200, TNFSeR_DSF200, TNFSeW_DSF200),
      CLASSES(TVORuNFSeProviderAbaco, TVORuNFSeWebserviceAbaco, TNFSeR_Abaco, TNFSeW_Abaco),
      CLASSES(TVORuNFSeProviderAbaco101, TVORuNFSeWebserviceAbaco, TNFSeR_Abaco, TNFSeW_Abaco),
      CLASSES(TVORuNFSeProviderAbaco204, TVORuNFSeWebserviceAbaco204, TNFSeR_Abaco204, TNFSeW_Abaco204),
      CLASSES(TVORuNFSeProviderPronim, TVORuNFSeWebservicePronim, TNFSeR_Pronim, TNFSeW_Pronim),
      CLASSES(TVORuNFSeProviderPronim202, TVORuNFSeWebservicePronim202, TNFSeR_Pronim202, TNFSeW_Pronim202),
      CLASSES(TVORuNFSeProviderPronim203, TVORuNFSeWebservicePronim202, TNFSeR_Pronim202, TNFSeW_Pronim202),
      CLASSES(TVORuNFSeProviderSilTecnologia, TVORuNFSeWebserviceSilTecnologia, TNFSeR_SilTecnologia,
              TNFSeW_SilTecnologia),
      CLASSES(TVORuNFSeProviderSilTecnologia203, TVORuNFSeWebserviceSilTecnologia203, TNFSeR_SilTecnologia203,
              TNFSeW_SilTecnologia203),
      CLASSES(TVORuNFSeProviderTiplan, TVORuNFSeWebserviceTiplan, TNFSeR_Tiplan, TNFSeW_Tiplan),
      CLASSES(TVORuNFSeProviderTiplan203, TVORuNFSeWebserviceTiplan203, TNFSeR_Tiplan203, TNFSeW_Tiplan203),
      CLASSES(TVORuNFSeProviderWebISS, TVORuNFSeWebserviceWebISS, TNFSeR_WebISS, TNFSeW_WebISS),
      CLASSES(TVORuNFSeProviderWebISS202, TVORuNFSeWebserviceWebISS202, TNFSeR_WebISS202, TNFSeW_WebISS202),
  });
}

// Rows for the ABRASF 2.x providers. Only fintelISS202 mixes versions: it expects the 2.00 client,
// TVORuNFSeWebservicefintelISS200, but its own 2.02 reader and writer. Every other row expects the
// client, reader and writer of its own name and version, so a shared class introduced here means
// editing the matching row.
TEST(ClassesDosDialetos, AbrasfDois) {
  // The table holds sixteen rows, in the same order as the includes of the abrasf2 headers they
  // need. Adding a provider here also needs its header included above, or the CLASSES expansion
  // will not compile.
  testnfse::TestarClassesCriadas({
      CLASSES(TVORuNFSeProviderfintelISS200, TVORuNFSeWebservicefintelISS200, TNFSeR_fintelISS200,
              TNFSeW_fintelISS200),
      CLASSES(TVORuNFSeProviderfintelISS202, TVORuNFSeWebservicefintelISS200, TNFSeR_fintelISS202,
              TNFSeW_fintelISS202),
      CLASSES(TVORuNFSeProviderfintelISS204, TVORuNFSeWebservicefintelISS204, TNFSeR_fintelISS204,
              TNFSeW_fintelISS204),
      CLASSES(TVORuNFSeProviderGovDigital200, TVORuNFSeWebserviceGovDigital200, TNFSeR_GovDigital200,
              TNFSeW_GovDigital200),
      CLASSES(TVORuNFSeProviderGovDigital201, TVORuNFSeWebserviceGovDigital201, TNFSeR_GovDigital201,
              TNFSeW_GovDigital201),
      CLASSES(TVORuNFSeProviderFiorilli200, TVORuNFSeWebserviceFiorilli200, TNFSeR_Fiorilli200, TNFSeW_Fiorilli200),
      CLASSES(TVORuNFSeProviderPRODAUB204, TVORuNFSeWebservicePRODAUB204, TNFSeR_PRODAUB204, TNFSeW_PRODAUB204),
      CLASSES(TVORuNFSeProviderSigCorp203, TVORuNFSeWebserviceSigCorp203, TNFSeR_SigCorp203, TNFSeW_SigCorp203),
      CLASSES(TVORuNFSeProviderSigCorp204, TVORuNFSeWebserviceSigCorp204, TNFSeR_SigCorp204, TNFSeW_SigCorp204),
      CLASSES(TVORuNFSeProviderSmarAPD203, TVORuNFSeWebserviceSmarAPD203, TNFSeR_SmarAPD203, TNFSeW_SmarAPD203),
      CLASSES(TVORuNFSeProviderSmarAPD204, TVORuNFSeWebserviceSmarAPD204, TNFSeR_SmarAPD204, TNFSeW_SmarAPD204),
      CLASSES(TVORuNFSeProviderInfisc201, TVORuNFSeWebserviceInfisc201, TNFSeR_Infisc201, TNFSeW_Infisc201),
      CLASSES(TVORuNFSeProviderInfisc203, TVORuNFSeWebserviceInfisc203, TNFSeR_Infisc203, TNFSeW_Infisc203),
      CLASSES(TVORuNFSeProviderISSCampinas203, TVORuNFSeWebserviceISSCampinas203, TNFSeR_ISSCampinas203,
              TNFSeW_ISSCampinas203),
      CLASSES(TVORuNFSeProviderEL204, TVORuNFSeWebserviceEL204, TNFSeR_EL204, TNFSeW_EL204),
      CLASSES(TVORuNFSeProviderRLZ203, TVORuNFSeWebserviceRLZ203, TNFSeR_RLZ203, TNFSeW_RLZ203),
  });
}

// Rows for providers with their own layouts. Infisc101 is the mixed case: it expects the base
// Infisc client and reader but its own writer, TNFSeW_Infisc101. ISSSaoPaulo and ISSBarueri are
// the same providers that the component-level tests in this folder drive against the fake service.
TEST(ClassesDosDialetos, LeiautesProprios) {
  // Ten rows. The EL, RLZ, SmarAPD and Infisc names here are the proprios classes, distinct from
  // the abrasf2 classes of the same families above, which carry a version suffix.
  testnfse::TestarClassesCriadas({
      CLASSES(TVORuNFSeProviderISSMap, TVORuNFSeWebserviceISSMap, TNFSeR_ISSMap, TNFSeW_ISSMap),
      CLASSES(TVORuNFSeProviderSmarAPD, TVORuNFSeWebserviceSmarAPD, TNFSeR_SmarAPD, TNFSeW_SmarAPD),
      CLASSES(TVORuNFSeProviderAssessorPublico, TVORuNFSeWebserviceAssessorPublico, TNFSeR_AssessorPublico,
              TNFSeW_AssessorPublico),
      CLASSES(TVORuNFSeProviderInfisc, TVORuNFSeWebserviceInfisc, TNFSeR_Infisc, TNFSeW_Infisc),
      CLASSES(TVORuNFSeProviderInfisc101, TVORuNFSeWebserviceInfisc, TNFSeR_Infisc, TNFSeW_Infisc101),
      CLASSES(TVORuNFSeProviderGoverna, TVORuNFSeWebserviceGoverna, TNFSeR_Governa, TNFSeW_Governa),
      CLASSES(TVORuNFSeProviderEL, TVORuNFSeWebserviceEL, TNFSeR_EL, TNFSeW_EL),
      CLASSES(TVORuNFSeProviderRLZ, TVORuNFSeWebserviceRLZ, TNFSeR_RLZ, TNFSeW_RLZ),
      CLASSES(TVORuNFSeProviderISSSaoPaulo, TVORuNFSeWebserviceISSSaoPaulo, TNFSeR_ISSSaoPaulo, TNFSeW_ISSSaoPaulo),
      CLASSES(TVORuNFSeProviderISSBarueri, TVORuNFSeWebserviceISSBarueri, TNFSeR_ISSBarueri, TNFSeW_ISSBarueri),
  });
}

#undef CLASSES

}  // namespace classes_dos_dialetos
