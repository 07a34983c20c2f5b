#pragma once
// WebISS (layout 2.02): the ABRASF 2 messages on the standard ABRASF 2 SOAP
// binding; the escaped answer inside "outputXML" is decoded, its declaration
// and the blanks and line breaks between tags removed.
#include "nfse/providers/DialetoABRASFv2.h"

namespace nfse {

class TVORuNFSeProviderWebISS202 : public TVORuNFSeProviderDialetoABRASFv2 {
 public:
  using TVORuNFSeProviderDialetoABRASFv2::TVORuNFSeProviderDialetoABRASFv2;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
};

}  // namespace nfse
