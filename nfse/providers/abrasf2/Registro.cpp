/*
 * Fills the provider manager's registry with the ABRASF 2.0x provider classes whose headers are
 * included above. Each call ties a class-name string to CriadorDeProvedor instantiated for that
 * class, so the name is linked to a function that creates that class. The function keeps no state
 * of its own and has effect only through the manager's static registration. It must run before the
 * manager is asked for any of these names.
 */
#include "nfse/providers/abrasf2/Registro.h"

#include "nfse/framework/ProviderManager.h"
#include "nfse/providers/abrasf2/FintelISS.h"
#include "nfse/providers/abrasf2/Fiorilli.h"
#include "nfse/providers/abrasf2/Fisco.h"
#include "nfse/providers/abrasf2/Futurize.h"
#include "nfse/providers/abrasf2/GestaoISS.h"
#include "nfse/providers/abrasf2/Giss.h"
#include "nfse/providers/abrasf2/GovDigital.h"
#include "nfse/providers/abrasf2/ISSCamacari.h"
#include "nfse/providers/abrasf2/ISSCampinas.h"
#include "nfse/providers/abrasf2/ISSDigital.h"
#include "nfse/providers/abrasf2/ISSGoiania.h"
#include "nfse/providers/abrasf2/ISSJoinville.h"
#include "nfse/providers/abrasf2/ISSLegal.h"
#include "nfse/providers/abrasf2/ISSPortoVelho.h"
#include "nfse/providers/abrasf2/ISSVitoria.h"
#include "nfse/providers/abrasf2/ISSe.h"
#include "nfse/providers/abrasf2/Infisc.h"
#include "nfse/providers/abrasf2/Isaneto.h"
#include "nfse/providers/abrasf2/Libre.h"
#include "nfse/providers/abrasf2/Link3.h"
#include "nfse/providers/abrasf2/MegaSoft.h"
#include "nfse/providers/abrasf2/Mitra.h"
#include "nfse/providers/abrasf2/ModernizacaoPublica.h"
#include "nfse/providers/abrasf2/NEAInformatica.h"
#include "nfse/providers/abrasf2/NotaInteligente.h"
#include "nfse/providers/abrasf2/PRODAUB.h"
#include "nfse/providers/abrasf2/Prodata.h"
#include "nfse/providers/abrasf2/SigCorp.h"
#include "nfse/providers/abrasf2/SmarAPD.h"
#include "nfse/providers/abrasf2/iiBrasil.h"

namespace nfse {

void RegistrarProvedoresABRASFv2() {
  using M = TVORuNFSeProviderManager;
  // The string key and the template argument must name the same class. Nothing here checks that
  // they agree, so a mismatched pair would tie the name to a different class.
  M::RegistrarClasse("TVORuNFSeProviderFiorilli200", &CriadorDeProvedor<TVORuNFSeProviderFiorilli200>);
  M::RegistrarClasse("TVORuNFSeProviderFisco203", &CriadorDeProvedor<TVORuNFSeProviderFisco203>);
  M::RegistrarClasse("TVORuNFSeProviderFuturize202", &CriadorDeProvedor<TVORuNFSeProviderFuturize202>);
  M::RegistrarClasse("TVORuNFSeProviderGestaoISS202", &CriadorDeProvedor<TVORuNFSeProviderGestaoISS202>);
  M::RegistrarClasse("TVORuNFSeProviderGiss204", &CriadorDeProvedor<TVORuNFSeProviderGiss204>);
  // A dialect with several layouts registers each layout's class under its own name, here
  // GovDigital200 and GovDigital201. Removing one line drops only that layout's class and leaves
  // the other registered.
  M::RegistrarClasse("TVORuNFSeProviderGovDigital200", &CriadorDeProvedor<TVORuNFSeProviderGovDigital200>);
  M::RegistrarClasse("TVORuNFSeProviderGovDigital201", &CriadorDeProvedor<TVORuNFSeProviderGovDigital201>);
  M::RegistrarClasse("TVORuNFSeProviderISSCamacari201", &CriadorDeProvedor<TVORuNFSeProviderISSCamacari201>);
  M::RegistrarClasse("TVORuNFSeProviderISSCampinas203", &CriadorDeProvedor<TVORuNFSeProviderISSCampinas203>);
  M::RegistrarClasse("TVORuNFSeProviderISSDigital200", &CriadorDeProvedor<TVORuNFSeProviderISSDigital200>);
  M::RegistrarClasse("TVORuNFSeProviderISSGoiania200", &CriadorDeProvedor<TVORuNFSeProviderISSGoiania200>);
  M::RegistrarClasse("TVORuNFSeProviderISSJoinville204", &CriadorDeProvedor<TVORuNFSeProviderISSJoinville204>);
  M::RegistrarClasse("TVORuNFSeProviderISSLegal203", &CriadorDeProvedor<TVORuNFSeProviderISSLegal203>);
  M::RegistrarClasse("TVORuNFSeProviderISSPortoVelho200", &CriadorDeProvedor<TVORuNFSeProviderISSPortoVelho200>);
  M::RegistrarClasse("TVORuNFSeProviderISSVitoria200", &CriadorDeProvedor<TVORuNFSeProviderISSVitoria200>);
  M::RegistrarClasse("TVORuNFSeProviderISSe201", &CriadorDeProvedor<TVORuNFSeProviderISSe201>);
  // Infisc is registered twice in the same way, once as Infisc201 and once as Infisc203, each key
  // naming its own class.
  M::RegistrarClasse("TVORuNFSeProviderInfisc201", &CriadorDeProvedor<TVORuNFSeProviderInfisc201>);
  M::RegistrarClasse("TVORuNFSeProviderInfisc203", &CriadorDeProvedor<TVORuNFSeProviderInfisc203>);
  M::RegistrarClasse("TVORuNFSeProviderIsaneto203", &CriadorDeProvedor<TVORuNFSeProviderIsaneto203>);
  M::RegistrarClasse("TVORuNFSeProviderLibre204", &CriadorDeProvedor<TVORuNFSeProviderLibre204>);
  M::RegistrarClasse("TVORuNFSeProviderLink3200", &CriadorDeProvedor<TVORuNFSeProviderLink3200>);
  M::RegistrarClasse("TVORuNFSeProviderMegaSoft200", &CriadorDeProvedor<TVORuNFSeProviderMegaSoft200>);
  M::RegistrarClasse("TVORuNFSeProviderMitra200", &CriadorDeProvedor<TVORuNFSeProviderMitra200>);
  M::RegistrarClasse("TVORuNFSeProviderModernizacaoPublica202", &CriadorDeProvedor<TVORuNFSeProviderModernizacaoPublica202>);
  M::RegistrarClasse("TVORuNFSeProviderNEAInformatica200", &CriadorDeProvedor<TVORuNFSeProviderNEAInformatica200>);
  M::RegistrarClasse("TVORuNFSeProviderNotaInteligente200", &CriadorDeProvedor<TVORuNFSeProviderNotaInteligente200>);
  M::RegistrarClasse("TVORuNFSeProviderPRODAUB204", &CriadorDeProvedor<TVORuNFSeProviderPRODAUB204>);
  M::RegistrarClasse("TVORuNFSeProviderProdata201", &CriadorDeProvedor<TVORuNFSeProviderProdata201>);
  // SigCorp and SmarAPD each register two layout classes, 203 and 204, under separate keys.
  M::RegistrarClasse("TVORuNFSeProviderSigCorp203", &CriadorDeProvedor<TVORuNFSeProviderSigCorp203>);
  M::RegistrarClasse("TVORuNFSeProviderSigCorp204", &CriadorDeProvedor<TVORuNFSeProviderSigCorp204>);
  M::RegistrarClasse("TVORuNFSeProviderSmarAPD203", &CriadorDeProvedor<TVORuNFSeProviderSmarAPD203>);
  M::RegistrarClasse("TVORuNFSeProviderSmarAPD204", &CriadorDeProvedor<TVORuNFSeProviderSmarAPD204>);
  // The keys copy the class names' case exactly, including the lowercase first letter of
  // fintelISS. Three fintelISS layouts follow, 200, 202 and 204.
  M::RegistrarClasse("TVORuNFSeProviderfintelISS200", &CriadorDeProvedor<TVORuNFSeProviderfintelISS200>);
  M::RegistrarClasse("TVORuNFSeProviderfintelISS202", &CriadorDeProvedor<TVORuNFSeProviderfintelISS202>);
  M::RegistrarClasse("TVORuNFSeProviderfintelISS204", &CriadorDeProvedor<TVORuNFSeProviderfintelISS204>);
  // The list is in ASCII order of the keys, which puts fintelISS and iiBrasil last because their
  // names begin in lowercase. ISSe201 likewise comes after ISSVitoria200, since 'e' sorts after
  // 'V'. Nothing shown depends on this order, and the keys are all distinct.
  M::RegistrarClasse("TVORuNFSeProvideriiBrasil204", &CriadorDeProvedor<TVORuNFSeProvideriiBrasil204>);
}

}  // namespace nfse
