#pragma once
// PRODAUB (layout 2.04, whatever version the municipality table gives): the
// standard ABRASF 2 binding with the 2.04 header, the company inside a
// "Prestador" group of the batch, and identifiers of its own for the
// signatures ("ID_ASSINATURA_<n>") and the cancellation request
// ("ID_PEDIDO_CANCELAMENTO_<note>").
#include "nfse/bases/GeradorABRASFv2.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"

namespace nfse {

// The notes are read as ABRASF 2 notes; the clients speak the web tables.
class TNFSeR_PRODAUB204 : public TNFSeR_DialetoABRASFv2 {
 public:
  using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2;
};
class TNFSeW_PRODAUB204 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
};
class TVORuNFSeWebservicePRODAUB204 : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};

class TVORuNFSeProviderPRODAUB204
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv2, TVORuNFSeWebservicePRODAUB204, TNFSeR_PRODAUB204,
                                         TNFSeW_PRODAUB204> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
  std::string GerarIdAssinatura(const std::string& AXml, const std::string& ADocElemento,
                                const std::string& AIdAttr) override;
  std::string GerarIdCancelamento(const std::string& ACNPJ, const std::string& AInscMun,
                                  const std::string& ANumeroNFSe) override;
};

}  // namespace nfse
