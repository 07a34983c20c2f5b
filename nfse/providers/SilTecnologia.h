#pragma once
// SilTecnologia (layout 2.03): each ABRASF 2 message in a CDATA section of
// the unprefixed parameter "xml" of a lower-case operation in the service's
// namespace (the municipality table's "NameSpace"), an empty SOAP action and
// header; the answer comes back in "return". The consults, the batch, the
// cancellation and the RPS of a direct issue or substitution are signed.
#include "nfse/providers/DialetoABRASFv2.h"

namespace nfse {

class TVORuNFSeProviderSilTecnologia203 : public TVORuNFSeProviderDialetoABRASFv2 {
 public:
  using TVORuNFSeProviderDialetoABRASFv2::TVORuNFSeProviderDialetoABRASFv2;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
  void Configuracao() override;
};

}  // namespace nfse
