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
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/proprios/RLZLerXml.h"
#include "nfse/providers/proprios/RLZGerarXml.h"

namespace nfse {

// The client of the web table's operations.
class TVORuNFSeWebserviceRLZ : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};

class TVORuNFSeProviderRLZ
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderProprio, TVORuNFSeWebserviceRLZ, TNFSeR_RLZ,
                                         TNFSeW_RLZ> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TConfiguracaoDialetoNFSe* ConfiguracaoDialeto() const override;
  const TDialetoWebNFSe* DialetoWeb() const override;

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
