#pragma once
// DeISS (layout 2.03): the ABRASF 2 messages in "tns:<operation>Request"
// elements with the header and the message escaped, the namespace and the
// SOAP action base taken from the municipality table for the environment in
// use. The RPS, the batch, the cancellation and the substitution are signed.
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"

namespace nfse {

class TNFSeR_DeISS203 : public TNFSeR_DialetoABRASFv2 {
 public:
  using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2;
};
class TNFSeW_DeISS203 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
};
class TVORuNFSeWebserviceDeISS203 : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};

class TVORuNFSeProviderDeISS203
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv2, TVORuNFSeWebserviceDeISS203, TNFSeR_DeISS203,
                                         TNFSeW_DeISS203> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
};

}  // namespace nfse
