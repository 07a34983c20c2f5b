#pragma once
// Libre (layout 2.04): the ABRASF 2 messages in the provider's namespace,
// escaped in "xml" inside "nfse:" operations bound to the namespace the
// municipality table gives, no header and no SOAP action, the answer in
// "return". Batches go asynchronously, without identifiers or a version
// attribute; there is no direct issue nor synchronous batch. The service's
// "ErroWebServiceResposta" is read as a batch answer, and an error answer to
// a batch ("CodigoErro" / "MensagemErro" beside an empty message list) is
// turned into the ABRASF message list before it is read.
#include "nfse/bases/GeradorABRASFv2.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"

namespace nfse {

class TVORuNFSeWebserviceLibre204 : public TVORuNFSeWebserviceSoap11 { using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11; };
class TNFSeR_Libre204 : public TNFSeR_DialetoABRASFv2 { using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2; };
class TNFSeW_Libre204 : public TNFSeW_ABRASFv2 { using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2; };

class TVORuNFSeProviderLibre204
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv2, TVORuNFSeWebserviceLibre204, TNFSeR_Libre204,
                                         TNFSeW_Libre204> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
  // A batch answer with "CodigoErro" and an empty message list (written
  // without blanks) becomes one "MensagemRetorno" of that code and
  // "MensagemErro"; then the ABRASF 2 reading.
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
};

}  // namespace nfse
