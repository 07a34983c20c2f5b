#pragma once
// ISSIntel: ABRASF 1.00 messages in the ABRASF 2 namespace (the batch with
// the attribute "versao"; batch and cancellation signed), sent as plain XML
// inside "urn:<operation>", whose namespace and SOAP action prefix each
// municipality publishes in the table ("NameSpace", "SoapAction"). Message
// lists written in lower case are read too; an HTML error page (a page
// holding "center") becomes one message with the page's heading.
#include <string>

#include "nfse/bases/GeradorABRASFv1.h"
#include "nfse/bases/LeitorABRASFv1.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv1.h"

namespace nfse {

class TNFSeR_ISSIntel : public TNFSeR_ABRASFv1 {
 public:
  using TNFSeR_ABRASFv1::TNFSeR_ABRASFv1;
};
class TNFSeW_ISSIntel : public TNFSeW_ABRASFv1 {
 public:
  using TNFSeW_ABRASFv1::TNFSeW_ABRASFv1;
};
class TVORuNFSeWebserviceISSIntel : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};

class TVORuNFSeProviderISSIntel
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv1, TVORuNFSeWebserviceISSIntel, TNFSeR_ISSIntel,
                                         TNFSeW_ISSIntel> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

  // The base's reading, then the same list read for "codigo", "mensagem"
  // and "correcao" in lower case.
  void LerMensagensRetorno(const dfe::TVORuXmlNode* R, TNFSeWebserviceResponse& Response,
                           const std::string& L = "ListaMensagemRetorno",
                           const std::string& M = "MensagemRetorno") override;

 protected:
  const TDialetoABRASFv1& Dialeto() const override;
};

}  // namespace nfse
