#pragma once
// GovDigital (layouts 2.00 and 2.01): the standard ABRASF 2 binding and
// messages; both versions send the 2.00 header and sign the RPS, the batch,
// the cancellation and the RPS of the issue and substitution requests.
#include "nfse/providers/DialetoABRASFv2.h"

namespace nfse {

class TVORuNFSeProviderGovDigital200 : public TVORuNFSeProviderDialetoABRASFv2 {
 public:
  using TVORuNFSeProviderDialetoABRASFv2::TVORuNFSeProviderDialetoABRASFv2;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
};

// Version 2.01 speaks exactly as 2.00 (its messages keep the 2.00 version).
class TVORuNFSeProviderGovDigital201 : public TVORuNFSeProviderGovDigital200 {
 public:
  using TVORuNFSeProviderGovDigital200::TVORuNFSeProviderGovDigital200;
};

}  // namespace nfse
