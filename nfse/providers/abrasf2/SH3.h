#pragma once
// SH3 (layout 2.00): the standard ABRASF 2 binding whose answer is found
// under the element the municipality names in its "ResponseTag" parameter;
// the answer comes in CDATA, entities are not decoded, and the line break of
// note texts is the escaped break tag.
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"

namespace nfse {

class TNFSeR_SH3200 : public TNFSeR_DialetoABRASFv2 {
 public:
  using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2;
};
class TNFSeW_SH3200 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
};
class TVORuNFSeWebserviceSH3200 : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;

  // The municipality's "ResponseTag" parameter (empty without one).
  std::string ResponseTag() const;

 protected:
  // The operation's first response tag replaced by ResponseTag().
  std::string ExtrairRetorno(const std::string& ARetorno, const std::vector<std::string>& AResponseTag) override;
};

class TVORuNFSeProviderSH3200
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv2, TVORuNFSeWebserviceSH3200, TNFSeR_SH3200, TNFSeW_SH3200> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
};

}  // namespace nfse
