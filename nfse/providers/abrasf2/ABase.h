#pragma once
// ABase (layout 2.01): the ABRASF 2 messages in SOAP operations of the
// service's own naming ("nfs:ConsultaLoteRps", "nfs:ConsultaNfseRps",
// "nfs:CancelaNfse", "nfs:RecepcionarLoteRps"), header and message escaped
// in "nfs:nfseCabecMsg" / "nfs:nfseDadosMsg", without the client
// certificate. It offers the asynchronous batch, the batch and by-RPS
// consults and the cancellation only: every consult of notes ends in the
// client's refusal.
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"

namespace nfse {

class TNFSeR_ABase201 : public TNFSeR_DialetoABRASFv2 {
 public:
  using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2;
};
class TNFSeW_ABase201 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
};
class TVORuNFSeWebserviceABase201 : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};

class TVORuNFSeProviderABase201
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv2, TVORuNFSeWebserviceABase201, TNFSeR_ABase201,
                                         TNFSeW_ABase201> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
  // The note of the reply (under "ListaNfse" or the root), its cancellation
  // read here, no substitution, the RPS number of "InfNfse".
  void TratarRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
};

}  // namespace nfse
