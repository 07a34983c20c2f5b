#pragma once
// eGoverneISS: a SOAP 1.1 service of four operations (issue in a batch,
// issue of one note, batch consult, cancellation), each taking one
// "request" element built from the service's vocabulary under the prefixes
// "eis" and "eis1", authenticated by the issuer's access key. The batch code
// that an issue announces is kept for the next batch consult. No consult of
// notes is offered: the program's consults are refused before anything is
// sent.
#include <string>

#include "nfse/framework/ProvedorProprio.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/LeitorProprio.h"

namespace nfse {

// TNFSeR_eGoverneISS: reads the RPS record ("eis:NotaFiscal") into the note
// model; of a note it fills only the link.
class TNFSeR_eGoverneISS : public TLeitorProprioNFSe {
 public:
  using TLeitorProprioNFSe::TLeitorProprioNFSe;

  bool LerXmlNfse(const dfe::TVORuXmlNode* ANode) override;
  bool LerXmlRps(const dfe::TVORuXmlNode* ANode) override;
  void LerTomador(const dfe::TVORuXmlNode* ANode);
  void LerEnderecoTomador(const dfe::TVORuXmlNode* ANode);

 protected:
  std::string_view MarcaNFSe() const override { return "eis:NotaFiscal"; }
};

// TNFSeW_eGoverneISS: a note's "eis:NotaFiscal" record, the elements the
// reader reads back.
class TNFSeW_eGoverneISS : public TNFSeWClass {
 public:
  using TNFSeWClass::TNFSeWClass;
  bool GerarXml() override;
};

class TVORuNFSeWebserviceeGoverneISS : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};

class TVORuNFSeProvidereGoverneISS
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderProprio, TVORuNFSeWebserviceeGoverneISS, TNFSeR_eGoverneISS,
                                         TNFSeW_eGoverneISS> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TConfiguracaoDialetoNFSe* ConfiguracaoDialeto() const override;
  const TDialetoWebNFSe* DialetoWeb() const override;

  // "eis:NotaFiscal" around the content of the RPS's first one.
  std::string AjustarTagRps(const std::string& AXml) override;
  void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  void PrepararConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void TratarRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;

  // Every result element (AMessageTag) of the list or of the node: an
  // error unless its "Erro" is "false", then its "Mensagem" an alert.
  void LerMensagensRetorno(dfe::TVORuXmlNode* RootNode, TNFSeWebserviceResponse& Response, const std::string& AListTag,
                           const std::string& AMessageTag) override;

 private:
  // The common reply: a SOAP fault as "X999", else the result elements
  // AResultado read; ALer then reads the rest of the root.
  template <class F>
  void LerRetorno(TNFSeWebserviceResponse& Response, const std::string& AResultado, F ALer);

  // The batch code the last issue announced, used once by the next batch
  // consult.
  std::string FPCodigoLote;
};

}  // namespace nfse
