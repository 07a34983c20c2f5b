#pragma once
// GeisWeb: one SOAP 1.1 service per city and environment. Each operation
// takes a small message of its own, escaped into the string parameter of an
// RPC-style element; the answer is an escaped document with "Msg" elements
// for errors and "Nfse" or "Rps" elements for notes. The city is the path
// "AliasCidade" of its "Params" names on the vendor's service (production;
// homologation always uses the model city). The service issues a batch of
// signed RPS at once, consults a batch, notes by number, range or period,
// gives a note's PDF link and cancels; the program's consults of notes are
// refused before anything is sent.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "nfse/framework/ProvedorProprio.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/proprios/GeisWebGerarXml.h"
#include "nfse/providers/proprios/GeisWebLerXml.h"

namespace nfse {

class TVORuNFSeWebserviceGeisWeb : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;

  // The city's path on the service ("Params" "AliasCidade").
  std::string AliasCidade() const;
  // "urn:https://<host>/<environment path>/webservice/GeisWebServiceImpl.php#".
  std::string SoapAction() const;
  // The declaration of the prefix "geis" (the same address without "#").
  std::string NameSpace() const;

 protected:
  std::vector<std::pair<std::string, std::string>> MarcasDoCliente() const override;
  // "AliasCidade" in production while the table leaves it empty: the
  // namespace, the SOAP action and the city's path are made of it.
  std::vector<std::string> ParametrosAusentes() const override;

 private:
  // "producao/<alias>" in production, else "homologacao/modelo".
  std::string CaminhoAmbiente() const;
};

class TVORuNFSeProviderGeisWeb
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderProprio, TVORuNFSeWebserviceGeisWeb, TNFSeR_GeisWeb,
                                         TNFSeW_GeisWeb> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

  std::string RegimeEspecialTributacaoToStr(TnfseRegimeEspecialTributacao t) const override;
  TnfseRegimeEspecialTributacao StrToRegimeEspecialTributacao(bool& ok, std::string_view s) const override;
  std::string RegimeEspecialTributacaoDescricao(TnfseRegimeEspecialTributacao t) const override;

 protected:
  const TConfiguracaoDialetoNFSe* ConfiguracaoDialeto() const override;
  const TDialetoWebNFSe* DialetoWeb() const override;

  // "Rps" in the layout namespace around the content of the RPS's "Rps".
  std::string AjustarTagRps(const std::string& AXml) override;
  void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  void PrepararConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void TratarRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void PrepararConsultaLinkNFSe(TNFSeConsultaLinkNFSeResponse& Response) override;
  void TratarRetornoConsultaLinkNFSe(TNFSeConsultaLinkNFSeResponse& Response) override;
  void PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void PrepararConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& Response) override;
  void TratarRetornoConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& Response) override;

  // Every child of that name: "Erro" as the code, "Status" as the text.
  void LerMensagensRetorno(dfe::TVORuXmlNode* RootNode, TNFSeWebserviceResponse& Response, const std::string& AListTag,
                           const std::string& AMessageTag) override;

 private:
  // "<ARaiz>": the issuer's "CnpjCpf" (digits), then "<AGrupo>" holding
  // "CnpjCpfPrestador" (the same) and the content.
  std::string Mensagem(const std::string& ARaiz, const std::string& AGrupo, const std::string& AConteudo);
  // The common reply: the root read and its "Msg"; ALer then reads the rest.
  template <class F>
  void LerRetorno(TNFSeWebserviceResponse& Response, F ALer);
  // Each child of that name loaded into the note of its RPS number (or a
  // new one) and saved.
  void CarregarNotas(TNFSeWebserviceResponse& Response, const dfe::TVORuXmlNode* ARaiz, const std::string& ANome,
                     bool AComIdentificacaoRps);
};

}  // namespace nfse
