#include "nfse/providers/proprios/Registro.h"

#include "nfse/framework/ProviderManager.h"
#include "nfse/providers/proprios/ISSBarueri.h"
#include "nfse/providers/proprios/ISSSaoPaulo.h"

namespace nfse {

void RegistrarProvedoresProprios() {
  using M = TVORuNFSeProviderManager;
  M::RegistrarClasse("TVORuNFSeProviderISSBarueri", &CriadorDeProvedor<TVORuNFSeProviderISSBarueri>);
  M::RegistrarClasse("TVORuNFSeProviderISSSaoPaulo", &CriadorDeProvedor<TVORuNFSeProviderISSSaoPaulo>);
}

}  // namespace nfse
