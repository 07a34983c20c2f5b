#pragma once
// Kalana: ABRASF 1.00 with nothing signed, sent without the client
// certificate and authenticated by the issuer's access key. The batch and
// three consults travel as the children of the ABRASF message, after a
// "Chave" element holding the key, inside a request element of the
// provider's namespace; the NFS-e consult and the cancellation carry the
// header and the message escaped in "nfseCabecMsg" and "nfseDadosMsg". The
// SOAP action is always empty.
#include "nfse/bases/GeradorABRASFv1.h"
#include "nfse/bases/LeitorABRASFv1.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv1.h"

namespace nfse {

class TNFSeR_Kalana : public TNFSeR_ABRASFv1 {
 public:
  using TNFSeR_ABRASFv1::TNFSeR_ABRASFv1;
};
class TNFSeW_Kalana : public TNFSeW_ABRASFv1 {
 public:
  using TNFSeW_ABRASFv1::TNFSeW_ABRASFv1;
};
class TVORuNFSeWebserviceKalana : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};

class TVORuNFSeProviderKalana
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv1, TVORuNFSeWebserviceKalana, TNFSeR_Kalana,
                                         TNFSeW_Kalana> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoABRASFv1& Dialeto() const override;
};

}  // namespace nfse
