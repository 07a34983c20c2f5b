#pragma once
// NEAInformatica (layout 2.00): each operation an "nfse:" element holding an
// element named after the request, which carries the message in a CDATA
// section; no header, no SOAP action; the answer looked for under
// "outputXML" and the SOAP response element, the reply taken as it comes.
// "|" stands for a line break in the note texts. The RPS, the batch, the
// cancellation and the RPS of an issue are signed.
#include "nfse/bases/GeradorABRASFv2.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"

namespace nfse {

class TVORuNFSeWebserviceNEAInformatica200 : public TVORuNFSeWebserviceSoap11 { using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11; };
class TNFSeR_NEAInformatica200 : public TNFSeR_DialetoABRASFv2 { using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2; };
class TNFSeW_NEAInformatica200 : public TNFSeW_ABRASFv2 { using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2; };

class TVORuNFSeProviderNEAInformatica200
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv2, TVORuNFSeWebserviceNEAInformatica200,
                                         TNFSeR_NEAInformatica200, TNFSeW_NEAInformatica200> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
};

}  // namespace nfse
