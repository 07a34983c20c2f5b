/*
 * Maps the class name "TVORuNFSeProviderPadraoNacional" to a creator of that provider in the
 * provider manager's registry.
 */
#include "nfse/nacional/RegistroNacional.h"

#include "nfse/framework/ProviderManager.h"
#include "nfse/nacional/ProvedorPadraoNacional.h"

namespace nfse {

void RegistrarPadraoNacionalNFSe() {
  TVORuNFSeProviderManager::RegistrarClasse("TVORuNFSeProviderPadraoNacional",
                                            &CriadorDeProvedor<TVORuNFSeProviderPadraoNacional>);
}

}  // namespace nfse
