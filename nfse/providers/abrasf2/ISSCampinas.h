#pragma once
// Campinas on the ABRASF 2.03 messages: every message signed, without a
// namespace, sent as XML inside "nfse:<operation>" with no header and no
// SOAP action; "\s\n" stands for a line break in the note texts.
#include "nfse/providers/DialetoABRASFv2.h"

namespace nfse {

class TVORuNFSeProviderISSCampinas203 : public TVORuNFSeProviderDialetoABRASFv2 {
 public:
  using TVORuNFSeProviderDialetoABRASFv2::TVORuNFSeProviderDialetoABRASFv2;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
};

}  // namespace nfse
