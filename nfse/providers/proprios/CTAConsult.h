#pragma once
// CTAConsult: issue of one note and its cancellation, each as two escaped
// XML strings (the header and the message) in the arguments of one
// RPC-style SOAP operation "executar". The municipality is its TOM code
// (from the company's IBGE code) and the issuer its authorisation key; no
// client certificate. No consult is offered: every consult is refused
// before anything is sent.
#include <string>
#include <string_view>

#include "nfse/framework/ProvedorProprio.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/proprios/CTAConsultLerXml.h"

namespace nfse {

// TNFSeW_CTAConsult: a note's "nfse" element, whose content the issue
// sends: the RPS identification, the service and the taker.
class TNFSeW_CTAConsult : public TNFSeWClass {
 public:
  using TNFSeWClass::TNFSeWClass;
  bool GerarXml() override;
};

class TVORuNFSeWebserviceCTAConsult : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
  // The header of a cancellation is the under the element
  // "cabecalhoCancelamentoNfseLote".
  std::string Cancelar(const std::string& ACabecalho, const std::string& AMSG) override;
};

class TVORuNFSeProviderCTAConsult
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderProprio, TVORuNFSeWebserviceCTAConsult, TNFSeR_CTAConsult,
                                         TNFSeW_CTAConsult> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

  std::string TributacaoToStr(TTributacao t) const override;
  TTributacao StrToTributacao(bool& ok, std::string_view s) const override;
  std::string TributacaoDescricao(TTributacao t) const override;

 protected:
  // The header "cabecalhoNfseLote" (version and environment) besides the
  // table's values.
  void Configuracao() override;
  const TConfiguracaoDialetoNFSe* ConfiguracaoDialeto() const override;
  const TDialetoWebNFSe* DialetoWeb() const override;

  // The content of the RPS's first "nfse".
  std::string AjustarTagRps(const std::string& AXml) override;
  void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  void PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;

  // Every "erro" of the list (or of the node itself): "codigo" and
  // "descricao" as an error.
  void LerMensagensRetorno(dfe::TVORuXmlNode* RootNode, TNFSeWebserviceResponse& Response, const std::string& AListTag,
                           const std::string& AMessageTag) override;

 private:
  // "<ARaiz xmlns=layout>" with the TOM code, the date and ADepois.
  std::string Mensagem(const std::string& ARaiz, const std::string& AData, const std::string& AMeio,
                       const std::string& ADepois);
};

}  // namespace nfse
