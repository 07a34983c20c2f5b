#pragma once
// SmarAPD on the ABRASF 2 messages (layouts 2.03 and 2.04). Layout 2.03, and
// 2.04 when the municipality says "SubVersao:1", carries each message whole
// in a CDATA section of "xml" inside "nfse:<operation>" with no SOAP action;
// 2.04 otherwise speaks the standard ABRASF 2 binding. The reply is escaped
// inside "return" or "outputXML".
#include <vector>

#include "nfse/bases/GeradorABRASFv2.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"

namespace nfse {

// The clean-up of SmarAPD's replies (its ABRASF and own layouts): entities
// decoded once, line breaks dropped, the embedded reply's declaration
// removed, blanks between tags dropped.
std::vector<TLimpezaRetorno> LimpezasSmarAPD();

// The notes are read as ABRASF 2 notes; the clients speak the web tables.
class TNFSeR_SmarAPD203 : public TNFSeR_DialetoABRASFv2 {
 public:
  using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2;
};
class TNFSeW_SmarAPD203 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
};
class TVORuNFSeWebserviceSmarAPD203 : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};
class TNFSeR_SmarAPD204 : public TNFSeR_DialetoABRASFv2 {
 public:
  using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2;
};
class TNFSeW_SmarAPD204 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
};
class TVORuNFSeWebserviceSmarAPD204 : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};

class TVORuNFSeProviderSmarAPD203
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv2, TVORuNFSeWebserviceSmarAPD203, TNFSeR_SmarAPD203,
                                         TNFSeW_SmarAPD203> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
};

// The sub-version is read from the municipality when the provider is
// configured and kept by this object, so providers of different
// municipalities never share it.
class TVORuNFSeProviderSmarAPD204
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoSubVersao, TVORuNFSeWebserviceSmarAPD204, TNFSeR_SmarAPD204,
                                         TNFSeW_SmarAPD204> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
  // The RPS signature and its URI only in sub-version 0.
  void Configuracao() override;
};

}  // namespace nfse
