#pragma once
// ModernizacaoPublica (layout 2.02): "def:" operations holding the escaped
// header and message in "Nfsecabecmsg" / "Nfsedadosmsg", no SOAP action and
// no client certificate, the answer under "<operation>Return"; every message
// validated against "nfse_v202.xsd". The service reports its errors in
// "Erro" elements of its own, and its published schema as the ABRASF
// messages; both are read. The RPS, the batch, the cancellation and the
// RPS of an issue are signed; a cancellation needs its reason, which a
// cancelled note keeps.
#include "nfse/bases/GeradorABRASFv2.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"

namespace nfse {

class TVORuNFSeWebserviceModernizacaoPublica202 : public TVORuNFSeWebserviceSoap11 { using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11; };
class TNFSeR_ModernizacaoPublica202 : public TNFSeR_DialetoABRASFv2 {
 public:
  using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2;

 protected:
  bool LerXmlNfse(dfe::TVORuXmlNode* ARoot) override;
};
class TNFSeW_ModernizacaoPublica202 : public TNFSeW_ABRASFv2 { using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2; };

class TVORuNFSeProviderModernizacaoPublica202
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv2, TVORuNFSeWebserviceModernizacaoPublica202,
                                         TNFSeR_ModernizacaoPublica202, TNFSeW_ModernizacaoPublica202> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

  // Each "Erro" of the named list (or of the node itself when it has none)
  // is an error row of its "ErroID", "ErroMensagem" and "ErroSolucao"; then
  // the ABRASF items are read as every ABRASF 2 dialect reads them.
  void LerMensagensRetorno(dfe::TVORuXmlNode* ARootNode, TNFSeWebserviceResponse& Response,
                           const std::string& AListTag = "ListaMensagemRetorno",
                           const std::string& AMessageTag = "MensagemRetorno") override;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
};

}  // namespace nfse
