#pragma once
// Lexsom: ABRASF 1.00 messages sent as they are (neither escaped nor in
// CDATA) in the string parameter "xml" of operations with names of the
// service's own ("RecebeLoteRPS", "ConsultaNFSE", "CancelamentoNFSE", ...),
// without the client certificate. The batch and the cancellation are
// signed, their identifiers named "id".
#include "nfse/bases/GeradorABRASFv1.h"
#include "nfse/bases/LeitorABRASFv1.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv1.h"

namespace nfse {

class TNFSeR_Lexsom : public TNFSeR_ABRASFv1 {
 public:
  using TNFSeR_ABRASFv1::TNFSeR_ABRASFv1;
};
class TNFSeW_Lexsom : public TNFSeW_ABRASFv1 {
 public:
  using TNFSeW_ABRASFv1::TNFSeW_ABRASFv1;
};
class TVORuNFSeWebserviceLexsom : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};

class TVORuNFSeProviderLexsom
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv1, TVORuNFSeWebserviceLexsom, TNFSeR_Lexsom,
                                         TNFSeW_Lexsom> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoABRASFv1& Dialeto() const override;
};

}  // namespace nfse
