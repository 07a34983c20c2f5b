#pragma once
// DSF (layouts 1.00, 2.00 and 2.03).
//
// 1.00: the ABRASF 1 messages written in the ABRASF 2 namespace; each goes
// with a fixed header of the service as two CDATA sections ("arg0", "arg1")
// inside "nfse:<operation>V3", the namespace in the message rewritten into
// the single-slash form the service expects; the answer comes back escaped
// in "return". The batch and the cancellation are signed.
//
// 2.00 and 2.03: each ABRASF 2 message as plain XML directly inside
// "nfse:<operation>", no header, an empty SOAP action. On 2.00 the default
// ABRASF 2 namespace declaration leaves the message after it is signed;
// 2.03 writes every message without a namespace and signs the consults, the
// cancellation and the RPS of a direct issue or substitution.
#include "nfse/providers/DialetoABRASFv1.h"
#include "nfse/providers/DialetoABRASFv2.h"

namespace nfse {

class TVORuNFSeProviderDSF : public TVORuNFSeProviderDialetoABRASFv1 {
 public:
  using TVORuNFSeProviderDialetoABRASFv1::TVORuNFSeProviderDialetoABRASFv1;

 protected:
  const TDialetoABRASFv1& Dialeto() const override;
};

class TVORuNFSeProviderDSF200 : public TVORuNFSeProviderDialetoABRASFv2 {
 public:
  using TVORuNFSeProviderDialetoABRASFv2::TVORuNFSeProviderDialetoABRASFv2;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
};

class TVORuNFSeProviderDSF203 : public TVORuNFSeProviderDSF200 {
 public:
  using TVORuNFSeProviderDSF200::TVORuNFSeProviderDSF200;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
};

}  // namespace nfse
