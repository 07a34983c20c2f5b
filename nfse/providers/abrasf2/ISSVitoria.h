#pragma once
// ISSVitoria (named for layout 2.00, data version 2.01): each operation an
// element in the ABRASF message namespace holding the escaped message in
// "mensagemXML", no header, the action the message namespace, "/" and the
// operation, the answer in "<operation>Result". A service message coded
// "A31" is always an alert. The RPS, the batch, the cancellation and the RPS
// of an issue and of a substitution are signed.
#include "nfse/bases/GeradorABRASFv2.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"

namespace nfse {

class TVORuNFSeWebserviceISSVitoria200 : public TVORuNFSeWebserviceSoap11 { using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11; };
class TNFSeR_ISSVitoria200 : public TNFSeR_DialetoABRASFv2 { using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2; };
class TNFSeW_ISSVitoria200 : public TNFSeW_ABRASFv2 { using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2; };

class TVORuNFSeProviderISSVitoria200
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv2, TVORuNFSeWebserviceISSVitoria200,
                                         TNFSeR_ISSVitoria200, TNFSeW_ISSVitoria200> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
};

}  // namespace nfse
