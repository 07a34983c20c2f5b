#pragma once
// Prescon: SOAP 1.1 operations of typed string parameters ("soapenv:
// encodingStyle", xsi:type="xsd:string"). Notes to issue and cancellation
// requests travel as JSON inside a string parameter, every request carries
// the company's access token (Emitente.WSChaveAutoriz, "strToken", hidden in
// the saved request files), and every reply is one "retorno" string: a
// success text, JSON, a token, a number or an error code of the provider's
// table. A plain GET returns one note as XML by its verification code. The
// program's consult of notes issued by period is Prescon's request for the
// next note number.
#include <memory>
#include <string>
#include <string_view>

#include "dfe/core/XmlDocument.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/proprios/PresconLerXml.h"
#include "nfse/framework/GeradorNFSe.h"
#include "nfse/framework/ProvedorProprio.h"
#include "nfse/framework/TransportesNFSe.h"

namespace nfse {

class TVORuNFSeWebservicePrescon : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;

 protected:
  // A note document (the GET's reply) is taken whole; any other reply's
  // SOAP body.
  std::string ExtrairBody(const std::string& ARetorno) override;
};

// The note writer of the issue path (the layout's JSON note is not written
// by this system).
class TNFSeW_Prescon : public TNFSeWClass {
 public:
  using TNFSeWClass::TNFSeWClass;
};

class TVORuNFSeProviderPrescon
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderProprio, TVORuNFSeWebservicePrescon, TNFSeR_Prescon, TNFSeW_Prescon> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

  // The text of a returned code ("S004", "NF123-..." with the note number
  // in its text); empty for "ERRO"; the provider's generic text for any
  // other.
  static std::string ObterDescricaoErro(const std::string& ARetorno);
  // Every AListTag child of the wrapped root: its "retorno" as an error
  // (the text as code, its description) unless it is a success, a JSON
  // answer, a token (getTokenResponse) or a number (getNextInvoiceResponse).
  void LerMensagensRetorno(dfe::TVORuXmlNode* RootNode, TNFSeWebserviceResponse& Response, const std::string& AListTag,
                           const std::string& AMessageTag) override;

 protected:
  void Configuracao() override;
  const TConfiguracaoDialetoNFSe* ConfiguracaoDialeto() const override;
  const TDialetoWebNFSe* DialetoWeb() const override;
  std::string AjustarTagRps(const std::string& AXml) override;
  // Line breaks as "&#10;".
  std::string AjustarQuebraDeLinha(const std::string& AXml, const std::string& AQuebraDeLinha) override;
  // "setInvoice": every note numbered (by the next-number request), the
  // token ("X999", "X125"); always sent as an asynchronous batch.
  void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) override;
  // The note number, verification code and link of "Nota:" and
  // "cod.Autenticação:".
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  // The GET of the note by its verification code ("X125", "X117").
  void PrepararConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void TratarRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  // "setCancelNfeOnly" with the JSON of one cancellation ("X108", "X110",
  // "X125", "X129").
  void PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;
  // "getToken" with the registration and the password ("X129", "X120").
  void PrepararGerarToken(TNFSeGerarTokenResponse& Response) override;
  void TratarRetornoGerarToken(TNFSeGerarTokenResponse& Response) override;
  // The next note number ("getNextInvoice"; "X125" without token); the
  // consult's dates and numbers are not used.
  void PrepararConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& Response) override;
  void TratarRetornoConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& Response) override;

 private:
  // A message: the operation element and its string parameters (values
  // escaped).
  static std::string Mensagem(const std::string& AOperacao,
                              std::initializer_list<std::pair<std::string_view, std::string>> AParametros);
  // Parses the reply inside "<grupo>", reads the messages of AElemento and
  // gives its "retorno" text; false, with ACodigoAusente added, when the
  // reply has no such element.
  bool LerRetorno(TNFSeWebserviceResponse& Response, const std::string& AElemento, std::string_view ACodigoAusente,
                  std::string& ARetorno);
};

}  // namespace nfse
