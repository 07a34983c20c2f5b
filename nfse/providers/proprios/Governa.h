#pragma once
// Governa: an own layout of "ts..." fields grouped in "tc..." elements, each
// request sent as escaped text in the one parameter of its SOAP operation.
// The service offers the batch, the consult by RPS and the cancellation;
// every consult of notes is refused before anything is sent. Every request
// starts with the company's registration, the municipality's file version
// (its "VersaoArquivo" parameter) and the company's access key.
#include <memory>
#include <string>

#include "nfse/framework/ProvedorProprio.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/proprios/GovernaLerXml.h"
#include "nfse/providers/proprios/GovernaGerarXml.h"

namespace nfse {

// The client of the web table's operations.
class TVORuNFSeWebserviceGoverna : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};

class TVORuNFSeProviderGoverna
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderProprio, TVORuNFSeWebserviceGoverna, TNFSeR_Governa,
                                         TNFSeW_Governa> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  void Configuracao() override;
  const TConfiguracaoDialetoNFSe* ConfiguracaoDialeto() const override;
  const TDialetoWebNFSe* DialetoWeb() const override;

  // Each RPS reduced to its "tcRps" element.
  std::string AjustarTagRps(const std::string& AXml) override;
  void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  void PrepararConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void TratarRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;

  // Each AMessageTag child of the node is a validation entry; one not
  // flagged "V" is an error of its flag and description (else its text).
  void LerMensagensRetorno(dfe::TVORuXmlNode* RootNode, TNFSeWebserviceResponse& Response, const std::string& AListTag,
                           const std::string& AMessageTag) override;

 private:
  // "<ARaiz>" + registration, file version and access key + AConteudo + "</ARaiz>".
  std::string Pedido(const std::string& ARaiz, const std::string& AConteudo) const;
  // The reply parsed, its validation list read: ALer gets the root.
  template <class F>
  void LerRetorno(TNFSeWebserviceResponse& Response, const std::string& AValidacao, F ALer);

  std::string FpVersaoArquivo;
};

}  // namespace nfse
