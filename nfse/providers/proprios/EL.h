#pragma once
// EL's own layout (the municipalities without a version; its ABRASF 2.04
// version is in nfse/providers/abrasf2/EL.h): messages of the vendor's
// design as the plain content of SOAP bodies. An issue runs inside a
// session: the company's CNPJ and web-service password open it, the batch
// carries the session's hash, and the session is closed after the batch,
// also when the issue fails in between. The service offers the batch, the
// batch situation and consult, the consult by RPS, the consult of a note by
// its number and the cancellation; the program's consults (by period, of
// services provided or taken) are refused before anything is sent.
//
// The namespaces are the municipality table's: the service namespace of
// the requests ("el", the table's "NameSpace") and the schema namespace of
// the batch and note documents (its "XMLNameSpace").
#include <memory>
#include <string>
#include <string_view>

#include "nfse/framework/ProvedorProprio.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/proprios/ELGerarXml.h"
#include "nfse/providers/proprios/ELLerXml.h"

namespace nfse {

// The client of the web table's operations, the session's included.
class TVORuNFSeWebserviceEL : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};

class TVORuNFSeProviderEL
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderProprio, TVORuNFSeWebserviceEL, TNFSeR_EL, TNFSeW_EL> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

  // Opens the session, runs the issue and closes the session. A session
  // that cannot be opened stops the issue with the opening's errors.
  void Emite() override;

  std::string SituacaoLoteRpsToStr(TSituacaoLoteRps t) const override;
  TSituacaoLoteRps StrToSituacaoLoteRps(bool& ok, std::string_view s) const override;
  std::string SituacaoLoteRpsToDescr(TSituacaoLoteRps t) const override;
  std::string RegimeEspecialTributacaoToStr(TnfseRegimeEspecialTributacao t) const override;
  TnfseRegimeEspecialTributacao StrToRegimeEspecialTributacao(bool& ok, std::string_view s) const override;
  // "1" not withheld, "2" withheld.
  std::string SituacaoTributariaToStr(TnfseSituacaoTributaria t) const override;
  TnfseSituacaoTributaria StrToSituacaoTributaria(bool& ok, std::string_view s) const override;
  std::string SituacaoTributariaDescricao(TnfseSituacaoTributaria t) const override;

  // The note document of a returned note: the parts of the note's RPS (its
  // "Rps" element) and the returned note's identifier, number and RPS
  // number, as "notasFiscais" / "Nfse", which the layout's reader reads.
  std::string MontarXmlNfse(const std::string& ARps, const std::string& ANota) const;

 protected:
  void Configuracao() override;
  const TConfiguracaoDialetoNFSe* ConfiguracaoDialeto() const override;
  const TDialetoWebNFSe* DialetoWeb() const override;
  // Refuses to build a client without the service namespace.
  std::unique_ptr<TVORuNFSeWebservice> CriarServiceClient(TMetodo AMetodo) override;

  // Each RPS reduced to its "Rps"; the batch document "LoteRps" goes in a
  // CDATA section of the request, with the session's hash.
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

  // Each AMessageTag child of the root's AListTag child (or of the root):
  // "code - description - correction" split into an error; a text without
  // " - " is an error without code.
  void LerMensagensRetorno(dfe::TVORuXmlNode* RootNode, TNFSeWebserviceResponse& Response, const std::string& AListTag,
                           const std::string& AMessageTag) override;

 private:
  // The session around an issue. AbrirSessao keeps the hash of an opened
  // session (true) or leaves the opening's errors in ASessao (false);
  // FecharSessao puts the failures of the closing into the response
  // and forgets the hash.
  bool AbrirSessao(const std::string& ANumeroLote, TNFSeAbreSessaoResponse& ASessao);
  void FecharSessao(TNFSeEmiteResponse& AEmissao);
  // One session exchange: ASessao's message through the client's operation;
  // a failure of the exchange is an "X999" of AFalhas.
  bool TrocarSessao(TNFSeWebserviceResponse& ASessao, TMetodo AMetodo, TNFSeWebserviceResponse& AFalhas);

  // "<el:ANome xmlns:el="...">" + AConteudo + "</el:ANome>".
  std::string Pedido(const std::string& ANome, const std::string& AConteudo);
  std::string IdentificacaoPrestador() const;
  // The reply step every operation shares: messages, Sucesso, then ALer
  // with the reply's "return" element (nullptr when there is none).
  template <class F>
  void LerRetorno(TNFSeWebserviceResponse& Response, F ALer);
  // A returned note into the list's note of that RPS (the first one) as
  // the note document, saved; false when no note has that RPS.
  bool GuardarNota(TNotaFiscal* ANota, const dfe::TVORuXmlNode* ARetornada);

  std::string FPHash;
};

}  // namespace nfse
