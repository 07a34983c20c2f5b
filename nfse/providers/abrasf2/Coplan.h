#pragma once
// Coplan (layout 2.01): the ABRASF 2 messages in operations of a generated
// web service ("trib:nfse_web_service.<OPERATION>" holding
// "trib:<Operation>request"), header and message as CDATA sections in the
// "trib1" namespace, whose name depends on the environment. The range
// consult always sends its final number.
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"

namespace nfse {

class TNFSeR_Coplan201 : public TNFSeR_DialetoABRASFv2 {
 public:
  using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2;
};
class TNFSeW_Coplan201 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
};
// "{NamespaceDoCliente}": the declaration of "trib1" for the environment.
class TVORuNFSeWebserviceCoplan201 : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;

  std::string Namespace() const;

 protected:
  std::vector<std::pair<std::string, std::string>> MarcasDoCliente() const override;
};

class TVORuNFSeProviderCoplan201
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv2, TVORuNFSeWebserviceCoplan201,
                                         TNFSeR_Coplan201, TNFSeW_Coplan201> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
};

}  // namespace nfse
