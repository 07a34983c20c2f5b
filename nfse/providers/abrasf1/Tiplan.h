#pragma once
// Tiplan (layouts 1.00 and 2.03).
//
// 1.00: the ABRASF 1 messages as escaped text in "inputXML" of a request
// element in the provider's namespace, without the header; the answer comes
// back escaped in "outputXML". The batch is signed, its reference naming
// the attribute "ID".
//
// 2.03: the ABRASF 2 messages with the ABRASF header, both escaped in
// "nfseCabecMsg" / "nfseDadosMsg" of the ABRASF web-service contract; line
// breaks are removed from the reply after its answer is decoded. At most
// three RPS go in one direct issue.
#include "nfse/providers/DialetoABRASFv1.h"
#include "nfse/providers/DialetoABRASFv2.h"

namespace nfse {

class TVORuNFSeProviderTiplan : public TVORuNFSeProviderDialetoABRASFv1 {
 public:
  using TVORuNFSeProviderDialetoABRASFv1::TVORuNFSeProviderDialetoABRASFv1;

 protected:
  const TDialetoABRASFv1& Dialeto() const override;
};

class TVORuNFSeProviderTiplan203 : public TVORuNFSeProviderDialetoABRASFv2 {
 public:
  using TVORuNFSeProviderDialetoABRASFv2::TVORuNFSeProviderDialetoABRASFv2;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
};

}  // namespace nfse
