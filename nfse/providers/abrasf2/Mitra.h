#pragma once
// Mitra (layout 2.00): the ABRASF 2 messages and header in the provider's
// own namespace, validated against its schema "rps_importacao_manual.xsd",
// sent as "ns2:<op>Request" with header and message escaped, no SOAP action
// and no client certificate; the answer is looked for under "return" and
// "outputXML" and the reply taken as it comes. Nothing is signed.
#include "nfse/bases/GeradorABRASFv2.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"

namespace nfse {

class TVORuNFSeWebserviceMitra200 : public TVORuNFSeWebserviceSoap11 { using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11; };
class TNFSeR_Mitra200 : public TNFSeR_DialetoABRASFv2 { using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2; };
class TNFSeW_Mitra200 : public TNFSeW_ABRASFv2 { using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2; };

class TVORuNFSeProviderMitra200
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv2, TVORuNFSeWebserviceMitra200, TNFSeR_Mitra200,
                                         TNFSeW_Mitra200> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
};

}  // namespace nfse
