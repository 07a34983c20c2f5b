#pragma once
// Desenvolve (layout 2.03): operations of the service's own naming
// ("tns:enviarLoteRpsEnvio", "tns:consultarNfseRpsEnvio", ...) holding the
// escaped message in one "xml" element, with no header and no SOAP action;
// the answer under "return". It offers issuing, the batch and by-RPS
// consults and the cancellation only, without the client certificate.
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"

namespace nfse {

class TNFSeR_Desenvolve203 : public TNFSeR_DialetoABRASFv2 {
 public:
  using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2;
};
class TNFSeW_Desenvolve203 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
};
class TVORuNFSeWebserviceDesenvolve203 : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};

class TVORuNFSeProviderDesenvolve203
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv2, TVORuNFSeWebserviceDesenvolve203,
                                         TNFSeR_Desenvolve203, TNFSeW_Desenvolve203> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
};

}  // namespace nfse
