#pragma once
// Fiorilli (layout 2.00): the ABRASF 2 messages unchanged, each carried as
// XML inside "ws:<operation>" followed by the user and password elements,
// the SOAP action the bare operation name.
#include "nfse/providers/DialetoABRASFv2.h"

namespace nfse {

class TVORuNFSeProviderFiorilli200 : public TVORuNFSeProviderDialetoABRASFv2 {
 public:
  using TVORuNFSeProviderDialetoABRASFv2::TVORuNFSeProviderDialetoABRASFv2;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
  // The batch number is sent as an integer without leading zeros.
  void PrepararEmitir(TNFSeEmiteResponse& Response) override;
};

}  // namespace nfse
