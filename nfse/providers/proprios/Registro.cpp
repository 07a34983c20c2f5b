#include "nfse/providers/proprios/Registro.h"

#include "nfse/framework/ProviderManager.h"
#include "nfse/providers/proprios/Agili.h"
#include "nfse/providers/proprios/Aspec.h"
#include "nfse/providers/proprios/IPM.h"
#include "nfse/providers/proprios/IPM204.h"
#include "nfse/providers/proprios/ISSBarueri.h"
#include "nfse/providers/proprios/ISSSaoPaulo.h"

namespace nfse {

void RegistrarProvedoresProprios() {
  using M = TVORuNFSeProviderManager;
  M::RegistrarClasse("TVORuNFSeProviderAgili", &CriadorDeProvedor<TVORuNFSeProviderAgili>);
  M::RegistrarClasse("TVORuNFSeProviderAspec", &CriadorDeProvedor<TVORuNFSeProviderAspec>);
  M::RegistrarClasse("TVORuNFSeProviderIPM", &CriadorDeProvedor<TVORuNFSeProviderIPM>);
  M::RegistrarClasse("TVORuNFSeProviderIPM101", &CriadorDeProvedor<TVORuNFSeProviderIPM101>);
  M::RegistrarClasse("TVORuNFSeProviderIPM204", &CriadorDeProvedor<TVORuNFSeProviderIPM204>);
  M::RegistrarClasse("TVORuNFSeProviderISSBarueri", &CriadorDeProvedor<TVORuNFSeProviderISSBarueri>);
  M::RegistrarClasse("TVORuNFSeProviderISSSaoPaulo", &CriadorDeProvedor<TVORuNFSeProviderISSSaoPaulo>);
}

}  // namespace nfse
