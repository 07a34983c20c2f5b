#pragma once
// Cambé's own layout over SOAP 1.1: the unitary issue ("GeracaoNFSeRequest")
// and the consult of a range of notes ("ConsultarNFSeRequest"), by numbers or
// by an issue period, each request in the schema namespace of the
// municipality's host and with an authentication block (web-service user,
// password and the company's CNPJ) in the SOAP header. Replies list the note
// mirrors in "ListaDadosNFSeInfo" and the messages in "ListaMensagemRetorno".
// Of the program's consults it serves the notes issued in a period; the
// others are refused before anything is sent.
#include <memory>
#include <string>

#include "nfse/framework/ProvedorProprio.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/proprios/ISSCambeGerarXml.h"
#include "nfse/providers/proprios/ISSCambeLerXml.h"

namespace nfse {

class TVORuNFSeWebserviceISSCambe : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;

  // "<auth:authentication>" with user, password and the CNPJ's digits, in
  // the security namespace of the service's host.
  std::string Cabecalho() const;

  std::string GerarNFSe(const std::string& ACabecalho, const std::string& AMSG) override;
  std::string ConsultarNFSePorFaixa(const std::string& ACabecalho, const std::string& AMSG) override;

 private:
  // The message inside "<AElemento xmlns=schema namespace>", sent with the
  // authentication header; the whole cleaned reply is returned.
  std::string Enviar(const std::string& AElemento, const std::string& AMSG);
};

class TVORuNFSeProviderISSCambe
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderProprio, TVORuNFSeWebserviceISSCambe, TNFSeR_ISSCambe,
                                         TNFSeW_ISSCambe> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

  // Person type "1".."5" and tax situation "1".."6" (exempt and immune both
  // "5", read as immune).
  std::string TipoPessoaToStr(TTipoPessoa t) const override;
  TTipoPessoa StrToTipoPessoa(bool& ok, std::string_view s) const override;
  std::string SituacaoTribToStr(TSituacaoTrib t) const override;
  TSituacaoTrib StrToSituacaoTrib(bool& ok, std::string_view s) const override;

 protected:
  const TConfiguracaoDialetoNFSe* ConfiguracaoDialeto() const override;
  const TDialetoWebNFSe* DialetoWeb() const override;

  std::string AjustarTagRps(const std::string& AXml) override { return AXml; }
  void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  // A range of numbers (tcPorFaixa) or the notes issued in a period.
  void PrepararConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& Response) override;
  void TratarRetornoConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& Response) override;

  // Each AMessageTag child of the node's AListTag child with a "Mensagem"
  // is an error of its code, text and correction.
  void LerMensagensRetorno(dfe::TVORuXmlNode* RootNode, TNFSeWebserviceResponse& Response, const std::string& AListTag,
                           const std::string& AMessageTag) override;

 private:
  // The messages, then every mirror of the reply as a note of its own.
  void LerNotas(TNFSeWebserviceResponse& Response);
};

}  // namespace nfse
