#include "nfse/providers/RegistroProvedores.h"

#include "nfse/bases/RegistroBases.h"
#include "nfse/framework/ProviderManager.h"
#include "nfse/providers/Fiorilli.h"

namespace nfse {

void RegistrarProvedoresNFSe() {
  RegistrarBasesNFSe();
  TVORuNFSeProviderManager::RegistrarClasse("TVORuNFSeProviderFiorilli200",
                                            &CriadorDeProvedor<TVORuNFSeProviderFiorilli200>);
}

}  // namespace nfse
