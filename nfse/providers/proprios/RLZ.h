#pragma once
// RLZ's own layout (its ABRASF 2.03 version is in
// nfse/providers/abrasf2/RLZ.h): documents of the vendor's design sent
// escaped as the "params" string of two RPC-style SOAP operations: the issue
// of one RPS ("gravaNotaXML") and the list of the company's notes of one
// month ("listarNotasXML", the consult by number, asked for the month of
// the consult's start date). The program's consults (by period, of services
// provided or taken) are refused before anything is sent.
#include <memory>
#include <string>

#include "nfse/framework/ProvedorProprio.h"

namespace nfse {

class TVORuNFSeProviderRLZ : public TVORuNFSeProviderProprio {
 public:
  using TVORuNFSeProviderProprio::TVORuNFSeProviderProprio;

 protected:
  const TConfiguracaoDialetoNFSe* ConfiguracaoDialeto() const override;
  const TDialetoWebNFSe* DialetoWeb() const override;
  std::unique_ptr<TNFSeWClass> CriarGeradorXml(TNFSe& ANFSe) override;
  std::unique_ptr<TNFSeRClass> CriarLeitorXml(TNFSe& ANFSe) override;

  // The RPS of the one note, as written, without line breaks.
  void PrepararEmitir(TNFSeEmiteResponse& Response) override;
  std::string AjustarTagRps(const std::string& AXml) override { return AXml; }
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  // The notes of the month of InfConsultaNFSe.DataInicial.
  void PrepararConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& Response) override;
  void TratarRetornoConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& Response) override;

  // Each AMessageTag child of the node whose "codigo" is not "1" is an
  // error of that code and its "mensagem".
  void LerMensagensRetorno(dfe::TVORuXmlNode* RootNode, TNFSeWebserviceResponse& Response, const std::string& AListTag,
                           const std::string& AMessageTag) override;
};

}  // namespace nfse
