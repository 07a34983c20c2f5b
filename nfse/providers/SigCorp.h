#pragma once
// SigCorp on layout 2.04: operations in the "ws" namespace the municipality
// table gives, SOAP actions "<table's action or namespace>#<operation>", and
// two request forms chosen by the municipality's "SubVersao": 1 sends the
// escaped header and message in "ws:<op>Request"; any other value sends the
// message alone, in a CDATA section of "xml" inside "ws:<op>".
#include "nfse/providers/DialetoABRASFv2.h"

namespace nfse {

class TVORuNFSeProviderSigCorp204 : public TVORuNFSeProviderDialetoSubVersao {
 public:
  using TVORuNFSeProviderDialetoSubVersao::TVORuNFSeProviderDialetoSubVersao;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
};

}  // namespace nfse
