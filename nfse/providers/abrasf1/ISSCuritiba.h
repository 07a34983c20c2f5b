#pragma once
// ISSCuritiba: ABRASF 1.00 written in the municipality's own namespace, the
// batch signed (identifier attribute "id"), over SOAP 1.2: each message as
// plain XML inside a request element in the service's namespace, the action
// (the service namespace and the operation) in the content type, the reply
// taken at "<operation>Result" without any decoding.
#include "nfse/bases/GeradorABRASFv1.h"
#include "nfse/bases/LeitorABRASFv1.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv1.h"

namespace nfse {

class TNFSeR_ISSCuritiba : public TNFSeR_ABRASFv1 {
 public:
  using TNFSeR_ABRASFv1::TNFSeR_ABRASFv1;
};
class TNFSeW_ISSCuritiba : public TNFSeW_ABRASFv1 {
 public:
  using TNFSeW_ABRASFv1::TNFSeW_ABRASFv1;
};
class TVORuNFSeWebserviceISSCuritiba : public TVORuNFSeWebserviceSoap12 {
 public:
  using TVORuNFSeWebserviceSoap12::TVORuNFSeWebserviceSoap12;
};

class TVORuNFSeProviderISSCuritiba
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv1, TVORuNFSeWebserviceISSCuritiba,
                                         TNFSeR_ISSCuritiba, TNFSeW_ISSCuritiba> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

  // The municipality's namespace of the messages and the service's
  // namespace (which the SOAP actions begin with).
  static constexpr const char* kNameSpaceMensagens = "http://isscuritiba.curitiba.pr.gov.br/iss/nfse.xsd";
  static constexpr const char* kNameSpaceServico = "http://iss.curitiba.pr.gov.br/";

 protected:
  const TDialetoABRASFv1& Dialeto() const override;
};

}  // namespace nfse
