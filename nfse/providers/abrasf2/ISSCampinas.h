#pragma once
// Campinas on the ABRASF 2.03 messages: every message signed, without a
// namespace, sent as XML inside "nfse:<operation>" with no header and no
// SOAP action; "\s\n" stands for a line break in the note texts.
#include "nfse/bases/GeradorABRASFv2.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"

namespace nfse {

// The notes are read as ABRASF 2 notes; the clients speak the web tables.
class TNFSeR_ISSCampinas203 : public TNFSeR_DialetoABRASFv2 {
 public:
  using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2;
};
class TNFSeW_ISSCampinas203 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
};
class TVORuNFSeWebserviceISSCampinas203 : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};

class TVORuNFSeProviderISSCampinas203
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv2, TVORuNFSeWebserviceISSCampinas203, TNFSeR_ISSCampinas203,
                                         TNFSeW_ISSCampinas203> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
};

}  // namespace nfse
