/*
 * Makes the ABRASF 1.00 provider families, and the 2.0x variants kept with them, creatable by name
 * through the provider manager. One function makes one registration call per class. Each call
 * pairs a name string with a creator instantiated for that class. Registration happens only when
 * the function runs, so no name from this list can be created before then.
 */
#include "nfse/providers/abrasf1/Registro.h"

#include "nfse/framework/ProviderManager.h"
#include "nfse/providers/abrasf1/Abaco.h"
#include "nfse/providers/abrasf1/BHISS.h"
#include "nfse/providers/abrasf1/Betha.h"
#include "nfse/providers/abrasf1/CIGA.h"
#include "nfse/providers/abrasf1/DBSeller.h"
#include "nfse/providers/abrasf1/DSF.h"
#include "nfse/providers/abrasf1/FISSLex.h"
#include "nfse/providers/abrasf1/Ginfes.h"
#include "nfse/providers/abrasf1/GovBr.h"
#include "nfse/providers/abrasf1/Horus.h"
#include "nfse/providers/abrasf1/ISSCuritiba.h"
#include "nfse/providers/abrasf1/ISSFortaleza.h"
#include "nfse/providers/abrasf1/ISSIntel.h"
#include "nfse/providers/abrasf1/ISSNatal.h"
#include "nfse/providers/abrasf1/ISSNet.h"
#include "nfse/providers/abrasf1/ISSRecife.h"
#include "nfse/providers/abrasf1/ISSRio.h"
#include "nfse/providers/abrasf1/ISSSJP.h"
#include "nfse/providers/abrasf1/ISSSalvador.h"
#include "nfse/providers/abrasf1/Kalana.h"
#include "nfse/providers/abrasf1/Lexsom.h"
#include "nfse/providers/abrasf1/MetropolisWeb.h"
#include "nfse/providers/abrasf1/NFEletronica.h"
#include "nfse/providers/abrasf1/NFSeBrasil.h"
#include "nfse/providers/abrasf1/Pronim.h"
#include "nfse/providers/abrasf1/Publica.h"
#include "nfse/providers/abrasf1/SilTecnologia.h"
#include "nfse/providers/abrasf1/SimplISS.h"
#include "nfse/providers/abrasf1/SpeedGov.h"
#include "nfse/providers/abrasf1/Thema.h"
#include "nfse/providers/abrasf1/Tinus.h"
#include "nfse/providers/abrasf1/Tiplan.h"
#include "nfse/providers/abrasf1/WebISS.h"
#include "nfse/providers/abrasf1/geNFe.h"

namespace nfse {

// In every entry the string equals the class's own identifier, letter case included, as with
// "TVORuNFSeProvidergeNFe". A renamed class therefore needs its string changed too if the two are
// to stay equal. Adding a family takes an include above plus a call here.
void RegistrarProvedoresABRASFv1() {
  using M = TVORuNFSeProviderManager;
  M::RegistrarClasse("TVORuNFSeProviderAbaco", &CriadorDeProvedor<TVORuNFSeProviderAbaco>);
  // The Abaco layout variants are registered as separate classes, so each version is chosen by its
  // own name.
  M::RegistrarClasse("TVORuNFSeProviderAbaco101", &CriadorDeProvedor<TVORuNFSeProviderAbaco101>);
  M::RegistrarClasse("TVORuNFSeProviderAbaco204", &CriadorDeProvedor<TVORuNFSeProviderAbaco204>);
  M::RegistrarClasse("TVORuNFSeProviderBHISS", &CriadorDeProvedor<TVORuNFSeProviderBHISS>);
  M::RegistrarClasse("TVORuNFSeProviderBetha", &CriadorDeProvedor<TVORuNFSeProviderBetha>);
  M::RegistrarClasse("TVORuNFSeProviderBetha202", &CriadorDeProvedor<TVORuNFSeProviderBetha202>);
  M::RegistrarClasse("TVORuNFSeProviderCIGA", &CriadorDeProvedor<TVORuNFSeProviderCIGA>);
  M::RegistrarClasse("TVORuNFSeProviderContass", &CriadorDeProvedor<TVORuNFSeProviderContass>);
  M::RegistrarClasse("TVORuNFSeProviderDBSeller", &CriadorDeProvedor<TVORuNFSeProviderDBSeller>);
  M::RegistrarClasse("TVORuNFSeProviderDBSeller204", &CriadorDeProvedor<TVORuNFSeProviderDBSeller204>);
  M::RegistrarClasse("TVORuNFSeProviderDSF", &CriadorDeProvedor<TVORuNFSeProviderDSF>);
  M::RegistrarClasse("TVORuNFSeProviderDSF200", &CriadorDeProvedor<TVORuNFSeProviderDSF200>);
  M::RegistrarClasse("TVORuNFSeProviderDSF203", &CriadorDeProvedor<TVORuNFSeProviderDSF203>);
  M::RegistrarClasse("TVORuNFSeProviderFISSLex", &CriadorDeProvedor<TVORuNFSeProviderFISSLex>);
  M::RegistrarClasse("TVORuNFSeProvidergeNFe", &CriadorDeProvedor<TVORuNFSeProvidergeNFe>);
  M::RegistrarClasse("TVORuNFSeProviderGinfes", &CriadorDeProvedor<TVORuNFSeProviderGinfes>);
  M::RegistrarClasse("TVORuNFSeProviderGovBr", &CriadorDeProvedor<TVORuNFSeProviderGovBr>);
  M::RegistrarClasse("TVORuNFSeProviderHorus", &CriadorDeProvedor<TVORuNFSeProviderHorus>);
  M::RegistrarClasse("TVORuNFSeProviderISSCuritiba", &CriadorDeProvedor<TVORuNFSeProviderISSCuritiba>);
  M::RegistrarClasse("TVORuNFSeProviderISSFortaleza", &CriadorDeProvedor<TVORuNFSeProviderISSFortaleza>);
  M::RegistrarClasse("TVORuNFSeProviderISSIntel", &CriadorDeProvedor<TVORuNFSeProviderISSIntel>);
  M::RegistrarClasse("TVORuNFSeProviderISSNatal", &CriadorDeProvedor<TVORuNFSeProviderISSNatal>);
  M::RegistrarClasse("TVORuNFSeProviderISSNet", &CriadorDeProvedor<TVORuNFSeProviderISSNet>);
  M::RegistrarClasse("TVORuNFSeProviderISSNet204", &CriadorDeProvedor<TVORuNFSeProviderISSNet204>);
  M::RegistrarClasse("TVORuNFSeProviderISSRecife", &CriadorDeProvedor<TVORuNFSeProviderISSRecife>);
  M::RegistrarClasse("TVORuNFSeProviderISSRio", &CriadorDeProvedor<TVORuNFSeProviderISSRio>);
  M::RegistrarClasse("TVORuNFSeProviderISSSalvador", &CriadorDeProvedor<TVORuNFSeProviderISSSalvador>);
  M::RegistrarClasse("TVORuNFSeProviderISSSJP", &CriadorDeProvedor<TVORuNFSeProviderISSSJP>);
  M::RegistrarClasse("TVORuNFSeProviderKalana", &CriadorDeProvedor<TVORuNFSeProviderKalana>);
  M::RegistrarClasse("TVORuNFSeProviderLexsom", &CriadorDeProvedor<TVORuNFSeProviderLexsom>);
  M::RegistrarClasse("TVORuNFSeProviderMetropolisWeb", &CriadorDeProvedor<TVORuNFSeProviderMetropolisWeb>);
  M::RegistrarClasse("TVORuNFSeProviderNFEletronica", &CriadorDeProvedor<TVORuNFSeProviderNFEletronica>);
  M::RegistrarClasse("TVORuNFSeProviderNFSeBrasil", &CriadorDeProvedor<TVORuNFSeProviderNFSeBrasil>);
  // The Pronim 1.00 class escapes its message as text and signs only the batch.
  M::RegistrarClasse("TVORuNFSeProviderPronim", &CriadorDeProvedor<TVORuNFSeProviderPronim>);
  // Pronim202 builds its dialect with data version "2.02" and attribute "202", and sends messages
  // in CDATA.
  M::RegistrarClasse("TVORuNFSeProviderPronim202", &CriadorDeProvedor<TVORuNFSeProviderPronim202>);
  // Pronim203 derives from Pronim202 and differs only in its dialect, which has version "2.03". It
  // still needs its own entry to be created by this name.
  M::RegistrarClasse("TVORuNFSeProviderPronim203", &CriadorDeProvedor<TVORuNFSeProviderPronim203>);
  // Publica is the provider whose NFS-e consult is a 15-digit number-range consult.
  M::RegistrarClasse("TVORuNFSeProviderPublica", &CriadorDeProvedor<TVORuNFSeProviderPublica>);
  // SilTecnologia 1.00 uses the "ns2" prefix and lower camel case operation names.
  M::RegistrarClasse("TVORuNFSeProviderSilTecnologia", &CriadorDeProvedor<TVORuNFSeProviderSilTecnologia>);
  // The 2.03 class uses the "nfse" prefix. It also turns a bare "return" reply with text into an
  // error when the base's reading found nothing.
  M::RegistrarClasse("TVORuNFSeProviderSilTecnologia203", &CriadorDeProvedor<TVORuNFSeProviderSilTecnologia203>);
  M::RegistrarClasse("TVORuNFSeProviderSimplISS", &CriadorDeProvedor<TVORuNFSeProviderSimplISS>);
  M::RegistrarClasse("TVORuNFSeProviderSimplISS203", &CriadorDeProvedor<TVORuNFSeProviderSimplISS203>);
  M::RegistrarClasse("TVORuNFSeProviderSpeedGov", &CriadorDeProvedor<TVORuNFSeProviderSpeedGov>);
  M::RegistrarClasse("TVORuNFSeProviderThema", &CriadorDeProvedor<TVORuNFSeProviderThema>);
  M::RegistrarClasse("TVORuNFSeProviderTinus", &CriadorDeProvedor<TVORuNFSeProviderTinus>);
  M::RegistrarClasse("TVORuNFSeProviderTinus102", &CriadorDeProvedor<TVORuNFSeProviderTinus102>);
  M::RegistrarClasse("TVORuNFSeProviderTiplan", &CriadorDeProvedor<TVORuNFSeProviderTiplan>);
  M::RegistrarClasse("TVORuNFSeProviderTiplan203", &CriadorDeProvedor<TVORuNFSeProviderTiplan203>);
  M::RegistrarClasse("TVORuNFSeProviderWebISS", &CriadorDeProvedor<TVORuNFSeProviderWebISS>);
  M::RegistrarClasse("TVORuNFSeProviderWebISS202", &CriadorDeProvedor<TVORuNFSeProviderWebISS202>);
}

}  // namespace nfse
