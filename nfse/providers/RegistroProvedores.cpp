#include "nfse/providers/RegistroProvedores.h"

#include "nfse/bases/RegistroBases.h"
#include "nfse/framework/ProviderManager.h"
#include "nfse/providers/Fiorilli.h"
#include "nfse/providers/GovDigital.h"
#include "nfse/providers/ISSBarueri.h"
#include "nfse/providers/ISSCampinas.h"
#include "nfse/providers/ISSSaoPaulo.h"
#include "nfse/providers/Infisc.h"
#include "nfse/providers/PRODAUB.h"
#include "nfse/providers/SigCorp.h"
#include "nfse/providers/SmarAPD.h"

namespace nfse {

void RegistrarProvedoresNFSe() {
  RegistrarBasesNFSe();
  using M = TVORuNFSeProviderManager;
  M::RegistrarClasse("TVORuNFSeProviderFiorilli200", &CriadorDeProvedor<TVORuNFSeProviderFiorilli200>);
  M::RegistrarClasse("TVORuNFSeProviderISSSaoPaulo", &CriadorDeProvedor<TVORuNFSeProviderISSSaoPaulo>);
  M::RegistrarClasse("TVORuNFSeProviderISSBarueri", &CriadorDeProvedor<TVORuNFSeProviderISSBarueri>);
  M::RegistrarClasse("TVORuNFSeProviderGovDigital200", &CriadorDeProvedor<TVORuNFSeProviderGovDigital200>);
  M::RegistrarClasse("TVORuNFSeProviderGovDigital201", &CriadorDeProvedor<TVORuNFSeProviderGovDigital201>);
  M::RegistrarClasse("TVORuNFSeProviderPRODAUB204", &CriadorDeProvedor<TVORuNFSeProviderPRODAUB204>);
  M::RegistrarClasse("TVORuNFSeProviderSigCorp204", &CriadorDeProvedor<TVORuNFSeProviderSigCorp204>);
  M::RegistrarClasse("TVORuNFSeProviderSmarAPD203", &CriadorDeProvedor<TVORuNFSeProviderSmarAPD203>);
  M::RegistrarClasse("TVORuNFSeProviderSmarAPD204", &CriadorDeProvedor<TVORuNFSeProviderSmarAPD204>);
  M::RegistrarClasse("TVORuNFSeProviderInfisc201", &CriadorDeProvedor<TVORuNFSeProviderInfisc201>);
  M::RegistrarClasse("TVORuNFSeProviderInfisc203", &CriadorDeProvedor<TVORuNFSeProviderInfisc203>);
  M::RegistrarClasse("TVORuNFSeProviderISSCampinas203", &CriadorDeProvedor<TVORuNFSeProviderISSCampinas203>);
}

}  // namespace nfse
