#pragma once
// Sigep (layout 2.00, sent as version 1.01): five operations (synchronous
// batch, issue, batch consult, consult by RPS, cancellation) as
// "ws:<operation>" holding the message's own element with the message
// escaped, an empty SOAP action. Every message gets the issuer's
// credentials ("credenciais") first inside its root before it is sent, the
// consult by RPS loses its series and the cancellation renames its reason;
// the RPS type and status travel as letter codes.
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"

namespace nfse {

class TNFSeR_Sigep200 : public TNFSeR_DialetoABRASFv2 {
 public:
  using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2;
};
class TNFSeW_Sigep200 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
};
class TVORuNFSeWebserviceSigep200 : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};

class TVORuNFSeProviderSigep200
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv2, TVORuNFSeWebserviceSigep200, TNFSeR_Sigep200, TNFSeW_Sigep200> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

  // "R1" RPS, "R2" conjugated note, "R3" coupon, empty none.
  std::string TipoRPSToStr(TTipoRPS t) const override;
  TTipoRPS StrToTipoRPS(bool& ok, std::string_view s) const override;
  // "CO" normal, "CA" cancelled.
  std::string StatusRPSToStr(TStatusRPS t) const override;
  TStatusRPS StrToStatusRPS(bool& ok, std::string_view s) const override;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
  // User ("X119") and password ("X120") required, nothing sent without
  // them; the credentials put first inside the message's root, the
  // operation's changes, then the schema check.
  void ValidarSchema(TNFSeWebserviceResponse& Response, TMetodo AMetodo) override;
};

}  // namespace nfse
