#pragma once
// GovDigital (layouts 2.00 and 2.01): the standard ABRASF 2 binding and
// messages; both versions send the 2.00 header and sign the RPS, the batch,
// the cancellation and the RPS of the issue and substitution requests.
#include "nfse/bases/GeradorABRASFv2.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"

namespace nfse {

// The notes are read as ABRASF 2 notes; the clients speak the web table
// (2.01's classes are 2.00's under their own names).
class TNFSeR_GovDigital200 : public TNFSeR_DialetoABRASFv2 {
 public:
  using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2;
};
class TNFSeR_GovDigital201 : public TNFSeR_DialetoABRASFv2 {
 public:
  using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2;
};
class TNFSeW_GovDigital200 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
};
class TNFSeW_GovDigital201 : public TNFSeW_GovDigital200 {
 public:
  using TNFSeW_GovDigital200::TNFSeW_GovDigital200;
};
class TVORuNFSeWebserviceGovDigital200 : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};
class TVORuNFSeWebserviceGovDigital201 : public TVORuNFSeWebserviceGovDigital200 {
 public:
  using TVORuNFSeWebserviceGovDigital200::TVORuNFSeWebserviceGovDigital200;
};

class TVORuNFSeProviderGovDigital200
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv2, TVORuNFSeWebserviceGovDigital200, TNFSeR_GovDigital200,
                                         TNFSeW_GovDigital200> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
};

// Version 2.01 speaks exactly as 2.00 (its messages keep the 2.00 version).
class TVORuNFSeProviderGovDigital201
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderGovDigital200, TVORuNFSeWebserviceGovDigital201, TNFSeR_GovDigital201,
                                         TNFSeW_GovDigital201> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;
};

}  // namespace nfse
