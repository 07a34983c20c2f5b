#pragma once
// Betha (layouts 1.00 and 2.02).
//
// 1.00: the ABRASF 1 messages are the SOAP body itself (no operation
// element, no SOAP action, no header); their root carries the prefix "ns3"
// bound to the provider's namespace while the inner elements carry none.
// Each operation has its own schema file. The cancellation request is
// signed over its "Pedido" before the root is put around it. The RPS reader
// also reads the payment condition, whose codes are words of the service's
// own ("A_VISTA", ...).
//
// 2.02: the ABRASF 2 messages in the provider's namespace, header and
// message escaped in "nfseCabecMsg" / "nfseDadosMsg" of "tns:" operations
// whose SOAP actions are plain words; no client certificate; the batch's
// identifier begins "lote".
#include <functional>
#include <string>

#include "nfse/bases/GeradorABRASFv1.h"
#include "nfse/bases/GeradorABRASFv2.h"
#include "nfse/bases/LeitorABRASFv1.h"
#include "nfse/bases/LeitorABRASFv2.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv1.h"
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"

namespace nfse {

// Also reads the RPS's payment condition.
class TNFSeR_Betha : public TNFSeR_ABRASFv1 {
 public:
  using TNFSeR_ABRASFv1::TNFSeR_ABRASFv1;

 protected:
  bool LerXmlRps(const dfe::TVORuXmlNode* ANode) override;
};
// The service item's code goes without its dot ("0702"): the 1.00 layout
// takes at most four characters.
class TNFSeW_Betha : public TNFSeW_ABRASFv1 {
 public:
  using TNFSeW_ABRASFv1::TNFSeW_ABRASFv1;

 protected:
  std::string ItemListaServico(const TNFSe& ANFSe) const override;
};
class TVORuNFSeWebserviceBetha : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};

class TNFSeR_Betha202 : public TNFSeR_ABRASFv2 {
 public:
  using TNFSeR_ABRASFv2::TNFSeR_ABRASFv2;
};
class TNFSeW_Betha202 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
};
class TVORuNFSeWebserviceBetha202 : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};

class TVORuNFSeProviderBetha
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv1, TVORuNFSeWebserviceBetha, TNFSeR_Betha,
                                         TNFSeW_Betha> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

  // The provider's namespace (both layouts).
  static constexpr const char* kNameSpaceBetha = "http://www.betha.com.br/e-nota-contribuinte-ws";

  std::string CondicaoPagToStr(TnfseCondicaoPagamento t) const override;
  TnfseCondicaoPagamento StrToCondicaoPag(bool& ok, std::string_view s) const override;

 protected:
  const TDialetoABRASFv1& Dialeto() const override;
  void PrepararEmitir(TNFSeEmiteResponse& Response) override;
  void PrepararConsultaSituacao(TNFSeConsultaSituacaoResponse& Response) override;
  void PrepararConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void PrepararConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void PrepararConsultaNFSe(TNFSeConsultaNFSeResponse& Response) override;
  // Keeps only the "Pedido", which is signed before the root goes around it.
  void PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void AssinarCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;

 private:
  // The base's message built without prefix, then its root written as
  // "ns3:<ARaiz>" declaring "ns3"; the signing then names that root.
  void ComRaizNs3(TNFSeWebserviceResponse& Response, const std::string& ARaiz, const std::function<void()>& APreparar);
  // The content of the message's root ARaiz as the base writes it.
  std::string ConteudoDaRaiz(const std::string& AMensagem, const std::string& ARaiz) const;
};

class TVORuNFSeProviderBetha202
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv2, TVORuNFSeWebserviceBetha202, TNFSeR_Betha202,
                                         TNFSeW_Betha202> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
  // " Id=\"lote<number>\"" (empty without an identifier name).
  std::string GerarIdLote(const std::string& ANumeroLote) override;
};

}  // namespace nfse
