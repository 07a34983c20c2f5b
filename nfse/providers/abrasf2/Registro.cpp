#include "nfse/providers/abrasf2/Registro.h"

#include "nfse/framework/ProviderManager.h"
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

namespace nfse {

void RegistrarProvedoresABRASFv2() {
  using M = TVORuNFSeProviderManager;
  M::RegistrarClasse("TVORuNFSeProviderEL204", &CriadorDeProvedor<TVORuNFSeProviderEL204>);
  M::RegistrarClasse("TVORuNFSeProviderFiorilli200", &CriadorDeProvedor<TVORuNFSeProviderFiorilli200>);
  M::RegistrarClasse("TVORuNFSeProviderGovDigital200", &CriadorDeProvedor<TVORuNFSeProviderGovDigital200>);
  M::RegistrarClasse("TVORuNFSeProviderGovDigital201", &CriadorDeProvedor<TVORuNFSeProviderGovDigital201>);
  M::RegistrarClasse("TVORuNFSeProviderISSCampinas203", &CriadorDeProvedor<TVORuNFSeProviderISSCampinas203>);
  M::RegistrarClasse("TVORuNFSeProviderInfisc201", &CriadorDeProvedor<TVORuNFSeProviderInfisc201>);
  M::RegistrarClasse("TVORuNFSeProviderInfisc203", &CriadorDeProvedor<TVORuNFSeProviderInfisc203>);
  M::RegistrarClasse("TVORuNFSeProviderPRODAUB204", &CriadorDeProvedor<TVORuNFSeProviderPRODAUB204>);
  M::RegistrarClasse("TVORuNFSeProviderRLZ203", &CriadorDeProvedor<TVORuNFSeProviderRLZ203>);
  M::RegistrarClasse("TVORuNFSeProviderSigCorp203", &CriadorDeProvedor<TVORuNFSeProviderSigCorp203>);
  M::RegistrarClasse("TVORuNFSeProviderSigCorp204", &CriadorDeProvedor<TVORuNFSeProviderSigCorp204>);
  M::RegistrarClasse("TVORuNFSeProviderSmarAPD203", &CriadorDeProvedor<TVORuNFSeProviderSmarAPD203>);
  M::RegistrarClasse("TVORuNFSeProviderSmarAPD204", &CriadorDeProvedor<TVORuNFSeProviderSmarAPD204>);
  M::RegistrarClasse("TVORuNFSeProviderfintelISS200", &CriadorDeProvedor<TVORuNFSeProviderfintelISS200>);
  M::RegistrarClasse("TVORuNFSeProviderfintelISS202", &CriadorDeProvedor<TVORuNFSeProviderfintelISS202>);
  M::RegistrarClasse("TVORuNFSeProviderfintelISS204", &CriadorDeProvedor<TVORuNFSeProviderfintelISS204>);
}

}  // namespace nfse
