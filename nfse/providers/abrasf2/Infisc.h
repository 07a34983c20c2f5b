#pragma once
// Infisc on the ABRASF 2 messages (layouts 2.01 and 2.03): each operation
// element, in the ABRASF service namespace declared as default on the
// envelope, holds the header and the signed message as XML, with no SOAP
// action. 2.03 puts its messages and header in that namespace too; 2.01
// sends them without a namespace and with a fixed 2.01 header.
#include "nfse/providers/DialetoABRASFv2.h"

namespace nfse {

class TVORuNFSeProviderInfisc203 : public TVORuNFSeProviderDialetoABRASFv2 {
 public:
  using TVORuNFSeProviderDialetoABRASFv2::TVORuNFSeProviderDialetoABRASFv2;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
};

class TVORuNFSeProviderInfisc201 : public TVORuNFSeProviderDialetoABRASFv2 {
 public:
  using TVORuNFSeProviderDialetoABRASFv2::TVORuNFSeProviderDialetoABRASFv2;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
};

}  // namespace nfse
