#pragma once
// Tiplan (layout 2.03): the ABRASF 2 messages with the ABRASF header, both
// escaped in "nfseCabecMsg" / "nfseDadosMsg" of the ABRASF web-service
// contract; line breaks are removed from the reply before its answer is
// decoded. At most three RPS go in one direct issue.
#include "nfse/providers/DialetoABRASFv2.h"

namespace nfse {

class TVORuNFSeProviderTiplan203 : public TVORuNFSeProviderDialetoABRASFv2 {
 public:
  using TVORuNFSeProviderDialetoABRASFv2::TVORuNFSeProviderDialetoABRASFv2;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
  void Configuracao() override;
};

}  // namespace nfse
