#pragma once
// The WebFisco family (WebFisco, Facundo, FGMaiss, PriMax, Sam): flat,
// SOAP-encoded requests that carry the issuer's web-service user, password
// and CNPJ and the municipality's CNPJ, answered by one flat record whose
// "okk" says "OK" or holds the error. The dialect issues one RPS, consults a
// note by its number or its RPS number and cancels; it has no consult of
// notes by period, provided or taken, which is refused before anything is
// sent. The members differ only in their class names and in the base
// address of their SOAP actions.
#include <string>
#include <utility>
#include <vector>

#include "nfse/framework/ProvedorProprio.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/proprios/WebFiscoGerarXml.h"
#include "nfse/providers/proprios/WebFiscoLerXml.h"

namespace nfse {

class TVORuNFSeWebserviceWebFisco : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;

  // The action path of the issue: production's or the test service's.
  std::string SoapAction() const;

 protected:
  // The base address of every SOAP action: the service's scheme and host
  // followed by "/issqn/wservice/".
  virtual std::string SoapActionURL() const;
  std::vector<std::pair<std::string, std::string>> MarcasDoCliente() const override;
};

class TVORuNFSeWebserviceFacundo : public TVORuNFSeWebserviceWebFisco {
 public:
  using TVORuNFSeWebserviceWebFisco::TVORuNFSeWebserviceWebFisco;
};
// The vendor's host with the explicit port 443.
class TVORuNFSeWebserviceFGMaiss : public TVORuNFSeWebserviceWebFisco {
 public:
  using TVORuNFSeWebserviceWebFisco::TVORuNFSeWebserviceWebFisco;

 protected:
  std::string SoapActionURL() const override;
};
// The municipality table's SOAP action of the environment in use, when it
// gives one.
class TVORuNFSeWebservicePriMax : public TVORuNFSeWebserviceWebFisco {
 public:
  using TVORuNFSeWebserviceWebFisco::TVORuNFSeWebserviceWebFisco;

 protected:
  std::string SoapActionURL() const override;
};
class TVORuNFSeWebserviceSam : public TVORuNFSeWebserviceWebFisco {
 public:
  using TVORuNFSeWebserviceWebFisco::TVORuNFSeWebserviceWebFisco;
};

class TVORuNFSeProviderWebFisco
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderProprio, TVORuNFSeWebserviceWebFisco, TNFSeR_WebFisco,
                                         TNFSeW_WebFisco> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TConfiguracaoDialetoNFSe* ConfiguracaoDialeto() const override;
  const TDialetoWebNFSe* DialetoWeb() const override;

  // The RPS record goes as the writer made it.
  std::string AjustarTagRps(const std::string& AXml) override { return AXml; }
  void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  void PrepararConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void TratarRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void PrepararConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& Response) override;
  void TratarRetornoConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& Response) override;

  // Every element of the message name: "Codigo" and "Descricao" (or the
  // element's own text) as an error.
  void LerMensagensRetorno(dfe::TVORuXmlNode* RootNode, TNFSeWebserviceResponse& Response, const std::string& AListTag,
                           const std::string& AMessageTag) override;

 private:
  // The checks of the configuration ("X130", "X119", "X120", "X133");
  // false at the first one missing.
  bool ConfiguracaoInformada(TNFSeWebserviceResponse& Response);
  // The login, municipality and issuer elements of every request.
  std::string Identificacao();
  // A consult by note ("1") or by RPS ("2") number.
  std::string MensagemConsulta(const std::string& ANumero, const std::string& ATipo);
  // The record of a consult's reply into the response (the fields the
  // response type declares itself), and into the note of its RPS number
  // (else of its note number, else a new note), which is saved.
  template <class TResposta>
  void LerConsulta(TResposta& Response);
};

class TVORuNFSeProviderFacundo
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderWebFisco, TVORuNFSeWebserviceFacundo, TNFSeR_Facundo,
                                         TNFSeW_Facundo> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;
};
class TVORuNFSeProviderFGMaiss
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderWebFisco, TVORuNFSeWebserviceFGMaiss, TNFSeR_FGMaiss,
                                         TNFSeW_FGMaiss> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;
};
class TVORuNFSeProviderPriMax
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderWebFisco, TVORuNFSeWebservicePriMax, TNFSeR_PriMax,
                                         TNFSeW_PriMax> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;
};
class TVORuNFSeProviderSam
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderWebFisco, TVORuNFSeWebserviceSam, TNFSeR_Sam, TNFSeW_Sam> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;
};

}  // namespace nfse
