#pragma once
// geNFe: ABRASF 1.00 with the batch, the situation, batch and by-RPS
// consults and the cancellation signed (identifier attribute "id"), sent
// without the client certificate; each message escaped in "inputXML" of
// "ns1:<operation>Request" in the namespace "urn:NFSE", the SOAP action
// "urn:NFSE#<operation>", the answer under "outputXML". No municipality of
// the embedded table names it: a table read from a file does.
#include "nfse/bases/GeradorABRASFv1.h"
#include "nfse/bases/LeitorABRASFv1.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv1.h"

namespace nfse {

class TNFSeR_geNFe : public TNFSeR_ABRASFv1 {
 public:
  using TNFSeR_ABRASFv1::TNFSeR_ABRASFv1;
};
class TNFSeW_geNFe : public TNFSeW_ABRASFv1 {
 public:
  using TNFSeW_ABRASFv1::TNFSeW_ABRASFv1;
};
class TVORuNFSeWebservicegeNFe : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};

class TVORuNFSeProvidergeNFe
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv1, TVORuNFSeWebservicegeNFe, TNFSeR_geNFe,
                                         TNFSeW_geNFe> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoABRASFv1& Dialeto() const override;
};

}  // namespace nfse
