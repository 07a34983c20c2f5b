#pragma once
// IPM, the municipal service family whose own layout (versions 1.00 and
// 1.01) is small XML documents with snake-case element names ("consulta_rps",
// "codigo_autenticidade", "solicitacao_cancelamento"), uploaded as a file of
// a multipart form; version 2.04 speaks ABRASF 2 (IPM204.h).
//
// Version 1.00 sends the web-service user and password as form fields
// (Multi1), so it refuses every exchange while they are empty, which this
// system never fills; version 1.01 authenticates with HTTP Basic (Multi2)
// and sends. Both build a request only for the consult by number and by
// verification code: every other consult kind goes to the consult address
// with an empty file. A query text ("?formato_saida=2", "?eletron=1", or
// none by the municipality's "ParametroExtra") follows the address unless
// the address is the REST entry ("?pg=rest"). Replies come as XML (a
// "retorno" with "mensagem" items, or "nfse" documents), plain text, an HTML
// rendering after the note ("<codigo_html>") or a small JSON object; the
// clean-up turns all of them into XML.
#include <memory>
#include <string>
#include <string_view>

#include "dfe/core/XmlDocument.h"
#include "nfse/framework/GeradorNFSe.h"
#include "nfse/framework/ProvedorProprio.h"
#include "nfse/framework/TransportesNFSe.h"

namespace nfse {

// ---- Reply clean-up (also the clean-up steps of the web tables) ----

// A reply's text before the note's HTML rendering ("<codigo_html>"), closed
// with "</retorno>"; a text with markup unchanged; plain text as the message
// of a "retorno" with code 999.
std::string AjustarRetornoIPM(std::string_view ARetorno);
// The whole clean-up of a layout 1.00/1.01 reply: recoded to UTF-8 without
// declaration; a JSON object's "retorno" ("code" filled to 5 digits, "msg")
// as a "retorno" message list; otherwise AjustarRetornoIPM, plain text
// wrapped as a message, entities decoded once, blanks between tags and line
// breaks removed, a bare "&" escaped.
std::string LimparRetornoIPM(std::string_view ARetorno);

class TVORuNFSeWebserviceIPM : public TVORuNFSeWebserviceMulti1 {
 public:
  using TVORuNFSeWebserviceMulti1::TVORuNFSeWebserviceMulti1;
  std::string AjustarRetorno(const std::string& Retorno) const { return AjustarRetornoIPM(Retorno); }
};

class TVORuNFSeWebserviceIPM101 : public TVORuNFSeWebserviceMulti2 {
 public:
  using TVORuNFSeWebserviceMulti2::TVORuNFSeWebserviceMulti2;
  std::string AjustarRetorno(const std::string& Retorno) const { return AjustarRetornoIPM(Retorno); }

 protected:
  // "Authorization: Basic" with the user and password (a single colon when
  // both are empty).
  void DefinirCabecalhosHttp(THttpHeader& AHeaders) override;
};

// "Basic " and the Base64 of user ":" password in Windows-1252.
std::string AutorizacaoBasicaIPM(const std::string& AUsuario, const std::string& ASenha);

// The RPS writers of the issue path (the layout's RPS is not written by
// this system).
class TNFSeW_IPM : public TNFSeWClass {
 public:
  using TNFSeWClass::TNFSeWClass;
};
class TNFSeW_IPM101 : public TNFSeW_IPM {
 public:
  using TNFSeW_IPM::TNFSeW_IPM;
};

class TVORuNFSeProviderIPM : public TVORuNFSeProviderProprio {
 public:
  using TVORuNFSeProviderProprio::TVORuNFSeProviderProprio;

  // The service's messages: every AMessageTag child of the node's AListTag
  // child (or of the node): its "Mensagem" and "codigo"; without a text, a
  // code "00001 - Texto" splits into code and text. Code "00001" is an
  // alert, any other an error.
  void LerMensagensRetorno(dfe::TVORuXmlNode* RootNode, TNFSeWebserviceResponse& Response, const std::string& AListTag,
                           const std::string& AMessageTag) override;

 protected:
  void Configuracao() override;
  const TConfiguracaoDialetoNFSe* ConfiguracaoDialeto() const override;
  const TDialetoWebNFSe* DialetoWeb() const override;
  std::unique_ptr<TNFSeWClass> CriarGeradorXml(TNFSe& ANFSe) override;
  std::unique_ptr<TNFSeRClass> CriarLeitorXml(TNFSe& ANFSe) override;
  // The operation's address followed by the query text (unless it is the
  // REST entry); no address at all raises the environment's message.
  std::unique_ptr<TVORuNFSeWebservice> CriarServiceClient(TMetodo AMetodo) override;
  std::string AjustarTagRps(const std::string& AXml) override;

  // Issuing one RPS: the RPS text as it is.
  void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  // "pesquisa" by the protocol (the verification code of the note).
  void PrepararConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void TratarRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  // "consulta_rps": the municipality's TOM code, RPS series and number.
  void PrepararConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void TratarRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  // In place of the own-layout dispatch: a "pesquisa" by number (with series
  // and economic registration) or by verification code; every other kind
  // sends an empty request to the consult address.
  void PrepararConsultaNFSe(TNFSeConsultaNFSeResponse& Response) override;
  // Signed by the consult flag, whatever the kind (the by-code request goes
  // out as the others do).
  void AssinarConsultaNFSe(TNFSeConsultaNFSeResponse& Response) override;
  void TratarRetornoConsultaNFSe(TNFSeConsultaNFSeResponse& Response) override;
  // The note marked "C" (or, with "SolicitarCancelamento", the request for
  // cancellation with its substitute).
  void PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;

  std::string SimNaoToStr(TnfseSimNao t) const override;
  TnfseSimNao StrToSimNao(bool& ok, std::string_view s) const override;
  std::string SimNaoOpcToStr(TnfseSimNaoOpc t) const override;
  TnfseSimNaoOpc StrToSimNaoOpc(bool& ok, std::string_view s) const override;
  std::string CondicaoPagToStr(TnfseCondicaoPagamento t) const override;
  TnfseCondicaoPagamento StrToCondicaoPag(bool& ok, std::string_view s) const override;

  // The address of an operation with the query text of the last step.
  std::string EnderecoIPM(TMetodo AMetodo);

 private:
  // The query text the next exchange appends: the consults' (or, with
  // AEletronica, the and the cancel's), none with "ParametroExtra"
  // holding "nenhum".
  void DefinirParametro(bool AEletronica);
  // The reply steps' frame: "X201" for an empty reply; the document parsed,
  // ARaiz chosen from its root, the messages read, Sucesso set; ALer with
  // the root and whether the reply holds "<nfse>" documents; an exception
  // becomes "X999".
  template <class F>
  void LerRetornoIPM(TNFSeWebserviceResponse& Response, bool ACancelamento, bool ALote, F&& ALer);
  // Number, series, date, link, verification code and situation of the
  // note under ANo into the response, and one summary of them.
  TNFSeResumoCollectionItem& LerDadosNota(const dfe::TVORuXmlNode* ANo, TNFSeWebserviceResponse& Response,
                                          std::string& ACodigoVerificacao, bool AAlternativos = false);
  // A returned "nfse" document stored in its note: found by ARps when
  // given, else (AOuNumero) by the note number; a new note when none.
  void GuardarNota(const dfe::TVORuXmlNode& ADocumento, const std::string& ARps, const std::string& ANumero,
                   bool AOuNumero);
  // A returned "nfse" document: the data of its "nf" group (with a summary)
  // and the document stored in the note of its RPS (AOuNumero: else of its
  // number).
  template <class R>
  void GuardarDocumento(const dfe::TVORuXmlNode& ADocumento, R& Response, bool AOuNumero);
  // Each "nfse" child of ARaiz so; "X203" when there is none and the reply
  // has no error.
  template <class R>
  void GuardarDocumentos(const dfe::TVORuXmlNode& ARaiz, R& Response);
  // A reply without documents: the data of ADados and the note of the list
  // completed with them.
  template <class R>
  void CompletarNota(const dfe::TVORuXmlNode& ARaiz, R& Response, const dfe::TVORuXmlNode* ADados,
                     bool AAlternativos = false);
  // The RPS number of a node's "rps" group; empty without one.
  static std::string NumeroRps(const dfe::TVORuXmlNode* ANo);
  // The note of the reply (by its RPS, else its number, else the first)
  // completed with the number, series, date and code the reply gave, stored
  // and saved.
  void AtualizarXmlNota(const dfe::TVORuXmlNode* ANo, TNFSeWebserviceResponse& Response,
                        TNFSeResumoCollectionItem& AResumo);
  // The note's XML with those values in its "nf" group; empty without one.
  std::string IncluirDadosNfse(const std::string& AXml, const TNFSeWebserviceResponse& Response);

  std::string FpParametro;
};

class TVORuNFSeProviderIPM101 : public TVORuNFSeProviderIPM {
 public:
  using TVORuNFSeProviderIPM::TVORuNFSeProviderIPM;

 protected:
  void Configuracao() override;
  const TDialetoWebNFSe* DialetoWeb() const override;
  std::unique_ptr<TNFSeWClass> CriarGeradorXml(TNFSe& ANFSe) override;
  std::unique_ptr<TNFSeRClass> CriarLeitorXml(TNFSe& ANFSe) override;
  std::unique_ptr<TVORuNFSeWebservice> CriarServiceClient(TMetodo AMetodo) override;
};

}  // namespace nfse
