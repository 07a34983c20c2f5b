#pragma once
// SoftPlan: a REST interface. The client first asks an OAuth access token
// with the password grant (the issuer's user and password, its access key
// and secret phrase as the client's identifier and secret, these two also
// as HTTP Basic) and sends every other request with that token as a Bearer
// credential: the token of the component's token response, read at each
// request. Documents travel as XML ("application/xml"); the consult by NFS-e
// number answers with a JSON object naming the note, whose XML a second GET
// (the note by its id) fetches. Issue, cancel and substitution answer with
// the note's XML; failures come as a JSON object ("error",
// "error_description") or an XML document with a "message" element. The
// program's consults of notes issued and taken are not offered.
#include <memory>
#include <string>

#include "dfe/core/XmlDocument.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/framework/GeradorNFSe.h"
#include "nfse/providers/ferramentas/LeitorProprio.h"
#include "nfse/framework/ProvedorProprio.h"
#include "nfse/framework/TransportesNFSe.h"

namespace nfse {

class TVORuNFSeWebserviceSoftPlan : public TVORuNFSeWebserviceRest {
 public:
  using TVORuNFSeWebserviceRest::TVORuNFSeWebserviceRest;

 protected:
  // The token request: "Authorization: Basic" with the access key and the
  // secret phrase; every other request: the table's Bearer headers.
  void DefinirCabecalhosHttp(THttpHeader& AHeaders) override;
};

// The RPS of the issue and the substitution: the document
// "xmlProcessamentoNfpse" with the flat elements the RPS reading reads back
// (issue date, CNAE, amounts, RPS number, the taker with address and
// contact, the service items, the additional data with the line-break
// string in place of line breaks). The substitution renames the root.
class TNFSeW_SoftPlan : public TNFSeWClass {
 public:
  using TNFSeWClass::TNFSeWClass;
  bool GerarXml() override;
};

// The note ("xmlNfpse") or RPS document of the layout: flat elements below
// the root.
class TNFSeR_SoftPlan : public TLeitorProprioNFSe {
 public:
  using TLeitorProprioNFSe::TLeitorProprioNFSe;
  bool LerXmlNfse(const dfe::TVORuXmlNode* ANode) override;
  bool LerXmlRps(const dfe::TVORuXmlNode* ANode) override;

 protected:
  std::string_view MarcaNFSe() const override { return "xmlNfpse"; }

 private:
  void LerItensServico(const dfe::TVORuXmlNode* ANode);
};

class TVORuNFSeProviderSoftPlan
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderProprio, TVORuNFSeWebserviceSoftPlan, TNFSeR_SoftPlan, TNFSeW_SoftPlan> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  void Configuracao() override;
  const TConfiguracaoDialetoNFSe* ConfiguracaoDialeto() const override;
  const TDialetoWebNFSe* DialetoWeb() const override;

  // One RPS ("X002", "X003"), declared UTF-8, without line breaks, signed,
  // saved and sent with its declaration.
  void PrepararEmitir(TNFSeEmiteResponse& Response) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  // "xmlCancelamentoNfpse" ("X110", "X125", "X108", "X117"); nothing inside
  // a substitution, whose own message replaces the note.
  void PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;
  // Signed by the cancellation flag, except inside a substitution (which
  // builds no cancellation message).
  void AssinarCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;
  // The substitute RPS, always signed ("X002", "X003").
  void PrepararSubstituiNFSe(TNFSeSubstituiNFSeResponse& Response) override;
  void TratarRetornoSubstituiNFSe(TNFSeSubstituiNFSeResponse& Response) override;
  // The password grant; the credentials go in the query.
  void PrepararGerarToken(TNFSeGerarTokenResponse& Response) override;
  void TratarRetornoGerarToken(TNFSeGerarTokenResponse& Response) override;
  // The note's XML by its id (the NSU) and the company's registration.
  void PrepararConsultarDFe(TNFSeConsultarDFeResponse& Response) override;
  void TratarRetornoConsultarDFe(TNFSeConsultarDFeResponse& Response) override;
  // The note by its number ("X108"); the reply names it, and its XML is
  // fetched by id with the component's ConsultarDFe.
  void PrepararConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& Response) override;
  void TratarRetornoConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& Response) override;
  // The root's "message" child as an error without code.
  void LerMensagensRetorno(dfe::TVORuXmlNode* RootNode, TNFSeWebserviceResponse& Response,
                           const std::string& AListTag, const std::string& AMessageTag) override;

 private:
  // A note's RPS generated, declared UTF-8, stripped of line breaks, signed
  // with AElemento when AAssinar ("X801" on failure) and saved.
  bool RpsDaNota(TNotaFiscal& ANota, bool AAssinar, const TDocElement& AElemento, TNFSeWebserviceResponse& Response);
  // The reply of issue, cancel and substitution: the note's XML (its
  // "message", its fields into the response, the note stored) or a JSON
  // error object. ACodigoVerificacao: the response's own field;
  // AElementoNumero: the note number's element.
  void LerRetornoNota(TNFSeWebserviceResponse& Response, std::string& ACodigoVerificacao,
                      const std::string& AElementoNumero);
};

}  // namespace nfse
