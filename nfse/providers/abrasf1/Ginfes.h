#pragma once
// Ginfes: the ABRASF 1.00 layout under the provider's own schemas of
// version 3. Each message has its own namespace of the provider, message
// elements carry the prefix "ns3" and typed elements "ns4", a fixed header
// of version "3" goes with every call, and the batch, every consult and the
// cancellation are signed; the cancellation request has a shape of its own
// (no identifier, a four-digit code). The client sends header and message,
// both escaped, as "arg0" and "arg1" of "ns1:<operation>V3" in the
// environment's namespace; the answer comes back escaped in "return".
// Nothing is validated against a schema.
//
// DialetoGinfesV03 gives that schema family (prefixes, header, message
// namespaces and schema names) to the dialects that speak it (ISSFortaleza).
#include <string>

#include "nfse/bases/GeradorABRASFv1.h"
#include "nfse/bases/LeitorABRASFv1.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv1.h"

namespace nfse {

// The version-3 family: the configuration and message namespaces, the
// cancellation's namespace at ACaminhoCancelamento of the schema host and
// validated against ASchemaCancelamento. Web side and signing are the
// dialect's.
TDialetoABRASFv1 DialetoGinfesV03(const std::string& ACaminhoCancelamento, const std::string& ASchemaCancelamento);

class TNFSeR_Ginfes : public TNFSeR_ABRASFv1 {
 public:
  using TNFSeR_ABRASFv1::TNFSeR_ABRASFv1;
};
class TNFSeW_Ginfes : public TNFSeW_ABRASFv1 {
 public:
  using TNFSeW_ABRASFv1::TNFSeW_ABRASFv1;
};
class TVORuNFSeWebserviceGinfes : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};

class TVORuNFSeProviderGinfes
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv1, TVORuNFSeWebserviceGinfes, TNFSeR_Ginfes,
                                         TNFSeW_Ginfes> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoABRASFv1& Dialeto() const override;
  // No identifier attribute on the cancellation.
  std::string GerarIdCancelamento(const std::string& ACNPJ, const std::string& AInscMun,
                                  const std::string& ANumeroNFSe) override;
  // The base's checks and parameters, written without the prefixes.
  void PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void GerarMsgDadosCancelaNFSe(TNFSeCancelaNFSeResponse& Response, TNFSeParamsResponse& Params) override;
};

}  // namespace nfse
