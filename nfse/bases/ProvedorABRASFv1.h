#pragma once
// TVORuNFSeProviderABRASFv1: the provider base of the ABRASF 1.00 layout.
// It builds the request messages of the layout as text (consults of a
// batch's situation, of a batch, of an NFS-e by RPS, of NFS-e by number or
// period; the asynchronous batch issue and the cancellation) and reads their
// replies into the operation's response and the component's notes list. The
// municipal classes derived from it add the web-service client (the base
// has none) and change the settings and steps that differ.
//
// Of the NFS-e consults only those by number and by period are served; any
// other kind ends with the row "X001" and sends nothing. Substitution,
// token, event, DFe, parameter, RPS-sequence and link operations are not
// offered: they raise "Serviço não implementado para este provedor."
// (substitution after adding "X001").
//
// Every value put into a message is XML-escaped. Reply readers never raise:
// an empty reply is "X201", a missing element the reading needs its own
// "X2nn" row, and any failure while parsing or reading "X999"; rows and
// notes read before a failure stay.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "dfe/core/XmlDocument.h"
#include "dfe/core/XmlTipos.h"
#include "nfse/framework/ProvedorNFSe.h"

namespace nfse {

class TVORuNFSeProviderABRASFv1 : public TVORuNFSeProvider {
 public:
  using TVORuNFSeProvider::TVORuNFSeProvider;

  // The namespace of the published ABRASF 1.00 schema.
  static constexpr const char* kNameSpaceABRASFv1 = "http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd";

  // The reply's messages (children M of R's list L, or of
  // "ListaMensagemRetornoLote", "Listamensagemretorno" or R itself) as
  // error rows; messages with an empty text are skipped. Dialects whose
  // services answer in lists of their own override it.
  virtual void LerMensagensRetorno(const dfe::TVORuXmlNode* R, TNFSeWebserviceResponse& Response,
                                   const std::string& L = "ListaMensagemRetorno",
                                   const std::string& M = "MensagemRetorno");
  // One returned NFS-e (ANfse: its "Nfse" element, AComp: the element whose
  // whole text is the note): a summary row, the response's fields, the note
  // loaded into the notes list and saved. False when there is no "InfNfse".
  bool ProcessarCompNfse(const dfe::TVORuXmlNode* ANfse, const dfe::TVORuXmlNode* AComp,
                         TNFSeConsultaLoteRpsResponse& Response);
  bool ProcessarCompNfse(const dfe::TVORuXmlNode* ANfse, const dfe::TVORuXmlNode* AComp,
                         TNFSeConsultaNFSeResponse& Response);
  // Cancellation and substitution data of one returned NFS-e.
  virtual void LerCancelamento(const dfe::TVORuXmlNode* N, TNFSeWebserviceResponse& Response);
  void LerSubstituicao(const dfe::TVORuXmlNode* N, TNFSeWebserviceResponse& Response);

 protected:
  void Configuracao() override;

  std::unique_ptr<TNFSeWClass> CriarGeradorXml(TNFSe& ANFSe) override;
  std::unique_ptr<TNFSeRClass> CriarLeitorXml(TNFSe& ANFSe) override;

  void PrepararEmitir(TNFSeEmiteResponse& Response) override;
  void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;

  void PrepararConsultaSituacao(TNFSeConsultaSituacaoResponse& Response) override;
  void GerarMsgDadosConsultaSituacao(TNFSeConsultaSituacaoResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoConsultaSituacao(TNFSeConsultaSituacaoResponse& Response) override;

  void PrepararConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void GerarMsgDadosConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;

  void PrepararConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void GerarMsgDadosConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response,
                                       TNFSeParamsResponse& Params) override;
  void TratarRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;

  void PrepararConsultaNFSe(TNFSeConsultaNFSeResponse& Response) override;
  void GerarMsgDadosConsultaNFSe(TNFSeConsultaNFSeResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoConsultaNFSe(TNFSeConsultaNFSeResponse& Response) override;

  void PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void GerarMsgDadosCancelaNFSe(TNFSeCancelaNFSeResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;

  // Not offered (see the class comment).
  void PrepararSubstituiNFSe(TNFSeSubstituiNFSeResponse& Response) override;
  void GerarMsgDadosSubstituiNFSe(TNFSeSubstituiNFSeResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoSubstituiNFSe(TNFSeSubstituiNFSeResponse& Response) override;
  void GerarMsgDadosGerarToken(TNFSeGerarTokenResponse& Response, TNFSeParamsResponse& Params) override;
  void GerarMsgDadosEnviarEvento(TNFSeEnviarEventoResponse& Response, TNFSeParamsResponse& Params) override;
  void GerarMsgDadosConsultarEvento(TNFSeConsultarEventoResponse& Response, TNFSeParamsResponse& Params) override;
  void GerarMsgDadosConsultarDFe(TNFSeConsultarDFeResponse& Response, TNFSeParamsResponse& Params) override;
  void GerarMsgDadosConsultarParam(TNFSeConsultarParamResponse& Response, TNFSeParamsResponse& Params) override;
  void GerarMsgDadosConsultarSeqRps(TNFSeConsultarSeqRpsResponse& Response, TNFSeParamsResponse& Params) override;

  // The declarations (NameSpace), message prefix (Prefixo) and type prefix
  // (Prefixo2) of a message element, and its root name (TagEnvio).
  TNFSeParamsResponse ParamsDaMensagem(const TDocElement& AElemento, const std::string& ATagEnvio);
  // The issuer block: P+"Prestador" with T+"Cnpj" (digits) and
  // T+"InscricaoMunicipal" (absent when empty).
  std::string BlocoPrestador(const TNFSeParamsResponse& Params);
  // The record of a consult by protocol; "X101" and none without one.
  std::optional<TNFSeParamsResponse> ParamsDeProtocolo(TNFSeWebserviceResponse& Response, const TDocElement& AElemento,
                                                       const std::string& ATagEnvio);
  // Root, issuer block and P+"Protocolo" (the situation and batch consults).
  std::string MensagemDeProtocolo(const TNFSeWebserviceResponse& Response, const TNFSeParamsResponse& P);
  // The cancellation element of a reply ("Cancelamento", else
  // "RetCancelamento", or its "NfseCancelamento"); "X209" and nullptr when
  // there is none.
  const dfe::TVORuXmlNode* NoDoCancelamento(const dfe::TVORuXmlNode& ARaiz, TNFSeWebserviceResponse& Response);
  // Parses the reply and runs the reading on its root: "X201" for an empty
  // reply, "X999" for any failure (a reply that could not be read).
  void LerRetorno(TNFSeWebserviceResponse& Response, const std::function<void(const dfe::TVORuXmlNode&)>& ALeitura);

  // Builds each note's RPS (UTF-8 with its declaration, without line breaks,
  // signed with the RPS element names when AAssinar is set, saved) and
  // returns them as one list, each with its root tag as AjustarTagRps gives
  // it; false after adding "X801" when a signature fails.
  bool GerarListaRps(TNFSeEmiteResponse& Response, bool AAssinar, const std::string& APrefixoTS, std::string& ALista);
  // The batch of the notes in the message element AElemento: its
  // declarations and prefixes, the RPS list (signed by ConfigAssinar.Rps),
  // the batch's namespace (GerarNSLoteRps), version and identifier
  // attributes. False after "X801".
  bool ParamsDoLote(TNFSeEmiteResponse& Response, const TDocElement& AElemento, TNFSeParamsResponse& P);
  // The batch message of those parameters: the root, "LoteRps" with its
  // attributes, the batch number, the issuer, the count and the RPS list.
  std::string MensagemLoteRps(const TNFSeEmiteResponse& Response, const TNFSeParamsResponse& P);
  // The request data of a cancellation confirmation ("InfPedidoCancelamento"):
  // its identifier, code and NFS-e identification. False when the element
  // has no "IdentificacaoNfse" (the rest is read).
  bool LerPedidoCancelamento(const dfe::TVORuXmlNode* AInfPedido, TPedidoCancelamento& APedido);

  // The "CompNfse" (else "ComplNfse") elements of ARaiz's "ListaNfse";
  // none after adding "X202" without the list (or without ARaiz) and "X203"
  // without notes.
  dfe::TVORuXmlNodeArray NotasDaLista(const dfe::TVORuXmlNode* ARaiz, TNFSeWebserviceResponse& Response);
  // The returned NFS-e of a batch or NFS-e consult reply (ARaiz: the element
  // that holds "ListaNfse"): each note (or each "tcCompNfse" of one) with its
  // cancellation and substitution into the notes list and the summaries,
  // Situacao "4" for each; "X203" and stop at one without "InfNfse".
  template <class TResposta>
  void LerListaNfse(const dfe::TVORuXmlNode* ARaiz, TResposta& Response);
  // What names a returned note (a "CompNfse", or a "tcCompNfse" of one) in
  // an error row of its reading (LerNotaDoRetorno): its number, its RPS, its
  // place.
  static TNotaDoRetorno NotaDoComp(const dfe::TVORuXmlNode* AComp, int APosicao);

  dfe::TVORuTipoCampo FpFormatoDataRecebimento = dfe::TVORuTipoCampo::tcDatHor;
  dfe::TVORuTipoCampo FpFormatoDataEmissao = dfe::TVORuTipoCampo::tcDatHor;
  dfe::TVORuTipoCampo FpFormatoDataHora = dfe::TVORuTipoCampo::tcDatHor;

 private:
  bool RegistrarCompNfse(const dfe::TVORuXmlNode* ANfse, const dfe::TVORuXmlNode* AComp,
                         TNFSeWebserviceResponse& Response, std::string& ACodigoVerificacao);
};

}  // namespace nfse
