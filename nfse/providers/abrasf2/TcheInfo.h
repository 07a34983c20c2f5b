#pragma once
// TcheInfo (layout 2.04): three operations (the issue of one note, the
// consult by RPS and the cancellation) as "nfse:NfseWebService.<PROC>" with
// the header and the message escaped; the header carries the municipality
// (or "9999999" in homologation), the web-service user and its token; no
// client certificate.
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"

namespace nfse {

class TNFSeR_TcheInfo204 : public TNFSeR_DialetoABRASFv2 {
 public:
  using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2;
};
class TNFSeW_TcheInfo204 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
};
class TVORuNFSeWebserviceTcheInfo204 : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};

class TVORuNFSeProviderTcheInfo204
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv2, TVORuNFSeWebserviceTcheInfo204, TNFSeR_TcheInfo204, TNFSeW_TcheInfo204> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
  // The service's header from the configuration at this moment.
  void Configuracao() override;
};

}  // namespace nfse
