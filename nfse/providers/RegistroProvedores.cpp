#include "nfse/providers/RegistroProvedores.h"

#include "nfse/bases/RegistroBases.h"
#include "nfse/framework/ProviderManager.h"
#include "nfse/providers/Fiorilli.h"
#include "nfse/providers/FintelISS.h"
#include "nfse/providers/Pronim.h"
#include "nfse/providers/Tiplan.h"
#include "nfse/providers/WebISS.h"

namespace nfse {

void RegistrarProvedoresNFSe() {
  RegistrarBasesNFSe();
  TVORuNFSeProviderManager::RegistrarClasse("TVORuNFSeProviderFiorilli200",
                                            &CriadorDeProvedor<TVORuNFSeProviderFiorilli200>);
  TVORuNFSeProviderManager::RegistrarClasse("TVORuNFSeProviderfintelISS200",
                                            &CriadorDeProvedor<TVORuNFSeProviderfintelISS200>);
  TVORuNFSeProviderManager::RegistrarClasse("TVORuNFSeProviderfintelISS202",
                                            &CriadorDeProvedor<TVORuNFSeProviderfintelISS202>);
  TVORuNFSeProviderManager::RegistrarClasse("TVORuNFSeProviderPronim202", &CriadorDeProvedor<TVORuNFSeProviderPronim202>);
  TVORuNFSeProviderManager::RegistrarClasse("TVORuNFSeProviderPronim203", &CriadorDeProvedor<TVORuNFSeProviderPronim203>);
  TVORuNFSeProviderManager::RegistrarClasse("TVORuNFSeProviderTiplan203", &CriadorDeProvedor<TVORuNFSeProviderTiplan203>);
  TVORuNFSeProviderManager::RegistrarClasse("TVORuNFSeProviderWebISS202", &CriadorDeProvedor<TVORuNFSeProviderWebISS202>);
}

}  // namespace nfse
