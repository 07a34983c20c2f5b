#pragma once
// Pronim (layouts 1.00, 2.02 and 2.03): each ABRASF message in "tem:xmlEnvio"
// inside the operation of one of two service contracts ("INFSEGeracao",
// "INFSEConsultas"); the ABRASF header "tem:cabecalho" travels in the SOAP
// header. The messages leave without their default ABRASF namespace
// declaration. 1.00 escapes the message, presents no client certificate and
// signs the batch; 2.02 and 2.03 send it in a CDATA section.
#include "nfse/bases/GeradorABRASFv1.h"
#include "nfse/bases/GeradorABRASFv2.h"
#include "nfse/bases/LeitorABRASFv1.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv1.h"
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"

namespace nfse {

// The notes are read as ABRASF notes; the clients speak the web tables.
class TNFSeR_Pronim : public TNFSeR_ABRASFv1 {
 public:
  using TNFSeR_ABRASFv1::TNFSeR_ABRASFv1;
};
class TNFSeW_Pronim : public TNFSeW_ABRASFv1 {
 public:
  using TNFSeW_ABRASFv1::TNFSeW_ABRASFv1;
};
class TVORuNFSeWebservicePronim : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};
class TNFSeR_Pronim202 : public TNFSeR_DialetoABRASFv2 {
 public:
  using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2;
};
class TNFSeW_Pronim202 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
};
class TVORuNFSeWebservicePronim202 : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};

class TVORuNFSeProviderPronim
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv1, TVORuNFSeWebservicePronim, TNFSeR_Pronim,
                                         TNFSeW_Pronim> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoABRASFv1& Dialeto() const override;
};

class TVORuNFSeProviderPronim202
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv2, TVORuNFSeWebservicePronim202, TNFSeR_Pronim202,
                                         TNFSeW_Pronim202> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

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
