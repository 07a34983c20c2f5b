#include "nfse/providers/RegistroProvedores.h"

#include "nfse/bases/RegistroBases.h"
#include "nfse/framework/ProviderManager.h"
#include "nfse/providers/Fiorilli.h"
#include "nfse/providers/ISSBarueri.h"
#include "nfse/providers/ISSSaoPaulo.h"

namespace nfse {

void RegistrarProvedoresNFSe() {
  RegistrarBasesNFSe();
  using M = TVORuNFSeProviderManager;
  M::RegistrarClasse("TVORuNFSeProviderFiorilli200", &CriadorDeProvedor<TVORuNFSeProviderFiorilli200>);
  M::RegistrarClasse("TVORuNFSeProviderISSSaoPaulo", &CriadorDeProvedor<TVORuNFSeProviderISSSaoPaulo>);
  M::RegistrarClasse("TVORuNFSeProviderISSBarueri", &CriadorDeProvedor<TVORuNFSeProviderISSBarueri>);
}

}  // namespace nfse
