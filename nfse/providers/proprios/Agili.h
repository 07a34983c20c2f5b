#pragma once
// Agili: an XML layout of its own (version "1.00"), each request one
// element with the municipal unit ("UnidadeGestora") and the issuer's
// identification with its digital key ("ChaveDigital"), posted as it is
// (plain HTTP, "application/xml", no client certificate). It offers issuing
// (batch and single RPS), the batch consult, the consult by RPS, the range
// consult (which also takes a consult by period, refused there for want of
// note numbers), cancelling and substituting; every other consult is
// refused by the own-layout base. Every message the service returns is an
// error. The layout writes its codes as negative numbers.
//
// The message namespace is the municipality table's ("ProNameSpace" /
// "HomNameSpace"); without one the messages carry no namespace declaration.
#include <memory>
#include <string>
#include <string_view>

#include "dfe/core/XmlDocument.h"
#include "nfse/framework/GeradorNFSe.h"
#include "nfse/framework/ProvedorProprio.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/proprios/AgiliLerXml.h"

namespace nfse {

class TVORuNFSeWebserviceAgili : public TVORuNFSeWebserviceNoSoap {
 public:
  using TVORuNFSeWebserviceNoSoap::TVORuNFSeWebserviceNoSoap;
};

// The RPS writer of the issue and substitution paths (the layout's RPS is
// not written by this system).
class TNFSeW_Agili : public TNFSeWClass {
 public:
  using TNFSeWClass::TNFSeWClass;
};

class TVORuNFSeProviderAgili
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderProprio, TVORuNFSeWebserviceAgili, TNFSeR_Agili,
                                         TNFSeW_Agili> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

  // Every AMessageTag child of the node's AListTag child (or of the node) is
  // an error: its "Codigo", "Mensagem" and "Correcao".
  void LerMensagensRetorno(dfe::TVORuXmlNode* RootNode, TNFSeWebserviceResponse& Response, const std::string& AListTag,
                           const std::string& AMessageTag) override;

 protected:
  void Configuracao() override;
  const TConfiguracaoDialetoNFSe* ConfiguracaoDialeto() const override;
  const TDialetoWebNFSe* DialetoWeb() const override;
  // The RPS's declaration content as "DeclaracaoPrestacaoServico".
  std::string AjustarTagRps(const std::string& AXml) override;

  // "GerarNfseEnvio" with the RPS, or "EnviarLoteRpsEnvio" with the batch.
  void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  void PrepararConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void TratarRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void PrepararConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void TratarRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;
  // The cancellation request and the RPS in "SubstituirNfseEnvio".
  void GerarMsgDadosSubstituiNFSe(TNFSeSubstituiNFSeResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoSubstituiNFSe(TNFSeSubstituiNFSeResponse& Response) override;
  // The whole range request (number range; a period gives none and is
  // refused with "X105").
  void PrepararConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& Response) override;
  void TratarRetornoConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& Response) override;

  std::string SimNaoToStr(TnfseSimNao t) const override;
  TnfseSimNao StrToSimNao(bool& ok, std::string_view s) const override;
  std::string RegimeEspecialTributacaoToStr(TnfseRegimeEspecialTributacao t) const override;
  TnfseRegimeEspecialTributacao StrToRegimeEspecialTributacao(bool& ok, std::string_view s) const override;
  std::string RegimeEspecialTributacaoDescricao(TnfseRegimeEspecialTributacao t) const override;
  std::string ResponsavelRetencaoToStr(TnfseResponsavelRetencao t) const override;
  TnfseResponsavelRetencao StrToResponsavelRetencao(bool& ok, std::string_view s) const override;
  std::string ExigibilidadeISSToStr(TnfseExigibilidadeISS t) const override;
  TnfseExigibilidadeISS StrToExigibilidadeISS(bool& ok, std::string_view s) const override;
  std::string TipoRPSToStr(TTipoRPS t) const override;
  TTipoRPS StrToTipoRPS(bool& ok, std::string_view s) const override;

 private:
  // "<element xmlns="...">" + "<UnidadeGestora>" + AConteudo + "</element>"
  // (no declaration without a namespace).
  std::string Pedido(const std::string& AElemento, const TDocElement& ANameSpace, const std::string& AConteudo) const;
  // The issuer's block: digital key, CPF or CNPJ, registration.
  std::string IdentificacaoPrestador();
  // The reply steps' frame: "X201" for an empty reply; the document parsed,
  // its messages read, Sucesso set; ALer with the root; an exception
  // becomes "X999".
  template <class F>
  void LerRetornoAgili(TNFSeWebserviceResponse& Response, F&& ALer);
  // Each "Nfse" of the list into the note of its RPS, or into a new note
  // when it matches none or was issued without RPS (no declaration, RPS or
  // identification): none is dropped. ANumeroRps, when given, takes the RPS
  // numbers read. False when the list has no "Nfse".
  bool CarregarNotas(TNFSeWebserviceResponse& Response, const dfe::TVORuXmlNodeArray& ANotas,
                     std::string* ANumeroRps = nullptr);
};

}  // namespace nfse
