#pragma once
// AEG (layout 2.02): the ABRASF 2 messages as the single escaped parameter
// "nfseDadosMsg" of RPC-style operations in the namespace
// "urn:uWSPortalInteg-IWSPortalInteg", each message re-rooted with a
// "MetodoInfo" block (the issuer's access and authorization keys, the
// layout and the message's name) after it is validated; the answer is a
// "DocumentElement" under "return", its messages "Resultado" entries. No
// municipality of the embedded table uses it; a table read from a file may.
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"

namespace nfse {

class TNFSeR_AEG202 : public TNFSeR_DialetoABRASFv2 {
 public:
  using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2;
};
class TNFSeW_AEG202 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
};
class TVORuNFSeWebserviceAEG202 : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};

class TVORuNFSeProviderAEG202
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv2, TVORuNFSeWebserviceAEG202, TNFSeR_AEG202,
                                         TNFSeW_AEG202> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

  // Each "Resultado" child of the node is an error ("ResultadoCodigo",
  // "ResultadoErro"); the names of the list and item are not used.
  void LerMensagensRetorno(dfe::TVORuXmlNode* ARootNode, TNFSeWebserviceResponse& Response,
                           const std::string& AListTag = "ListaMensagemRetorno",
                           const std::string& AMessageTag = "MensagemRetorno") override;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
  // After the validation: the message re-rooted with its "MetodoInfo".
  void ValidarSchema(TNFSeWebserviceResponse& Response, TMetodo AMetodo) override;
};

}  // namespace nfse
