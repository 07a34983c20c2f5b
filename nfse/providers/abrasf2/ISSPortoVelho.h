#pragma once
// ISSPortoVelho (layout 2.00): the standard ABRASF 2 binding and messages
// with the 2.00 header. The RPS, the batch, the cancellation and the RPS of
// an issue and of a substitution are signed. The special tax regime has
// codes of its own (ISSPortoVelho.cpp), which the reader and the writer use.
#include "nfse/bases/GeradorABRASFv2.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"

namespace nfse {

class TVORuNFSeWebserviceISSPortoVelho200 : public TVORuNFSeWebserviceSoap11 { using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11; };
class TNFSeR_ISSPortoVelho200 : public TNFSeR_DialetoABRASFv2 { using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2; };
class TNFSeW_ISSPortoVelho200 : public TNFSeW_ABRASFv2 { using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2; };

class TVORuNFSeProviderISSPortoVelho200
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv2, TVORuNFSeWebserviceISSPortoVelho200,
                                         TNFSeR_ISSPortoVelho200, TNFSeW_ISSPortoVelho200> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

  // The service's regime codes: "1" to "4" and "6" to "9"; "5" and any
  // other text read as retNenhum (ok false), an empty text as retNenhum
  // (ok true); a value without a code writes an empty text.
  std::string RegimeEspecialTributacaoToStr(TnfseRegimeEspecialTributacao t) const override;
  TnfseRegimeEspecialTributacao StrToRegimeEspecialTributacao(bool& ok, std::string_view s) const override;
  std::string RegimeEspecialTributacaoDescricao(TnfseRegimeEspecialTributacao t) const override;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
};

}  // namespace nfse
