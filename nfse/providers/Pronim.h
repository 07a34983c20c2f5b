#pragma once
// Pronim (layouts 2.02 and 2.03): each ABRASF 2 message in a CDATA section
// of "tem:xmlEnvio" inside the operation of one of two service contracts
// ("INFSEGeracao", "INFSEConsultas"); the ABRASF header "tem:cabecalho"
// travels in the SOAP header. The messages leave without their default
// ABRASF namespace declaration.
#include "nfse/providers/DialetoABRASFv2.h"

namespace nfse {

class TVORuNFSeProviderPronim202 : public TVORuNFSeProviderDialetoABRASFv2 {
 public:
  using TVORuNFSeProviderDialetoABRASFv2::TVORuNFSeProviderDialetoABRASFv2;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
  void Configuracao() override;
  // After the validation, every " xmlns=<ABRASF 2 namespace>" leaves the
  // request (also from a signed message).
  void ValidarSchema(TNFSeWebserviceResponse& Response, TMetodo AMetodo) override;
};

class TVORuNFSeProviderPronim203 : public TVORuNFSeProviderPronim202 {
 public:
  using TVORuNFSeProviderPronim202::TVORuNFSeProviderPronim202;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
};

}  // namespace nfse
