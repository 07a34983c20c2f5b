#pragma once
// Sudoeste (layout 2.02): the ABRASF 2 messages in "def:<operation>"
// elements with the header and the message escaped in "Nfsecabecmsg" /
// "Nfsedadosmsg", an empty SOAP action, the answer under
// "<operation>Return"; the service reports its messages as "Erro" items.
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"

namespace nfse {

class TNFSeR_Sudoeste202 : public TNFSeR_DialetoABRASFv2 {
 public:
  using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2;
};
class TNFSeW_Sudoeste202 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
};
class TVORuNFSeWebserviceSudoeste202 : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};

class TVORuNFSeProviderSudoeste202
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv2, TVORuNFSeWebserviceSudoeste202, TNFSeR_Sudoeste202, TNFSeW_Sudoeste202> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;

 public:
  // The messages of the list named (else of the node itself): its "Erro"
  // items (else the list as one message), code "Codigo" or "ErroID", text
  // "Mensagem" or "ErroMensagem", correction "Correcao" or "ErroSolucao";
  // every one an error.
  void LerMensagensRetorno(dfe::TVORuXmlNode* ARootNode, TNFSeWebserviceResponse& Response,
                           const std::string& AListTag = "ListaMensagemRetorno",
                           const std::string& AMessageTag = "MensagemRetorno") override;
};

}  // namespace nfse
