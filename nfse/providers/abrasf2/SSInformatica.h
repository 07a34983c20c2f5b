#pragma once
// SSInformatica (layout 2.03): the standard ABRASF 2 binding, every request
// carrying a WS-Security UsernameToken built afresh: the issuer's
// web-service user, the Base64 of its CNPJ as password, a random nonce and
// the creation time with the state's UTC offset, the token's Id made of their
// digest. The answer comes inside "nfseDadosMsg".
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/CabecalhoWSSecurity.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"

namespace nfse {

class TNFSeR_SSInformatica203 : public TNFSeR_DialetoABRASFv2 {
 public:
  using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2;
};
class TNFSeW_SSInformatica203 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
};
class TVORuNFSeWebserviceSSInformatica203 : public TClienteWSSecurity<TVORuNFSeWebserviceSoap11> {
 public:
  using TClienteWSSecurity::TClienteWSSecurity;

 protected:
  // The UsernameToken with a new nonce and the current time.
  TUsernameTokenWSS TokenWSSecurity() override;
};

class TVORuNFSeProviderSSInformatica203
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv2, TVORuNFSeWebserviceSSInformatica203, TNFSeR_SSInformatica203, TNFSeW_SSInformatica203> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
};

}  // namespace nfse
