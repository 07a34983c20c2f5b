/*
 * Registers the own-layout provider classes with the provider manager under a string name, so a
 * provider can be created from that name alone. Each call pairs a name with the address of
 * CriadorDeProvedor instantiated for the class it creates. The names are written out separately
 * from the types, so renaming a class does not change the name it is registered under; the string
 * must be edited too.
 */
#include "nfse/providers/proprios/Registro.h"

#include "nfse/framework/ProviderManager.h"
#include "nfse/providers/proprios/Agili.h"
#include "nfse/providers/proprios/Aspec.h"
#include "nfse/providers/proprios/AssessorPublico.h"
#include "nfse/providers/proprios/CTAConsult.h"
#include "nfse/providers/proprios/Conam.h"
#include "nfse/providers/proprios/EL.h"
#include "nfse/providers/proprios/Equiplano.h"
#include "nfse/providers/proprios/GeisWeb.h"
#include "nfse/providers/proprios/Governa.h"
#include "nfse/providers/proprios/IPM.h"
#include "nfse/providers/proprios/IPM204.h"
#include "nfse/providers/proprios/ISSBarueri.h"
#include "nfse/providers/proprios/ISSCambe.h"
#include "nfse/providers/proprios/ISSDSF.h"
#include "nfse/providers/proprios/ISSLencois.h"
#include "nfse/providers/proprios/ISSSaoPaulo.h"
#include "nfse/providers/proprios/Infisc.h"
#include "nfse/providers/proprios/RLZ.h"
#include "nfse/providers/proprios/Siappa.h"
#include "nfse/providers/proprios/SigISS.h"
#include "nfse/providers/proprios/Simple.h"
#include "nfse/providers/proprios/SmarAPD.h"
#include "nfse/providers/proprios/WebFisco.h"
#include "nfse/providers/proprios/eGoverneISS.h"
#include "nfse/providers/proprios/Smart4.h"
#include "nfse/providers/proprios/Bauhaus.h"
#include "nfse/providers/proprios/CTA.h"
#include "nfse/providers/proprios/eISS.h"
#include "nfse/providers/proprios/Giap.h"
#include "nfse/providers/proprios/Intertec.h"
#include "nfse/providers/proprios/ISSMap.h"
#include "nfse/providers/proprios/Prescon.h"
#include "nfse/providers/proprios/SigISSWeb.h"
#include "nfse/providers/proprios/SoftPlan.h"
#include "nfse/providers/proprios/XTRTecnologia.h"

namespace nfse {

// In every call the key string spells exactly the class it creates, for example
// "TVORuNFSeProviderRLZ" for TVORuNFSeProviderRLZ. A new provider should keep that match.
void RegistrarProvedoresProprios() {
  using M = TVORuNFSeProviderManager;
  M::RegistrarClasse("TVORuNFSeProviderAgili", &CriadorDeProvedor<TVORuNFSeProviderAgili>);
  M::RegistrarClasse("TVORuNFSeProviderAspec", &CriadorDeProvedor<TVORuNFSeProviderAspec>);
  // IPM, IPM101 and IPM204 are three names bound to three classes, so each version is chosen by
  // its own name.
  M::RegistrarClasse("TVORuNFSeProviderIPM", &CriadorDeProvedor<TVORuNFSeProviderIPM>);
  M::RegistrarClasse("TVORuNFSeProviderIPM101", &CriadorDeProvedor<TVORuNFSeProviderIPM101>);
  M::RegistrarClasse("TVORuNFSeProviderIPM204", &CriadorDeProvedor<TVORuNFSeProviderIPM204>);
  M::RegistrarClasse("TVORuNFSeProviderAssessorPublico", &CriadorDeProvedor<TVORuNFSeProviderAssessorPublico>);
  M::RegistrarClasse("TVORuNFSeProviderEL", &CriadorDeProvedor<TVORuNFSeProviderEL>);
  M::RegistrarClasse("TVORuNFSeProviderGoverna", &CriadorDeProvedor<TVORuNFSeProviderGoverna>);
  M::RegistrarClasse("TVORuNFSeProviderISSBarueri", &CriadorDeProvedor<TVORuNFSeProviderISSBarueri>);
  M::RegistrarClasse("TVORuNFSeProviderISSCambe", &CriadorDeProvedor<TVORuNFSeProviderISSCambe>);
  // ISSCampinas has an entry of its own, next to ISSDSF.
  M::RegistrarClasse("TVORuNFSeProviderISSCampinas", &CriadorDeProvedor<TVORuNFSeProviderISSCampinas>);
  M::RegistrarClasse("TVORuNFSeProviderISSDSF", &CriadorDeProvedor<TVORuNFSeProviderISSDSF>);
  M::RegistrarClasse("TVORuNFSeProviderISSLencois", &CriadorDeProvedor<TVORuNFSeProviderISSLencois>);
  M::RegistrarClasse("TVORuNFSeProviderISSSaoPaulo", &CriadorDeProvedor<TVORuNFSeProviderISSSaoPaulo>);
  // Infisc and Infisc101 are likewise distinct entries with distinct classes.
  M::RegistrarClasse("TVORuNFSeProviderInfisc", &CriadorDeProvedor<TVORuNFSeProviderInfisc>);
  M::RegistrarClasse("TVORuNFSeProviderInfisc101", &CriadorDeProvedor<TVORuNFSeProviderInfisc101>);
  M::RegistrarClasse("TVORuNFSeProviderRLZ", &CriadorDeProvedor<TVORuNFSeProviderRLZ>);
  M::RegistrarClasse("TVORuNFSeProviderSiappa", &CriadorDeProvedor<TVORuNFSeProviderSiappa>);
  M::RegistrarClasse("TVORuNFSeProviderSiat", &CriadorDeProvedor<TVORuNFSeProviderSiat>);
  // SigISS, SigISS101 and SigISS103 each get their own class. SigISSWeb further down is yet
  // another name.
  M::RegistrarClasse("TVORuNFSeProviderSigISS", &CriadorDeProvedor<TVORuNFSeProviderSigISS>);
  M::RegistrarClasse("TVORuNFSeProviderSigISS101", &CriadorDeProvedor<TVORuNFSeProviderSigISS101>);
  M::RegistrarClasse("TVORuNFSeProviderSigISS103", &CriadorDeProvedor<TVORuNFSeProviderSigISS103>);
  M::RegistrarClasse("TVORuNFSeProviderSimple", &CriadorDeProvedor<TVORuNFSeProviderSimple>);
  M::RegistrarClasse("TVORuNFSeProviderSmarAPD", &CriadorDeProvedor<TVORuNFSeProviderSmarAPD>);
  M::RegistrarClasse("TVORuNFSeProviderEquiplano", &CriadorDeProvedor<TVORuNFSeProviderEquiplano>);
  M::RegistrarClasse("TVORuNFSeProviderConam", &CriadorDeProvedor<TVORuNFSeProviderConam>);
  M::RegistrarClasse("TVORuNFSeProviderWebFisco", &CriadorDeProvedor<TVORuNFSeProviderWebFisco>);
  // Facundo, FGMaiss, PriMax and Sam are each bound to a class of the same name.
  M::RegistrarClasse("TVORuNFSeProviderFacundo", &CriadorDeProvedor<TVORuNFSeProviderFacundo>);
  M::RegistrarClasse("TVORuNFSeProviderFGMaiss", &CriadorDeProvedor<TVORuNFSeProviderFGMaiss>);
  M::RegistrarClasse("TVORuNFSeProviderPriMax", &CriadorDeProvedor<TVORuNFSeProviderPriMax>);
  M::RegistrarClasse("TVORuNFSeProviderSam", &CriadorDeProvedor<TVORuNFSeProviderSam>);
  M::RegistrarClasse("TVORuNFSeProviderGeisWeb", &CriadorDeProvedor<TVORuNFSeProviderGeisWeb>);
  // CTAConsult and CTA200 below are separate names and separate classes.
  M::RegistrarClasse("TVORuNFSeProviderCTAConsult", &CriadorDeProvedor<TVORuNFSeProviderCTAConsult>);
  // The lowercase "e" after "Provider" belongs to both the class and the key, as with eISS below;
  // the key must keep that spelling.
  M::RegistrarClasse("TVORuNFSeProvidereGoverneISS", &CriadorDeProvedor<TVORuNFSeProvidereGoverneISS>);
  M::RegistrarClasse("TVORuNFSeProviderSmart4", &CriadorDeProvedor<TVORuNFSeProviderSmart4>);
  M::RegistrarClasse("TVORuNFSeProviderBauhaus", &CriadorDeProvedor<TVORuNFSeProviderBauhaus>);
  M::RegistrarClasse("TVORuNFSeProviderCTA200", &CriadorDeProvedor<TVORuNFSeProviderCTA200>);
  M::RegistrarClasse("TVORuNFSeProvidereISS", &CriadorDeProvedor<TVORuNFSeProvidereISS>);
  M::RegistrarClasse("TVORuNFSeProviderGiap", &CriadorDeProvedor<TVORuNFSeProviderGiap>);
  M::RegistrarClasse("TVORuNFSeProviderIntertec", &CriadorDeProvedor<TVORuNFSeProviderIntertec>);
  M::RegistrarClasse("TVORuNFSeProviderISSMap", &CriadorDeProvedor<TVORuNFSeProviderISSMap>);
  // Prescon's note reader treats every document it reads as a note.
  M::RegistrarClasse("TVORuNFSeProviderPrescon", &CriadorDeProvedor<TVORuNFSeProviderPrescon>);
  M::RegistrarClasse("TVORuNFSeProviderSigISSWeb", &CriadorDeProvedor<TVORuNFSeProviderSigISSWeb>);
  M::RegistrarClasse("TVORuNFSeProviderSoftPlan", &CriadorDeProvedor<TVORuNFSeProviderSoftPlan>);
  M::RegistrarClasse("TVORuNFSeProviderXTRTecnologia", &CriadorDeProvedor<TVORuNFSeProviderXTRTecnologia>);
}

}  // namespace nfse
