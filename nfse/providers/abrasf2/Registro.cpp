#include "nfse/providers/abrasf2/Registro.h"

#include "nfse/framework/ProviderManager.h"
#include "nfse/providers/abrasf2/ABase.h"
#include "nfse/providers/abrasf2/ADPM.h"
#include "nfse/providers/abrasf2/AEG.h"
#include "nfse/providers/abrasf2/Actcon.h"
#include "nfse/providers/abrasf2/Adm.h"
#include "nfse/providers/abrasf2/Asten.h"
#include "nfse/providers/abrasf2/Centi.h"
#include "nfse/providers/abrasf2/Citta.h"
#include "nfse/providers/abrasf2/Coplan.h"
#include "nfse/providers/abrasf2/DataSmart.h"
#include "nfse/providers/abrasf2/DeISS.h"
#include "nfse/providers/abrasf2/Desenvolve.h"
#include "nfse/providers/abrasf2/Digifred.h"
#include "nfse/providers/abrasf2/Elmar.h"
#include "nfse/providers/abrasf2/EloTech.h"
#include "nfse/providers/abrasf2/Etherium.h"
#include "nfse/providers/abrasf2/eReceita.h"
#include "nfse/providers/abrasf2/FintelISS.h"
#include "nfse/providers/abrasf2/Fiorilli.h"
#include "nfse/providers/abrasf2/GovDigital.h"
#include "nfse/providers/abrasf2/ISSCampinas.h"
#include "nfse/providers/abrasf2/Infisc.h"
#include "nfse/providers/abrasf2/PRODAUB.h"
#include "nfse/providers/abrasf2/SigCorp.h"
#include "nfse/providers/abrasf2/SmarAPD.h"

namespace nfse {

void RegistrarProvedoresABRASFv2() {
  using M = TVORuNFSeProviderManager;
  M::RegistrarClasse("TVORuNFSeProviderABase201", &CriadorDeProvedor<TVORuNFSeProviderABase201>);
  M::RegistrarClasse("TVORuNFSeProviderADPM203", &CriadorDeProvedor<TVORuNFSeProviderADPM203>);
  M::RegistrarClasse("TVORuNFSeProviderAEG202", &CriadorDeProvedor<TVORuNFSeProviderAEG202>);
  M::RegistrarClasse("TVORuNFSeProviderActcon201", &CriadorDeProvedor<TVORuNFSeProviderActcon201>);
  M::RegistrarClasse("TVORuNFSeProviderActcon202", &CriadorDeProvedor<TVORuNFSeProviderActcon202>);
  M::RegistrarClasse("TVORuNFSeProviderAdm201", &CriadorDeProvedor<TVORuNFSeProviderAdm201>);
  M::RegistrarClasse("TVORuNFSeProviderAsten202", &CriadorDeProvedor<TVORuNFSeProviderAsten202>);
  M::RegistrarClasse("TVORuNFSeProviderCenti202", &CriadorDeProvedor<TVORuNFSeProviderCenti202>);
  M::RegistrarClasse("TVORuNFSeProviderCitta203", &CriadorDeProvedor<TVORuNFSeProviderCitta203>);
  M::RegistrarClasse("TVORuNFSeProviderCoplan201", &CriadorDeProvedor<TVORuNFSeProviderCoplan201>);
  M::RegistrarClasse("TVORuNFSeProviderDataSmart202", &CriadorDeProvedor<TVORuNFSeProviderDataSmart202>);
  M::RegistrarClasse("TVORuNFSeProviderDeISS203", &CriadorDeProvedor<TVORuNFSeProviderDeISS203>);
  M::RegistrarClasse("TVORuNFSeProviderDesenvolve203", &CriadorDeProvedor<TVORuNFSeProviderDesenvolve203>);
  M::RegistrarClasse("TVORuNFSeProviderDigifred200", &CriadorDeProvedor<TVORuNFSeProviderDigifred200>);
  M::RegistrarClasse("TVORuNFSeProviderElmar202", &CriadorDeProvedor<TVORuNFSeProviderElmar202>);
  M::RegistrarClasse("TVORuNFSeProviderEloTech203", &CriadorDeProvedor<TVORuNFSeProviderEloTech203>);
  M::RegistrarClasse("TVORuNFSeProviderEtherium203", &CriadorDeProvedor<TVORuNFSeProviderEtherium203>);
  M::RegistrarClasse("TVORuNFSeProviderEtherium204", &CriadorDeProvedor<TVORuNFSeProviderEtherium204>);
  M::RegistrarClasse("TVORuNFSeProvidereReceita202", &CriadorDeProvedor<TVORuNFSeProvidereReceita202>);
  M::RegistrarClasse("TVORuNFSeProviderFiorilli200", &CriadorDeProvedor<TVORuNFSeProviderFiorilli200>);
  M::RegistrarClasse("TVORuNFSeProviderGovDigital200", &CriadorDeProvedor<TVORuNFSeProviderGovDigital200>);
  M::RegistrarClasse("TVORuNFSeProviderGovDigital201", &CriadorDeProvedor<TVORuNFSeProviderGovDigital201>);
  M::RegistrarClasse("TVORuNFSeProviderISSCampinas203", &CriadorDeProvedor<TVORuNFSeProviderISSCampinas203>);
  M::RegistrarClasse("TVORuNFSeProviderInfisc201", &CriadorDeProvedor<TVORuNFSeProviderInfisc201>);
  M::RegistrarClasse("TVORuNFSeProviderInfisc203", &CriadorDeProvedor<TVORuNFSeProviderInfisc203>);
  M::RegistrarClasse("TVORuNFSeProviderPRODAUB204", &CriadorDeProvedor<TVORuNFSeProviderPRODAUB204>);
  M::RegistrarClasse("TVORuNFSeProviderSigCorp203", &CriadorDeProvedor<TVORuNFSeProviderSigCorp203>);
  M::RegistrarClasse("TVORuNFSeProviderSigCorp204", &CriadorDeProvedor<TVORuNFSeProviderSigCorp204>);
  M::RegistrarClasse("TVORuNFSeProviderSmarAPD203", &CriadorDeProvedor<TVORuNFSeProviderSmarAPD203>);
  M::RegistrarClasse("TVORuNFSeProviderSmarAPD204", &CriadorDeProvedor<TVORuNFSeProviderSmarAPD204>);
  M::RegistrarClasse("TVORuNFSeProviderfintelISS200", &CriadorDeProvedor<TVORuNFSeProviderfintelISS200>);
  M::RegistrarClasse("TVORuNFSeProviderfintelISS202", &CriadorDeProvedor<TVORuNFSeProviderfintelISS202>);
  M::RegistrarClasse("TVORuNFSeProviderfintelISS204", &CriadorDeProvedor<TVORuNFSeProviderfintelISS204>);
}

}  // namespace nfse
