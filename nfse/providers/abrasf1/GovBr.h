#pragma once
// GovBr: ABRASF 1.00 with each RPS and the cancellation signed (identifier
// attribute "id"), sent without the client certificate; each message
// escaped in "tem:xmlEnvio" of "tem:<operation>" in the default service
// namespace, the SOAP action naming the generation interface (batch,
// cancellation) or the consult interface, the answer under "outputXML". No
// municipality of the embedded table names it: a table read from a file does.
#include "nfse/bases/GeradorABRASFv1.h"
#include "nfse/bases/LeitorABRASFv1.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv1.h"

namespace nfse {

class TNFSeR_GovBr : public TNFSeR_ABRASFv1 {
 public:
  using TNFSeR_ABRASFv1::TNFSeR_ABRASFv1;
};
class TNFSeW_GovBr : public TNFSeW_ABRASFv1 {
 public:
  using TNFSeW_ABRASFv1::TNFSeW_ABRASFv1;
};
class TVORuNFSeWebserviceGovBr : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};

class TVORuNFSeProviderGovBr
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv1, TVORuNFSeWebserviceGovBr, TNFSeR_GovBr,
                                         TNFSeW_GovBr> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoABRASFv1& Dialeto() const override;
};

}  // namespace nfse
