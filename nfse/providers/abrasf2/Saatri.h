#pragma once
// Saatri (layouts 2.01 and 2.03): the standard ABRASF 2 binding with the
// SOAP actions under "/Infse/", the range consult answering in
// "ConsultarNfsePorFaixaResposta", and every request carrying a WS-Security
// UsernameToken with the issuer's web-service user and password; the client
// certificate is not sent.
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/CabecalhoWSSecurity.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"

namespace nfse {

class TNFSeR_Saatri201 : public TNFSeR_DialetoABRASFv2 {
 public:
  using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2;
};
class TNFSeR_Saatri203 : public TNFSeR_DialetoABRASFv2 {
 public:
  using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2;
};
class TNFSeW_Saatri201 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
};
class TNFSeW_Saatri203 : public TNFSeW_Saatri201 {
 public:
  using TNFSeW_Saatri201::TNFSeW_Saatri201;
};
class TVORuNFSeWebserviceSaatri201 : public TClienteWSSecurity<TVORuNFSeWebserviceSoap11> {
 public:
  using TClienteWSSecurity::TClienteWSSecurity;

 protected:
  // The UsernameToken "UsernameToken-18" with the issuer's user and password.
  TUsernameTokenWSS TokenWSSecurity() override;
};
class TVORuNFSeWebserviceSaatri203 : public TVORuNFSeWebserviceSaatri201 {
 public:
  using TVORuNFSeWebserviceSaatri201::TVORuNFSeWebserviceSaatri201;
};

class TVORuNFSeProviderSaatri201
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv2, TVORuNFSeWebserviceSaatri201, TNFSeR_Saatri201, TNFSeW_Saatri201> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
};
class TVORuNFSeProviderSaatri203
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv2, TVORuNFSeWebserviceSaatri203, TNFSeR_Saatri203, TNFSeW_Saatri203> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
};

}  // namespace nfse
