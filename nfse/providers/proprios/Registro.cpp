#include "nfse/providers/proprios/Registro.h"

#include "nfse/framework/ProviderManager.h"
#include "nfse/providers/proprios/CTAConsult.h"
#include "nfse/providers/proprios/Conam.h"
#include "nfse/providers/proprios/Equiplano.h"
#include "nfse/providers/proprios/GeisWeb.h"
#include "nfse/providers/proprios/ISSBarueri.h"
#include "nfse/providers/proprios/ISSSaoPaulo.h"
#include "nfse/providers/proprios/WebFisco.h"
#include "nfse/providers/proprios/eGoverneISS.h"

namespace nfse {

void RegistrarProvedoresProprios() {
  using M = TVORuNFSeProviderManager;
  M::RegistrarClasse("TVORuNFSeProviderISSBarueri", &CriadorDeProvedor<TVORuNFSeProviderISSBarueri>);
  M::RegistrarClasse("TVORuNFSeProviderISSSaoPaulo", &CriadorDeProvedor<TVORuNFSeProviderISSSaoPaulo>);
  M::RegistrarClasse("TVORuNFSeProviderEquiplano", &CriadorDeProvedor<TVORuNFSeProviderEquiplano>);
  M::RegistrarClasse("TVORuNFSeProviderConam", &CriadorDeProvedor<TVORuNFSeProviderConam>);
  M::RegistrarClasse("TVORuNFSeProviderWebFisco", &CriadorDeProvedor<TVORuNFSeProviderWebFisco>);
  M::RegistrarClasse("TVORuNFSeProviderFacundo", &CriadorDeProvedor<TVORuNFSeProviderFacundo>);
  M::RegistrarClasse("TVORuNFSeProviderFGMaiss", &CriadorDeProvedor<TVORuNFSeProviderFGMaiss>);
  M::RegistrarClasse("TVORuNFSeProviderPriMax", &CriadorDeProvedor<TVORuNFSeProviderPriMax>);
  M::RegistrarClasse("TVORuNFSeProviderSam", &CriadorDeProvedor<TVORuNFSeProviderSam>);
  M::RegistrarClasse("TVORuNFSeProviderGeisWeb", &CriadorDeProvedor<TVORuNFSeProviderGeisWeb>);
  M::RegistrarClasse("TVORuNFSeProviderCTAConsult", &CriadorDeProvedor<TVORuNFSeProviderCTAConsult>);
  M::RegistrarClasse("TVORuNFSeProvidereGoverneISS", &CriadorDeProvedor<TVORuNFSeProvidereGoverneISS>);
}

}  // namespace nfse
