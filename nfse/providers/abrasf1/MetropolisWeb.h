#pragma once
// MetropolisWeb: ABRASF 1.00 whose service wraps each call twice: an "end:"
// operation element holding the operation's "Request" element with the
// header and the message escaped in "nfseCabecMsg" and "nfseDadosMsg". No
// SOAP action, no client certificate; the RPS, the batch and the
// cancellation are signed, identifiers named "id"; line breaks of free texts
// are written "&#xd;".
#include "nfse/bases/GeradorABRASFv1.h"
#include "nfse/bases/LeitorABRASFv1.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv1.h"

namespace nfse {

class TNFSeR_MetropolisWeb : public TNFSeR_ABRASFv1 {
 public:
  using TNFSeR_ABRASFv1::TNFSeR_ABRASFv1;
};
class TNFSeW_MetropolisWeb : public TNFSeW_ABRASFv1 {
 public:
  using TNFSeW_ABRASFv1::TNFSeW_ABRASFv1;
};
class TVORuNFSeWebserviceMetropolisWeb : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};

class TVORuNFSeProviderMetropolisWeb
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv1, TVORuNFSeWebserviceMetropolisWeb,
                                         TNFSeR_MetropolisWeb, TNFSeW_MetropolisWeb> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

  // The service's namespace ("end" on the envelope).
  static constexpr const char* kNameSpaceServico = "http://endpoint.nfse.ws.webservicenfse.edza.com.br/";

 protected:
  const TDialetoABRASFv1& Dialeto() const override;
};

}  // namespace nfse
