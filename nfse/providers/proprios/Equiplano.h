#pragma once
// Equiplano: own XML messages with the element prefix "es" in the
// provider's message namespace (the municipality table's "XMLNameSpace"),
// sent as escaped text with the version "1" in SOAP 1.1 operations of the
// provider's service namespace (the table's "NameSpace", prefix "ser"),
// every message signed. The municipality is named by the entity code of
// "CodigoCidade" in its "Params". The service issues asynchronous batches,
// answers the batch situation and batch consults, the consult by RPS, the
// consult of one note by its number, and cancels; it has no consult of
// notes by period nor of services provided or taken, which are refused
// before anything is sent.
#include <string>
#include <string_view>

#include "nfse/framework/ProvedorProprio.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/proprios/EquiplanoGerarXml.h"
#include "nfse/providers/proprios/EquiplanoLerXml.h"

namespace nfse {

class TVORuNFSeWebserviceEquiplano : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};

class TVORuNFSeProviderEquiplano
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderProprio, TVORuNFSeWebserviceEquiplano, TNFSeR_Equiplano,
                                         TNFSeW_Equiplano> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

  // The document a note keeps: the note part of ANFSe's first "nfse" (up to
  // its own RPS identification) followed by the content of ARps's first
  // "rps", as "compNfse"/"nfse" in the message namespace.
  std::string MontarXmlNfse(const std::string& ARps, const std::string& ANFSe);

 protected:
  void Configuracao() override;
  const TConfiguracaoDialetoNFSe* ConfiguracaoDialeto() const override;
  const TDialetoWebNFSe* DialetoWeb() const override;
  // The content of the RPS's first "rps" element as "rps".
  std::string AjustarTagRps(const std::string& AXml) override;

  void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  void PrepararConsultaSituacao(TNFSeConsultaSituacaoResponse& Response) override;
  void TratarRetornoConsultaSituacao(TNFSeConsultaSituacaoResponse& Response) override;
  void PrepararConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void TratarRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void PrepararConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void TratarRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void PrepararConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& Response) override;
  void TratarRetornoConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& Response) override;

  std::string SituacaoLoteRpsToStr(TSituacaoLoteRps t) const override;
  TSituacaoLoteRps StrToSituacaoLoteRps(bool& ok, std::string_view s) const override;
  std::string SituacaoLoteRpsToDescr(TSituacaoLoteRps t) const override;

  // Every "erro" of the list (or of the node itself): "cdMensagem" and
  // "dsMensagem" as an error row.
  void LerMensagensRetorno(dfe::TVORuXmlNode* RootNode, TNFSeWebserviceResponse& Response, const std::string& AListTag,
                           const std::string& AMessageTag) override;

 private:
  // "<es:RAIZ xmlns:es="..."> ... </es:RAIZ>".
  std::string Mensagem(const std::string& ARaiz, const std::string& AConteudo);
  // "prestador": the company's registration and CNPJ (digits) and the entity code.
  std::string Prestador();
  // "nrProtocolo" when the protocol is given, else "nrLoteRps".
  static std::string ProtocoloOuLote(const TNFSeWebserviceResponse& Response);
  // The common start of every reply: the root, and its "mensagemRetorno"
  // read; the root is null for an empty reply ("X201").
  dfe::TVORuXmlNode* LerRaiz(dfe::TVORuXmlDocument& ADoc, TNFSeWebserviceResponse& Response);
  // The note of the component whose RPS number is ANumeroRps gets the
  // document of its own RPS and of the reply's note, and is saved; false
  // when there is none.
  bool CompletarNota(const std::string& ANumeroRps, const std::string& ANotaRetornada);
  // The same for the component's last note only (the replies of one note).
  bool CompletarUltimaNota(const std::string& ANumeroRps, const std::string& ANotaRetornada);
  bool CompletarNota(TNotaFiscal* ANota, const std::string& ANotaRetornada);

  std::string FpCodigoCidade;
};

}  // namespace nfse
