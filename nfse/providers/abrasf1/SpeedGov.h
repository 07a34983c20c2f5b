#pragma once
// SpeedGov: ABRASF 1.00 with a namespace of its own for every message, the
// prefixes "p" (messages) and "p1" (typed elements), a fixed header of
// version "1", a schema file per message, and a service that takes the
// header and the message escaped in "header" and "parameters", without SOAP
// action or client certificate.
#include "nfse/bases/GeradorABRASFv1.h"
#include "nfse/bases/LeitorABRASFv1.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv1.h"

namespace nfse {

class TNFSeR_SpeedGov : public TNFSeR_ABRASFv1 {
 public:
  using TNFSeR_ABRASFv1::TNFSeR_ABRASFv1;
};
class TNFSeW_SpeedGov : public TNFSeW_ABRASFv1 {
 public:
  using TNFSeW_ABRASFv1::TNFSeW_ABRASFv1;
};
class TVORuNFSeWebserviceSpeedGov : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};

class TVORuNFSeProviderSpeedGov
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv1, TVORuNFSeWebserviceSpeedGov, TNFSeR_SpeedGov,
                                         TNFSeW_SpeedGov> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

  // The host of the provider's message namespaces, as its published schemas
  // name them.
  static constexpr const char* kNameSpaceSpeedGov = "http://ws.speedgov.com.br";

 protected:
  const TDialetoABRASFv1& Dialeto() const override;
};

}  // namespace nfse
