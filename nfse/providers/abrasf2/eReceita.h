#pragma once
// eReceita (layout 2.02): the ABRASF 2 binding with every element under the
// prefix "nfs" ("nfs:<operation>Request" holding "nfs:nfseCabecMsg" and
// "nfs:nfseDadosMsg", escaped), under a namespace and a SOAP action base of
// the service's own, one pair for production and one for homologation. No
// consult of services provided or taken; no client certificate.
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"

namespace nfse {

class TNFSeR_eReceita202 : public TNFSeR_DialetoABRASFv2 {
 public:
  using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2;
};
class TNFSeW_eReceita202 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
};
// The namespace ("{NameSpaceDoCliente}") and the SOAP action base
// ("{SoapActionDoCliente}") of the environment in use.
class TVORuNFSeWebserviceeReceita202 : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;

  std::string NameSpace() const;
  std::string SoapAction() const;

 protected:
  std::vector<std::pair<std::string, std::string>> MarcasDoCliente() const override;
};

class TVORuNFSeProvidereReceita202
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv2, TVORuNFSeWebserviceeReceita202,
                                         TNFSeR_eReceita202, TNFSeW_eReceita202> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
};

}  // namespace nfse
