#pragma once
// TVORuNFSeProviderProprio: the base of the providers whose services do not
// follow the ABRASF layout (own XML over SOAP, JSON or REST, plain posts, and
// the national standard). Its layout is loProprio; emission and substitution
// get a complete Preparar step that builds the batch (the dialect writes the
// message around it in its GerarMsgDados step); every other operation is
// refused at its Preparar step unless the dialect overrides it; and the
// consult of notes is split into one step group per consult kind, so that a
// dialect implements only the kinds its municipality offers.
#include <string>
#include <string_view>
#include <vector>

#include "dfe/core/XmlDocument.h"
#include "nfse/framework/ProvedorNFSe.h"

namespace nfse {

class TVORuNFSeProviderProprio : public TVORuNFSeProvider {
 public:
  using TVORuNFSeProvider::TVORuNFSeProvider;

 protected:
  void Configuracao() override;

  void PrepararEmitir(TNFSeEmiteResponse& Response) override;
  void PrepararConsultaNFSe(TNFSeConsultaNFSeResponse& Response) override;
  void AssinarConsultaNFSe(TNFSeConsultaNFSeResponse& Response) override;
  void TratarRetornoConsultaNFSe(TNFSeConsultaNFSeResponse& Response) override;
  void PrepararSubstituiNFSe(TNFSeSubstituiNFSeResponse& Response) override;
  void GerarMsgDadosSubstituiNFSe(TNFSeSubstituiNFSeResponse& Response, TNFSeParamsResponse& Params) override;
  void GerarMsgDadosGerarToken(TNFSeGerarTokenResponse& Response, TNFSeParamsResponse& Params) override;
  void GerarMsgDadosEnviarEvento(TNFSeEnviarEventoResponse& Response, TNFSeParamsResponse& Params) override;
  void GerarMsgDadosConsultarEvento(TNFSeConsultarEventoResponse& Response, TNFSeParamsResponse& Params) override;
  void GerarMsgDadosConsultarDFe(TNFSeConsultarDFeResponse& Response, TNFSeParamsResponse& Params) override;
  void GerarMsgDadosConsultarParam(TNFSeConsultarParamResponse& Response, TNFSeParamsResponse& Params) override;
  void GerarMsgDadosConsultarSeqRps(TNFSeConsultarSeqRpsResponse& Response, TNFSeParamsResponse& Params) override;

  // ---- One step group per consult kind (Preparar refuses, the others do nothing) ----
  virtual void PrepararConsultaNFSePorChave(TNFSeConsultaNFSeResponse& Response);
  virtual void GerarMsgDadosConsultaNFSePorChave(TNFSeConsultaNFSeResponse& Response, TNFSeParamsResponse& Params);
  virtual void AssinarConsultaNFSePorChave(TNFSeConsultaNFSeResponse& Response);
  virtual void TratarRetornoConsultaNFSePorChave(TNFSeConsultaNFSeResponse& Response);
  virtual void PrepararConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& Response);
  virtual void GerarMsgDadosConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& Response, TNFSeParamsResponse& Params);
  virtual void TratarRetornoConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& Response);
  virtual void PrepararConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& Response);
  virtual void GerarMsgDadosConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& Response, TNFSeParamsResponse& Params);
  virtual void TratarRetornoConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& Response);
  virtual void PrepararConsultaNFSeServicoPrestado(TNFSeConsultaNFSeResponse& Response);
  virtual void GerarMsgDadosConsultaNFSeServicoPrestado(TNFSeConsultaNFSeResponse& Response,
                                                        TNFSeParamsResponse& Params);
  virtual void TratarRetornoConsultaNFSeServicoPrestado(TNFSeConsultaNFSeResponse& Response);
  virtual void PrepararConsultaNFSeServicoTomado(TNFSeConsultaNFSeResponse& Response);
  virtual void GerarMsgDadosConsultaNFSeServicoTomado(TNFSeConsultaNFSeResponse& Response,
                                                      TNFSeParamsResponse& Params);
  virtual void TratarRetornoConsultaNFSeServicoTomado(TNFSeConsultaNFSeResponse& Response);

  // CR LF and CR become LF, then LF becomes AQuebraDeLinha (unless that is
  // LF itself); an empty AQuebraDeLinha removes every line break. A text of
  // blanks only is returned unchanged.
  virtual std::string AjustarQuebraDeLinha(const std::string& AXml, const std::string& AQuebraDeLinha);
  // The children named AItem of a reply's list of notes; none adds "X203".
  static std::vector<dfe::TVORuXmlNode*> NotasDaLista(const dfe::TVORuXmlNode* ALista, std::string_view AItem,
                                                      TNFSeWebserviceResponse& Response);

  // Reads the error and alert list of a reply into the response; nothing in
  // the base.
  virtual void LerMensagensRetorno(dfe::TVORuXmlNode* RootNode, TNFSeWebserviceResponse& Response,
                                   const std::string& AListTag, const std::string& AMessageTag);
};

}  // namespace nfse
