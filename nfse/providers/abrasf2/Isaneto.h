#pragma once
// Isaneto (layout 2.03): the ABRASF 2 messages declaring also the XML
// Signature namespace ("ns2"), each sent as the children of its root inside
// "nfse:<op>Request" (the root and its declarations left out; the envelope
// declares the namespaces), no header and no SOAP action; the reply's root is
// read whole, with its accents removed. The batch, the cancellation and both
// parts of a substitution are signed.
#include "nfse/bases/GeradorABRASFv2.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"

namespace nfse {

class TVORuNFSeWebserviceIsaneto203 : public TVORuNFSeWebserviceSoap11 { using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11; };
class TNFSeR_Isaneto203 : public TNFSeR_DialetoABRASFv2 { using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2; };
class TNFSeW_Isaneto203 : public TNFSeW_ABRASFv2 { using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2; };

class TVORuNFSeProviderIsaneto203
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv2, TVORuNFSeWebserviceIsaneto203,
                                         TNFSeR_Isaneto203, TNFSeW_Isaneto203> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
};

}  // namespace nfse
