#pragma once
// RLZ on the ABRASF 2.03 messages (its own layout is in
// nfse/providers/proprios/RLZ.h): the standard ABRASF 2 binding (the header
// and the message escaped under the request element), no client
// certificate on the connection; the RPS and the batch are signed.
#include "nfse/bases/GeradorABRASFv2.h"
#include "nfse/providers/DialetoABRASFv2.h"

namespace nfse {

class TNFSeR_RLZ203 : public TNFSeR_DialetoABRASFv2 {
 public:
  using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2;
};

class TNFSeW_RLZ203 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
};

class TVORuNFSeProviderRLZ203 : public TVORuNFSeProviderDialetoABRASFv2 {
 public:
  using TVORuNFSeProviderDialetoABRASFv2::TVORuNFSeProviderDialetoABRASFv2;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
  std::unique_ptr<TNFSeWClass> CriarGeradorXml(TNFSe& ANFSe) override;
  std::unique_ptr<TNFSeRClass> CriarLeitorXml(TNFSe& ANFSe) override;
};

}  // namespace nfse
