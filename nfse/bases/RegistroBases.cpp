/*
 * Registers the ABRASF 2 provider base with the provider manager, paired with a creator of its
 * provider class.
 */
#include "nfse/bases/RegistroBases.h"

#include "nfse/bases/ProvedorABRASFv2.h"
#include "nfse/framework/ProviderManager.h"

namespace nfse {

void RegistrarBasesNFSe() {
  TVORuNFSeProviderManager::RegistrarBase(TBaseProvedorNFSe::ABRASFv2, &CriadorDeProvedor<TVORuNFSeProviderABRASFv2>);
}

}  // namespace nfse
