#pragma once
// Pronim (layouts 1.00, 2.02 and 2.03): each ABRASF message in "tem:xmlEnvio"
// inside the operation of one of two service contracts ("INFSEGeracao",
// "INFSEConsultas"); the ABRASF header "tem:cabecalho" travels in the SOAP
// header. The messages leave without their default ABRASF namespace
// declaration. 1.00 escapes the message, presents no client certificate and
// signs the batch; 2.02 and 2.03 send it in a CDATA section.
#include "nfse/providers/DialetoABRASFv1.h"
#include "nfse/providers/DialetoABRASFv2.h"

namespace nfse {

class TVORuNFSeProviderPronim : public TVORuNFSeProviderDialetoABRASFv1 {
 public:
  using TVORuNFSeProviderDialetoABRASFv1::TVORuNFSeProviderDialetoABRASFv1;

 protected:
  const TDialetoABRASFv1& Dialeto() const override;
};

class TVORuNFSeProviderPronim202 : public TVORuNFSeProviderDialetoABRASFv2 {
 public:
  using TVORuNFSeProviderDialetoABRASFv2::TVORuNFSeProviderDialetoABRASFv2;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
};

class TVORuNFSeProviderPronim203 : public TVORuNFSeProviderPronim202 {
 public:
  using TVORuNFSeProviderPronim202::TVORuNFSeProviderPronim202;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
};

}  // namespace nfse
