#pragma once
// WebISS (layouts 1.00 and 2.02): the header and the message escaped in the
// two parameters of each operation; the escaped answer is decoded, its
// declaration and the blanks and line breaks between tags removed.
//
// 1.00: operations of the service's own interface ("cabec", "msg"), the
// messages in the ABRASF namespace of path "/nfse", a schema file per
// operation (the operations without one are not offered), at most three RPS
// in one direct issue, the batch and the RPS of a direct issue signed.
//
// 2.02: the standard ABRASF 2 SOAP binding.
#include "nfse/providers/DialetoABRASFv1.h"
#include "nfse/providers/DialetoABRASFv2.h"

namespace nfse {

class TVORuNFSeProviderWebISS : public TVORuNFSeProviderDialetoABRASFv1 {
 public:
  using TVORuNFSeProviderDialetoABRASFv1::TVORuNFSeProviderDialetoABRASFv1;

 protected:
  const TDialetoABRASFv1& Dialeto() const override;
};

class TVORuNFSeProviderWebISS202 : public TVORuNFSeProviderDialetoABRASFv2 {
 public:
  using TVORuNFSeProviderDialetoABRASFv2::TVORuNFSeProviderDialetoABRASFv2;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
};

}  // namespace nfse
