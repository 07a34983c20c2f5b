#pragma once
// SilTecnologia (layouts 1.00 and 2.03): each ABRASF message in a CDATA
// section of the unprefixed parameter "xml" of a lower-case operation in the
// service's namespace (the municipality table's "NameSpace"), an empty SOAP
// action and header; the answer comes back in "return". Signatures name the
// identifying attribute "ID". 1.00 presents no client certificate and signs
// the batch; 2.03 signs the consults, the batch, the cancellation and the RPS
// of a direct issue or substitution.
#include "nfse/providers/DialetoABRASFv1.h"
#include "nfse/providers/DialetoABRASFv2.h"

namespace nfse {

class TVORuNFSeProviderSilTecnologia : public TVORuNFSeProviderDialetoABRASFv1 {
 public:
  using TVORuNFSeProviderDialetoABRASFv1::TVORuNFSeProviderDialetoABRASFv1;

 protected:
  const TDialetoABRASFv1& Dialeto() const override;
};

class TVORuNFSeProviderSilTecnologia203 : public TVORuNFSeProviderDialetoABRASFv2 {
 public:
  using TVORuNFSeProviderDialetoABRASFv2::TVORuNFSeProviderDialetoABRASFv2;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
};

}  // namespace nfse
