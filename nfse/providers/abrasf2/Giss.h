#pragma once
// Giss (layout 2.04): the standard ABRASF 2 binding with a 2.04 header of the
// provider's own namespace. Each message has a namespace of its own; the
// consults and the cancellation are written with the prefixes "ns3"
// (message) and "ns4" (types) and signed, as are the RPS, the batch and the
// substitution. Batches go asynchronously, naming the issuer in "Prestador".
// Country codes of the notes are ISO 3166 numeric codes.
#include "nfse/bases/GeradorABRASFv2.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"

namespace nfse {

class TVORuNFSeWebserviceGiss204 : public TVORuNFSeWebserviceSoap11 { using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11; };
// Reads the service's and the taker's country as an ISO 3166 numeric code
// and keeps its BACEN code (0 when it has none).
class TNFSeR_Giss204 : public TNFSeR_DialetoABRASFv2 {
 public:
  using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2;

 protected:
  int LerCodigoPaisServico(dfe::TVORuXmlNode* ANode) override;
  int LerCodigoPaisTomador(dfe::TVORuXmlNode* ANode) override;
};
class TNFSeW_Giss204 : public TNFSeW_ABRASFv2 { using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2; };

class TVORuNFSeProviderGiss204
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv2, TVORuNFSeWebserviceGiss204, TNFSeR_Giss204,
                                         TNFSeW_Giss204> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
  // The prefixes "ns3" and "ns4", then the ABRASF 2 step; they stay until
  // an issue clears them.
  void PrepararConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void PrepararConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void PrepararConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& Response) override;
  void PrepararConsultaNFSeServicoPrestado(TNFSeConsultaNFSeResponse& Response) override;
  void PrepararConsultaNFSeServicoTomado(TNFSeConsultaNFSeResponse& Response) override;
  void PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;
  // Clears the prefixes, then the ABRASF 2 step.
  void PrepararEmitir(TNFSeEmiteResponse& Response) override;
  // A batch whose "Prestador", "NumeroLote", "QuantidadeRps" and "ListaRps"
  // declare the types namespace.
  void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) override;
  // "Pedido" with the message prefix, "InfPedidoCancelamento" without the
  // second declaration, the configured municipality's code.
  void GerarMsgDadosCancelaNFSe(TNFSeCancelaNFSeResponse& Response, TNFSeParamsResponse& Params) override;
  // The range written with "ns3" only.
  void GerarMsgDadosConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& Response, TNFSeParamsResponse& Params) override;
  // "<" + the message prefix + "Rps>" and the RPS after its opening tag (its
  // closing tag prefixed alike).
  std::string AjustarTagRps(const std::string& AXml) override;

 private:
  void DefinirPrefixos();
};

}  // namespace nfse
