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
#include "nfse/bases/GeradorABRASFv1.h"
#include "nfse/bases/GeradorABRASFv2.h"
#include "nfse/bases/LeitorABRASFv1.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv1.h"
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"

namespace nfse {

// The notes are read as ABRASF notes; the clients speak the web tables.
class TNFSeR_WebISS : public TNFSeR_ABRASFv1 {
 public:
  using TNFSeR_ABRASFv1::TNFSeR_ABRASFv1;
};
class TNFSeW_WebISS : public TNFSeW_ABRASFv1 {
 public:
  using TNFSeW_ABRASFv1::TNFSeW_ABRASFv1;
};
class TVORuNFSeWebserviceWebISS : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};
class TNFSeR_WebISS202 : public TNFSeR_DialetoABRASFv2 {
 public:
  using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2;
};
class TNFSeW_WebISS202 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
};
class TVORuNFSeWebserviceWebISS202 : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};

class TVORuNFSeProviderWebISS
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv1, TVORuNFSeWebserviceWebISS, TNFSeR_WebISS,
                                         TNFSeW_WebISS> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoABRASFv1& Dialeto() const override;
};

class TVORuNFSeProviderWebISS202
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv2, TVORuNFSeWebserviceWebISS202, TNFSeR_WebISS202,
                                         TNFSeW_WebISS202> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
};

}  // namespace nfse
