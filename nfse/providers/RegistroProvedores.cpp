#include "nfse/providers/RegistroProvedores.h"

#include "nfse/bases/RegistroBases.h"
#include "nfse/framework/ProviderManager.h"
#include "nfse/providers/BHISS.h"
#include "nfse/providers/CIGA.h"

namespace nfse {

void RegistrarProvedoresNFSe() {
  RegistrarBasesNFSe();
  TVORuNFSeProviderManager::RegistrarClasse("TVORuNFSeProviderBHISS", &CriadorDeProvedor<TVORuNFSeProviderBHISS>);
  TVORuNFSeProviderManager::RegistrarClasse("TVORuNFSeProviderCIGA", &CriadorDeProvedor<TVORuNFSeProviderCIGA>);
}

}  // namespace nfse
