#pragma once
// SmarAPD's own layout (version 1.00; its ABRASF versions are in
// nfse/providers/abrasf2/SmarAPD.h): a batch of RPS in "tbnfd", receipts
// ("recibo"/"codrecibo"), notes returned as a data set
// ("nfdok"/"NewDataSet"/"NOTA_FISCAL"), the web-service user and a hash of
// the password in every request. The service offers the batch, its consult,
// the cancellation and the note's public link; it has no consult of notes,
// so the program's consults are refused before anything is sent.
#include <memory>
#include <string>
#include <string_view>

#include "nfse/framework/ProvedorProprio.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/proprios/SmarAPDLerXml.h"
#include "nfse/providers/proprios/SmarAPDGerarXml.h"

namespace nfse {

// The namespace of SmarAPD's own services (prefix "sil").
inline constexpr std::string_view kNameSpaceSmarAPD = "http://webservices.sil.com/";

// The password as the service checks it: the letters a to z in capitals,
// the text in Windows-1252, its SHA-1 digest in Base64 (28 characters).
std::string HashSenhaSmarAPD(const std::string& ASenha);

// The client of the web table's operations.
class TVORuNFSeWebserviceSmarAPD : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};

class TVORuNFSeProviderSmarAPD
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderProprio, TVORuNFSeWebserviceSmarAPD, TNFSeR_SmarAPD,
                                         TNFSeW_SmarAPD> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TConfiguracaoDialetoNFSe* ConfiguracaoDialeto() const override;
  const TDialetoWebNFSe* DialetoWeb() const override;

  // Each RPS reduced to its "nfd" element; the batch is "tbnfd".
  std::string AjustarTagRps(const std::string& AXml) override;
  void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  void PrepararConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void TratarRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void PrepararConsultaLinkNFSe(TNFSeConsultaLinkNFSeResponse& Response) override;
  void TratarRetornoConsultaLinkNFSe(TNFSeConsultaLinkNFSeResponse& Response) override;
  void PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;

  // The "return" children of the node: one with "Erro:" in its text is an
  // error whose description is its own "return" child (else its text); any
  // other is an error of its "Codigo" and "Descricao" when both are given.
  void LerMensagensRetorno(dfe::TVORuXmlNode* RootNode, TNFSeWebserviceResponse& Response, const std::string& AListTag,
                           const std::string& AMessageTag) override;
};

}  // namespace nfse
