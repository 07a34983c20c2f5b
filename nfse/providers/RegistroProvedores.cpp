#include "nfse/providers/RegistroProvedores.h"

#include "nfse/bases/RegistroBases.h"
#include "nfse/framework/ProviderManager.h"
#include "nfse/providers/Abaco.h"
#include "nfse/providers/BHISS.h"
#include "nfse/providers/CIGA.h"
#include "nfse/providers/DSF.h"
#include "nfse/providers/FintelISS.h"
#include "nfse/providers/Fiorilli.h"
#include "nfse/providers/GovDigital.h"
#include "nfse/providers/ISSBarueri.h"
#include "nfse/providers/ISSCampinas.h"
#include "nfse/providers/ISSSaoPaulo.h"
#include "nfse/providers/Infisc.h"
#include "nfse/providers/PRODAUB.h"
#include "nfse/providers/Pronim.h"
#include "nfse/providers/SigCorp.h"
#include "nfse/providers/SilTecnologia.h"
#include "nfse/providers/SmarAPD.h"
#include "nfse/providers/Tiplan.h"
#include "nfse/providers/WebISS.h"

namespace nfse {

void RegistrarProvedoresNFSe() {
  RegistrarBasesNFSe();
  using M = TVORuNFSeProviderManager;
  M::RegistrarClasse("TVORuNFSeProviderBHISS", &CriadorDeProvedor<TVORuNFSeProviderBHISS>);
  M::RegistrarClasse("TVORuNFSeProviderCIGA", &CriadorDeProvedor<TVORuNFSeProviderCIGA>);
  M::RegistrarClasse("TVORuNFSeProviderFiorilli200", &CriadorDeProvedor<TVORuNFSeProviderFiorilli200>);
  M::RegistrarClasse("TVORuNFSeProviderISSSaoPaulo", &CriadorDeProvedor<TVORuNFSeProviderISSSaoPaulo>);
  M::RegistrarClasse("TVORuNFSeProviderISSBarueri", &CriadorDeProvedor<TVORuNFSeProviderISSBarueri>);
  M::RegistrarClasse("TVORuNFSeProviderAbaco", &CriadorDeProvedor<TVORuNFSeProviderAbaco>);
  M::RegistrarClasse("TVORuNFSeProviderAbaco101", &CriadorDeProvedor<TVORuNFSeProviderAbaco101>);
  M::RegistrarClasse("TVORuNFSeProviderAbaco204", &CriadorDeProvedor<TVORuNFSeProviderAbaco204>);
  M::RegistrarClasse("TVORuNFSeProviderDSF", &CriadorDeProvedor<TVORuNFSeProviderDSF>);
  M::RegistrarClasse("TVORuNFSeProviderDSF200", &CriadorDeProvedor<TVORuNFSeProviderDSF200>);
  M::RegistrarClasse("TVORuNFSeProviderDSF203", &CriadorDeProvedor<TVORuNFSeProviderDSF203>);
  M::RegistrarClasse("TVORuNFSeProviderGovDigital200", &CriadorDeProvedor<TVORuNFSeProviderGovDigital200>);
  M::RegistrarClasse("TVORuNFSeProviderGovDigital201", &CriadorDeProvedor<TVORuNFSeProviderGovDigital201>);
  M::RegistrarClasse("TVORuNFSeProviderISSCampinas203", &CriadorDeProvedor<TVORuNFSeProviderISSCampinas203>);
  M::RegistrarClasse("TVORuNFSeProviderInfisc201", &CriadorDeProvedor<TVORuNFSeProviderInfisc201>);
  M::RegistrarClasse("TVORuNFSeProviderInfisc203", &CriadorDeProvedor<TVORuNFSeProviderInfisc203>);
  M::RegistrarClasse("TVORuNFSeProviderPRODAUB204", &CriadorDeProvedor<TVORuNFSeProviderPRODAUB204>);
  M::RegistrarClasse("TVORuNFSeProviderPronim", &CriadorDeProvedor<TVORuNFSeProviderPronim>);
  M::RegistrarClasse("TVORuNFSeProviderPronim202", &CriadorDeProvedor<TVORuNFSeProviderPronim202>);
  M::RegistrarClasse("TVORuNFSeProviderPronim203", &CriadorDeProvedor<TVORuNFSeProviderPronim203>);
  M::RegistrarClasse("TVORuNFSeProviderSigCorp203", &CriadorDeProvedor<TVORuNFSeProviderSigCorp203>);
  M::RegistrarClasse("TVORuNFSeProviderSigCorp204", &CriadorDeProvedor<TVORuNFSeProviderSigCorp204>);
  M::RegistrarClasse("TVORuNFSeProviderSilTecnologia", &CriadorDeProvedor<TVORuNFSeProviderSilTecnologia>);
  M::RegistrarClasse("TVORuNFSeProviderSilTecnologia203", &CriadorDeProvedor<TVORuNFSeProviderSilTecnologia203>);
  M::RegistrarClasse("TVORuNFSeProviderSmarAPD203", &CriadorDeProvedor<TVORuNFSeProviderSmarAPD203>);
  M::RegistrarClasse("TVORuNFSeProviderSmarAPD204", &CriadorDeProvedor<TVORuNFSeProviderSmarAPD204>);
  M::RegistrarClasse("TVORuNFSeProviderTiplan", &CriadorDeProvedor<TVORuNFSeProviderTiplan>);
  M::RegistrarClasse("TVORuNFSeProviderTiplan203", &CriadorDeProvedor<TVORuNFSeProviderTiplan203>);
  M::RegistrarClasse("TVORuNFSeProviderWebISS", &CriadorDeProvedor<TVORuNFSeProviderWebISS>);
  M::RegistrarClasse("TVORuNFSeProviderWebISS202", &CriadorDeProvedor<TVORuNFSeProviderWebISS202>);
  M::RegistrarClasse("TVORuNFSeProviderfintelISS200", &CriadorDeProvedor<TVORuNFSeProviderfintelISS200>);
  M::RegistrarClasse("TVORuNFSeProviderfintelISS202", &CriadorDeProvedor<TVORuNFSeProviderfintelISS202>);
  M::RegistrarClasse("TVORuNFSeProviderfintelISS204", &CriadorDeProvedor<TVORuNFSeProviderfintelISS204>);
}

}  // namespace nfse
