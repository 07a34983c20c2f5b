#pragma once
// Fisco (layout 2.03) over SOAP 1.2: "nfse:<op>" (lower camel case) holding
// the message in a CDATA section of "nfse:xml", no header; the namespace and
// the SOAP actions are the provider's, for production or homologation by the
// environment in use. The ABRASF namespace declaration is taken off every
// message after its validation; nothing is signed; the dates of replies are
// written DD/MM/YYYY.
#include "nfse/bases/GeradorABRASFv2.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"

namespace nfse {

class TVORuNFSeWebserviceFisco203 : public TVORuNFSeWebserviceSoap12 { using TVORuNFSeWebserviceSoap12::TVORuNFSeWebserviceSoap12; };
class TNFSeR_Fisco203 : public TNFSeR_DialetoABRASFv2 { using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2; };
class TNFSeW_Fisco203 : public TNFSeW_ABRASFv2 { using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2; };

class TVORuNFSeProviderFisco203
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv2, TVORuNFSeWebserviceFisco203, TNFSeR_Fisco203,
                                         TNFSeW_Fisco203> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
};

}  // namespace nfse
