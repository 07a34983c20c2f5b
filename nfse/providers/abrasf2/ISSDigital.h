#pragma once
// ISSDigital (layout 2.00): "ws:" operations holding the escaped message in
// "xml", no header, no SOAP action and no client certificate, the answer
// escaped in "return". The batch, RPS, range and services-provided consults
// carry the issuer's web-service password and secret phrase at the end of
// their "Prestador" group. Nothing is signed.
#include "nfse/bases/GeradorABRASFv2.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"

namespace nfse {

class TVORuNFSeWebserviceISSDigital200 : public TVORuNFSeWebserviceSoap11 { using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11; };
class TNFSeR_ISSDigital200 : public TNFSeR_DialetoABRASFv2 { using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2; };
class TNFSeW_ISSDigital200 : public TNFSeW_ABRASFv2 { using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2; };

class TVORuNFSeProviderISSDigital200
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv2, TVORuNFSeWebserviceISSDigital200,
                                         TNFSeR_ISSDigital200, TNFSeW_ISSDigital200> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
  // "<Senha>" and "<FraseSecreta>" before the first "</Prestador>" of the
  // four consults that carry them (in front of a message without one);
  // then the validation.
  void ValidarSchema(TNFSeWebserviceResponse& Response, TMetodo AMetodo) override;
};

}  // namespace nfse
