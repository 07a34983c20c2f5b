#include "nfse/providers/RegistroProvedores.h"

#include "nfse/framework/ProviderManager.h"
#include "nfse/providers/ISSBarueri.h"
#include "nfse/providers/ISSSaoPaulo.h"

namespace nfse {

void RegistrarProvedoresNFSe() {
  using M = TVORuNFSeProviderManager;
  M::RegistrarClasse("TVORuNFSeProviderISSSaoPaulo", &CriadorDeProvedor<TVORuNFSeProviderISSSaoPaulo>);
  M::RegistrarClasse("TVORuNFSeProviderISSBarueri", &CriadorDeProvedor<TVORuNFSeProviderISSBarueri>);
}

}  // namespace nfse
