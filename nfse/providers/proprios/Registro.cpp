#include "nfse/providers/proprios/Registro.h"

#include "nfse/framework/ProviderManager.h"
#include "nfse/providers/proprios/Bauhaus.h"
#include "nfse/providers/proprios/CTA.h"
#include "nfse/providers/proprios/eISS.h"
#include "nfse/providers/proprios/Giap.h"
#include "nfse/providers/proprios/Intertec.h"
#include "nfse/providers/proprios/ISSBarueri.h"
#include "nfse/providers/proprios/ISSMap.h"
#include "nfse/providers/proprios/ISSSaoPaulo.h"
#include "nfse/providers/proprios/Prescon.h"
#include "nfse/providers/proprios/SigISSWeb.h"
#include "nfse/providers/proprios/SoftPlan.h"
#include "nfse/providers/proprios/XTRTecnologia.h"

namespace nfse {

void RegistrarProvedoresProprios() {
  using M = TVORuNFSeProviderManager;
  M::RegistrarClasse("TVORuNFSeProviderBauhaus", &CriadorDeProvedor<TVORuNFSeProviderBauhaus>);
  M::RegistrarClasse("TVORuNFSeProviderCTA200", &CriadorDeProvedor<TVORuNFSeProviderCTA200>);
  M::RegistrarClasse("TVORuNFSeProvidereISS", &CriadorDeProvedor<TVORuNFSeProvidereISS>);
  M::RegistrarClasse("TVORuNFSeProviderGiap", &CriadorDeProvedor<TVORuNFSeProviderGiap>);
  M::RegistrarClasse("TVORuNFSeProviderIntertec", &CriadorDeProvedor<TVORuNFSeProviderIntertec>);
  M::RegistrarClasse("TVORuNFSeProviderISSBarueri", &CriadorDeProvedor<TVORuNFSeProviderISSBarueri>);
  M::RegistrarClasse("TVORuNFSeProviderISSMap", &CriadorDeProvedor<TVORuNFSeProviderISSMap>);
  M::RegistrarClasse("TVORuNFSeProviderISSSaoPaulo", &CriadorDeProvedor<TVORuNFSeProviderISSSaoPaulo>);
  M::RegistrarClasse("TVORuNFSeProviderPrescon", &CriadorDeProvedor<TVORuNFSeProviderPrescon>);
  M::RegistrarClasse("TVORuNFSeProviderSigISSWeb", &CriadorDeProvedor<TVORuNFSeProviderSigISSWeb>);
  M::RegistrarClasse("TVORuNFSeProviderSoftPlan", &CriadorDeProvedor<TVORuNFSeProviderSoftPlan>);
  M::RegistrarClasse("TVORuNFSeProviderXTRTecnologia", &CriadorDeProvedor<TVORuNFSeProviderXTRTecnologia>);
}

}  // namespace nfse
