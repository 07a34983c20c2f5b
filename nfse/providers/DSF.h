#pragma once
// DSF (layouts 2.00 and 2.03): each ABRASF 2 message as plain XML directly
// inside "nfse:<operation>", no header, an empty SOAP action. On 2.00 the
// default ABRASF 2 namespace declaration leaves the message after it is
// signed; 2.03 writes every message without a namespace and signs the
// consults, the cancellation and the RPS of a direct issue or substitution.
#include "nfse/providers/DialetoABRASFv2.h"

namespace nfse {

class TVORuNFSeProviderDSF200 : public TVORuNFSeProviderDialetoABRASFv2 {
 public:
  using TVORuNFSeProviderDialetoABRASFv2::TVORuNFSeProviderDialetoABRASFv2;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
  // After the validation the first " xmlns=<ABRASF 2 namespace>" leaves the
  // request; a later one stays.
  void ValidarSchema(TNFSeWebserviceResponse& Response, TMetodo AMetodo) override;
};

class TVORuNFSeProviderDSF203 : public TVORuNFSeProviderDSF200 {
 public:
  using TVORuNFSeProviderDSF200::TVORuNFSeProviderDSF200;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
  void Configuracao() override;
};

}  // namespace nfse
