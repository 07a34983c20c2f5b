#pragma once
// ISSe (layout 2.01): the ABRASF 2 messages escaped in "xml" inside "ws:"
// operations of the namespace the municipality table gives as its SOAP
// action; the action is that value, "#" and the operation, and the answer
// comes escaped in "return". No header is sent. "\s\n" stands for a line
// break in the note texts; the batch, the cancellation and the RPS of an
// issue are signed, and the range consult always sends its final number.
#include "nfse/bases/GeradorABRASFv2.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"

namespace nfse {

class TVORuNFSeWebserviceISSe201 : public TVORuNFSeWebserviceSoap11 { using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11; };
class TNFSeR_ISSe201 : public TNFSeR_DialetoABRASFv2 { using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2; };
class TNFSeW_ISSe201 : public TNFSeW_ABRASFv2 { using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2; };

class TVORuNFSeProviderISSe201
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv2, TVORuNFSeWebserviceISSe201, TNFSeR_ISSe201,
                                         TNFSeW_ISSe201> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
};

}  // namespace nfse
