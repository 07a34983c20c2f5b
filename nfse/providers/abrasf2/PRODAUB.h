#pragma once
// PRODAUB (layout 2.04, whatever version the municipality table gives): the
// standard ABRASF 2 binding with the 2.04 header, the company inside a
// "Prestador" group of the batch, and identifiers of its own for the
// signatures ("ID_ASSINATURA_<n>") and the cancellation request
// ("ID_PEDIDO_CANCELAMENTO_<note>").
#include "nfse/providers/DialetoABRASFv2.h"

namespace nfse {

class TVORuNFSeProviderPRODAUB204 : public TVORuNFSeProviderDialetoABRASFv2 {
 public:
  using TVORuNFSeProviderDialetoABRASFv2::TVORuNFSeProviderDialetoABRASFv2;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
  std::string GerarIdAssinatura(const std::string& AXml, const std::string& ADocElemento,
                                const std::string& AIdAttr) override;
  std::string GerarIdCancelamento(const std::string& ACNPJ, const std::string& AInscMun,
                                  const std::string& ANumeroNFSe) override;
};

}  // namespace nfse
