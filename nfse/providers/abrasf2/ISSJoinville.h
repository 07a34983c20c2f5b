#pragma once
// ISSJoinville (layout 2.04): asynchronous batches, the batch consult, the
// consult by RPS and the cancellation only; each request is the message
// itself as the SOAP body, the action the provider's service URI followed by
// the message's element; namespaces, actions and the schema folder by the
// environment. "\n" stands for a line break in the note texts. The RPS, the
// batch and the cancellation are signed.
#include "nfse/bases/GeradorABRASFv2.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"

namespace nfse {

class TVORuNFSeWebserviceISSJoinville204 : public TVORuNFSeWebserviceSoap11 { using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11; };
class TNFSeR_ISSJoinville204 : public TNFSeR_DialetoABRASFv2 { using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2; };
class TNFSeW_ISSJoinville204 : public TNFSeW_ABRASFv2 { using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2; };

class TVORuNFSeProviderISSJoinville204
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv2, TVORuNFSeWebserviceISSJoinville204,
                                         TNFSeR_ISSJoinville204, TNFSeW_ISSJoinville204> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
  // The base folder followed by "Producao" or "Homologacao".
  std::string GetSchemaPath() override;
  // Batch messages ("ListaMensagemRetornoLote"), the situation, then the
  // notes of "ListaNfse", each found by its "NumeroRps".
  void TratarRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
};

}  // namespace nfse
