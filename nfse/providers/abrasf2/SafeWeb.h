#pragma once
// SafeWeb (layout 2.00): methods in the placeholder service namespace with
// the header ("cabecalho") and the message in elements of their own, both
// escaped, the answer under "<method>Result". The header is the service's
// "CabecalhoEnvio" (environment, web-service user, municipality). Only the
// asynchronous batch, the batch and RPS consults, the range consult, the
// cancellation and the substitution are offered.
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"

namespace nfse {

class TNFSeR_SafeWeb200 : public TNFSeR_DialetoABRASFv2 {
 public:
  using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2;
};
class TNFSeW_SafeWeb200 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
};
class TVORuNFSeWebserviceSafeWeb200 : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};

class TVORuNFSeProviderSafeWeb200
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv2, TVORuNFSeWebserviceSafeWeb200, TNFSeR_SafeWeb200, TNFSeW_SafeWeb200> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
  // The "CabecalhoEnvio" of the configuration at this moment.
  void Configuracao() override;
};

}  // namespace nfse
