#include "nfse/providers/RegistroProvedores.h"

#include "nfse/bases/RegistroBases.h"
#include "nfse/framework/ProviderManager.h"
#include "nfse/providers/Fiorilli.h"
#include "nfse/providers/GovDigital.h"
#include "nfse/providers/ISSCampinas.h"
#include "nfse/providers/Infisc.h"
#include "nfse/providers/PRODAUB.h"
#include "nfse/providers/SigCorp.h"
#include "nfse/providers/SmarAPD.h"

namespace nfse {

namespace {
template <class T>
void Registrar(const char* classe) {
  TVORuNFSeProviderManager::RegistrarClasse(classe, &CriadorDeProvedor<T>);
}
}  // namespace

void RegistrarProvedoresNFSe() {
  RegistrarBasesNFSe();
  TVORuNFSeProviderManager::RegistrarClasse("TVORuNFSeProviderFiorilli200",
                                            &CriadorDeProvedor<TVORuNFSeProviderFiorilli200>);
  Registrar<TVORuNFSeProviderGovDigital200>("TVORuNFSeProviderGovDigital200");
  Registrar<TVORuNFSeProviderGovDigital201>("TVORuNFSeProviderGovDigital201");
  Registrar<TVORuNFSeProviderPRODAUB204>("TVORuNFSeProviderPRODAUB204");
  Registrar<TVORuNFSeProviderSigCorp204>("TVORuNFSeProviderSigCorp204");
  Registrar<TVORuNFSeProviderSmarAPD203>("TVORuNFSeProviderSmarAPD203");
  Registrar<TVORuNFSeProviderSmarAPD204>("TVORuNFSeProviderSmarAPD204");
  Registrar<TVORuNFSeProviderInfisc201>("TVORuNFSeProviderInfisc201");
  Registrar<TVORuNFSeProviderInfisc203>("TVORuNFSeProviderInfisc203");
  Registrar<TVORuNFSeProviderISSCampinas203>("TVORuNFSeProviderISSCampinas203");
}

}  // namespace nfse
