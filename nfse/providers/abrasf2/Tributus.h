#pragma once
// Tributus (layout 2.04): the ABRASF 2 operations as "api:<operation>Request"
// with the header and the message in CDATA sections, the consults also
// declaring the XML Signature namespace; the issuer's authorization key goes
// in the query of every address ("?tokenAuth="); the answer comes as
// elements inside "outputXML".
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"

namespace nfse {

class TNFSeR_Tributus204 : public TNFSeR_DialetoABRASFv2 {
 public:
  using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2;
};
class TNFSeW_Tributus204 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
};
class TVORuNFSeWebserviceTributus204 : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};

class TVORuNFSeProviderTributus204
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv2, TVORuNFSeWebserviceTributus204, TNFSeR_Tributus204, TNFSeW_Tributus204> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
  // The operation's address (without a key query it already holds)
  // followed by "?tokenAuth=" and the trimmed key, percent-encoded.
  std::unique_ptr<TVORuNFSeWebservice> CriarServiceClient(TMetodo AMetodo) override;
};

}  // namespace nfse
