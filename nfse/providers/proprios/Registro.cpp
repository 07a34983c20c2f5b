#include "nfse/providers/proprios/Registro.h"

#include "nfse/framework/ProviderManager.h"
#include "nfse/providers/proprios/Agili.h"
#include "nfse/providers/proprios/Aspec.h"
#include "nfse/providers/proprios/AssessorPublico.h"
#include "nfse/providers/proprios/EL.h"
#include "nfse/providers/proprios/Governa.h"
#include "nfse/providers/proprios/IPM.h"
#include "nfse/providers/proprios/IPM204.h"
#include "nfse/providers/proprios/ISSBarueri.h"
#include "nfse/providers/proprios/ISSSaoPaulo.h"
#include "nfse/providers/proprios/Infisc.h"
#include "nfse/providers/proprios/RLZ.h"
#include "nfse/providers/proprios/SmarAPD.h"

namespace nfse {

void RegistrarProvedoresProprios() {
  using M = TVORuNFSeProviderManager;
  M::RegistrarClasse("TVORuNFSeProviderAgili", &CriadorDeProvedor<TVORuNFSeProviderAgili>);
  M::RegistrarClasse("TVORuNFSeProviderAspec", &CriadorDeProvedor<TVORuNFSeProviderAspec>);
  M::RegistrarClasse("TVORuNFSeProviderIPM", &CriadorDeProvedor<TVORuNFSeProviderIPM>);
  M::RegistrarClasse("TVORuNFSeProviderIPM101", &CriadorDeProvedor<TVORuNFSeProviderIPM101>);
  M::RegistrarClasse("TVORuNFSeProviderIPM204", &CriadorDeProvedor<TVORuNFSeProviderIPM204>);
  M::RegistrarClasse("TVORuNFSeProviderAssessorPublico", &CriadorDeProvedor<TVORuNFSeProviderAssessorPublico>);
  M::RegistrarClasse("TVORuNFSeProviderEL", &CriadorDeProvedor<TVORuNFSeProviderEL>);
  M::RegistrarClasse("TVORuNFSeProviderGoverna", &CriadorDeProvedor<TVORuNFSeProviderGoverna>);
  M::RegistrarClasse("TVORuNFSeProviderISSBarueri", &CriadorDeProvedor<TVORuNFSeProviderISSBarueri>);
  M::RegistrarClasse("TVORuNFSeProviderISSSaoPaulo", &CriadorDeProvedor<TVORuNFSeProviderISSSaoPaulo>);
  M::RegistrarClasse("TVORuNFSeProviderInfisc", &CriadorDeProvedor<TVORuNFSeProviderInfisc>);
  M::RegistrarClasse("TVORuNFSeProviderInfisc101", &CriadorDeProvedor<TVORuNFSeProviderInfisc101>);
  M::RegistrarClasse("TVORuNFSeProviderRLZ", &CriadorDeProvedor<TVORuNFSeProviderRLZ>);
  M::RegistrarClasse("TVORuNFSeProviderSmarAPD", &CriadorDeProvedor<TVORuNFSeProviderSmarAPD>);
}

}  // namespace nfse
