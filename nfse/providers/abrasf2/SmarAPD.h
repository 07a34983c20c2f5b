#pragma once
// SmarAPD on the ABRASF 2 messages (layouts 2.03 and 2.04). Layout 2.03, and
// 2.04 when the municipality says "SubVersao:1", carries each message whole
// in a CDATA section of "xml" inside "nfse:<operation>" with no SOAP action;
// 2.04 otherwise speaks the standard ABRASF 2 binding. The reply is escaped
// inside "return" or "outputXML".
#include <vector>

#include "nfse/providers/DialetoABRASFv2.h"

namespace nfse {

// The clean-up of SmarAPD's replies (its ABRASF and own layouts): entities
// decoded once, line breaks dropped, the embedded reply's declaration
// removed, blanks between tags dropped.
std::vector<TLimpezaRetorno> LimpezasSmarAPD();

class TVORuNFSeProviderSmarAPD203 : public TVORuNFSeProviderDialetoABRASFv2 {
 public:
  using TVORuNFSeProviderDialetoABRASFv2::TVORuNFSeProviderDialetoABRASFv2;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
};

// The sub-version is read from the municipality when the provider is
// configured and kept by this object, so providers of different
// municipalities never share it.
class TVORuNFSeProviderSmarAPD204 : public TVORuNFSeProviderDialetoSubVersao {
 public:
  using TVORuNFSeProviderDialetoSubVersao::TVORuNFSeProviderDialetoSubVersao;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
  // The RPS signature and its URI only in sub-version 0.
  void Configuracao() override;
};

}  // namespace nfse
