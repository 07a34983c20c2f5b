#pragma once
// MegaSoft (named for layout 2.00, data version 1.00): only the issue of one
// note ("GerarNfse") and the consult by RPS, in the provider's message
// namespace and schema "nfse_v01.xsd"; every other operation ends in "X001"
// without a request. "ws:<op>Request" with the escaped header and message.
// The consult by RPS is sent without the RPS series and type.
#include "nfse/bases/GeradorABRASFv2.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"

namespace nfse {

class TVORuNFSeWebserviceMegaSoft200 : public TVORuNFSeWebserviceSoap11 { using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11; };
class TNFSeR_MegaSoft200 : public TNFSeR_DialetoABRASFv2 { using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2; };
class TNFSeW_MegaSoft200 : public TNFSeW_ABRASFv2 { using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2; };

class TVORuNFSeProviderMegaSoft200
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv2, TVORuNFSeWebserviceMegaSoft200,
                                         TNFSeR_MegaSoft200, TNFSeW_MegaSoft200> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
  // The consult by RPS without "<Serie>" ... up to "</IdentificacaoRps>";
  // then the validation.
  void ValidarSchema(TNFSeWebserviceResponse& Response, TMetodo AMetodo) override;
};

}  // namespace nfse
