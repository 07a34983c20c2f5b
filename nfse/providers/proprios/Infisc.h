#pragma once
// Infisc's own layout (versions 1.00 and 1.01; its ABRASF versions are in
// nfse/providers/abrasf2/Infisc.h): a batch "envioLote", requests named
// "pedido...", answers carrying "sit", "motivos"/"mot" and notes in "NFS-e"
// elements. Of the program's consults it serves the notes issued in a
// period (its consult of a range of notes by dates); the consults of a
// note's number and of services taken are refused before anything is sent.
// 1.01 signs its five requests whole; 1.00 signs nothing.
#include <memory>
#include <string>
#include <string_view>

#include "nfse/framework/ProvedorProprio.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/proprios/InfiscGerarXml.h"
#include "nfse/providers/proprios/InfiscLerXml.h"

namespace nfse {

// The namespace of Infisc's own services.
inline constexpr std::string_view kNameSpaceInfisc = "http://ws.pc.gif.com.br/";

// The client of the web table's operations (both versions).
class TVORuNFSeWebserviceInfisc : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};

class TVORuNFSeProviderInfisc
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderProprio, TVORuNFSeWebserviceInfisc, TNFSeR_Infisc,
                                         TNFSeW_Infisc> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

  // "S" and "N"; any other text is "no".
  std::string SimNaoToStr(TnfseSimNao t) const override;
  TnfseSimNao StrToSimNao(bool& ok, std::string_view s) const override;

 protected:
  const TConfiguracaoDialetoNFSe* ConfiguracaoDialeto() const override;
  const TDialetoWebNFSe* DialetoWeb() const override;

  // Each RPS reduced to its "NFS-e" element.
  std::string AjustarTagRps(const std::string& AXml) override;
  void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  void PrepararConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void TratarRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void PrepararConsultaNFSePorChave(TNFSeConsultaNFSeResponse& Response) override;
  void TratarRetornoConsultaNFSePorChave(TNFSeConsultaNFSeResponse& Response) override;
  // A range of notes, or the notes issued between two dates.
  void PrepararConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& Response) override;
  void TratarRetornoConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& Response) override;

  // Each AMessageTag child of the node's AListTag child (or of the node):
  // the text of its own "mot" child, else its whole text; a message is an
  // alert after a batch consult whose last note had the situation "100",
  // an error otherwise.
  void LerMensagensRetorno(dfe::TVORuXmlNode* RootNode, TNFSeWebserviceResponse& Response, const std::string& AListTag,
                           const std::string& AMessageTag) override;

 private:
  // "<ANome versao="1.0"><CNPJ>...</CNPJ>" + AConteudo + "</ANome>".
  std::string Pedido(const std::string& ANome, const std::string& AConteudo);
  // The notes of a range or key consult's reply.
  void LerNotas(TNFSeConsultaNFSeResponse& Response);

  // The situation of the note the batch consult is reading: its messages
  // are alerts when it was accepted ("100"); empty outside that reading.
  std::string FpSituacao;
};

class TVORuNFSeProviderInfisc101
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderInfisc, TVORuNFSeWebserviceInfisc, TNFSeR_Infisc,
                                         TNFSeW_Infisc101> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TConfiguracaoDialetoNFSe* ConfiguracaoDialeto() const override;
};

}  // namespace nfse
