#pragma once
// Citta (layout 2.03): document-style SOAP whose body is the ABRASF message
// itself, re-rooted in the "nfse" prefix of the ABRASF service namespace
// and without its own namespace declaration; the body of the reply is the
// answer as it comes. "IssRetido" is read with the service's own codes.
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"

namespace nfse {

class TNFSeR_Citta203 : public TNFSeR_DialetoABRASFv2 {
 public:
  using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2;
};
class TNFSeW_Citta203 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
};
class TVORuNFSeWebserviceCitta203 : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};

class TVORuNFSeProviderCitta203
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv2, TVORuNFSeWebserviceCitta203, TNFSeR_Citta203,
                                         TNFSeW_Citta203> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

  // "1" retained, "0" normal, "2" substitution, empty none; any other text
  // reads as retained, with ok false.
  TnfseSituacaoTributaria StrToSituacaoTributaria(bool& ok, std::string_view s) const override;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
  // After the validation: the message's root (and, in a batch, each RPS
  // element) renamed as the service names them.
  void ValidarSchema(TNFSeWebserviceResponse& Response, TMetodo AMetodo) override;
};

}  // namespace nfse
