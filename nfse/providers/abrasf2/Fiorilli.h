#pragma once
// Fiorilli (layout 2.00): the ABRASF 2 messages unchanged, each carried as
// XML inside "ws:<operation>" followed by the user and password elements,
// the SOAP action the bare operation name.
#include "nfse/bases/GeradorABRASFv2.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"

namespace nfse {

// The notes are read as ABRASF 2 notes; the clients speak the web tables.
class TNFSeR_Fiorilli200 : public TNFSeR_DialetoABRASFv2 {
 public:
  using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2;
};
class TNFSeW_Fiorilli200 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
};
class TVORuNFSeWebserviceFiorilli200 : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};

class TVORuNFSeProviderFiorilli200
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv2, TVORuNFSeWebserviceFiorilli200, TNFSeR_Fiorilli200,
                                         TNFSeW_Fiorilli200> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
  // The batch number is sent as an integer without leading zeros.
  void PrepararEmitir(TNFSeEmiteResponse& Response) override;
};

}  // namespace nfse
