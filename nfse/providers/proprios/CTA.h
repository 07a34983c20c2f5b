#pragma once
// CTA (class CTA200): XML messages of its own layout posted as the one file
// part of a multipart form, each authenticated by a security key computed
// from the issuer's CNPJ, its access key and the moment of sending. It
// issues by batch and cancels; it offers no consult of notes.
#include <memory>
#include <string>
#include <string_view>

#include "dfe/core/XmlDocument.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/framework/GeradorNFSe.h"
#include "nfse/framework/LeitorNFSe.h"
#include "nfse/framework/ProvedorProprio.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/LeitorProprio.h"

namespace nfse {

// The reply clean-up (a step of the web table): a reply without any closing
// tag ("</") is plain text, the message of a "mensagem" item; then the text
// as UTF-8, entities decoded once, without declaration, blanks between tags
// and line breaks.
std::string LimparRetornoCTA(std::string_view ARetorno);

// The security key of a request: of the issuer's CNPJ, access key and the
// message's "DataEmissao" joined (in Windows-1252), the Base64 of the
// lower-case hexadecimal SHA-256 (issue, 88 characters) or of the raw SHA-1
// (cancel, 28 characters).
std::string ChaveSegurancaEmissaoCTA(const std::string& ACNPJ, const std::string& AChaveAcesso,
                                     const std::string& ADataEmissao);
std::string ChaveSegurancaCancelamentoCTA(const std::string& ACNPJ, const std::string& AChaveAcesso,
                                          const std::string& ADataEmissao);

class TVORuNFSeWebserviceCTA200 : public TVORuNFSeWebserviceMulti2 {
 public:
  using TVORuNFSeWebserviceMulti2::TVORuNFSeWebserviceMulti2;
};

// The RPS writer of the issue path (the layout's "Rps" is not written by
// this system).
class TNFSeW_CTA200 : public TNFSeWClass {
 public:
  using TNFSeWClass::TNFSeWClass;
};

// Reads the link of a note ("NOTA" in the text) and nothing of an RPS.
class TNFSeR_CTA200 : public TLeitorProprioNFSe {
 public:
  using TLeitorProprioNFSe::TLeitorProprioNFSe;
  bool LerXmlNfse(const dfe::TVORuXmlNode* ARaiz) override;

 protected:
  std::string_view MarcaNFSe() const override { return "NOTA"; }
};

class TVORuNFSeProviderCTA200
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderProprio, TVORuNFSeWebserviceCTA200, TNFSeR_CTA200, TNFSeW_CTA200> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

  std::string TipoTributacaoRPSToStr(TTipoTributacaoRPS t) const override;
  TTipoTributacaoRPS StrToTipoTributacaoRPS(bool& ok, std::string_view s) const override;
  // One error without code per item (AMessageTag, else "ListadeErros") with
  // a text, of the node's AListTag child (else its "Rps" child, else the
  // node).
  void LerMensagensRetorno(dfe::TVORuXmlNode* RootNode, TNFSeWebserviceResponse& Response, const std::string& AListTag,
                           const std::string& AMessageTag) override;

 protected:
  void Configuracao() override;
  const TConfiguracaoDialetoNFSe* ConfiguracaoDialeto() const override;
  const TDialetoWebNFSe* DialetoWeb() const override;
  // "<Rps>" and the content of the RPS's first "Rps" element.
  std::string AjustarTagRps(const std::string& AXml) override;
  // ' Id="<batch>"' when the identifier is set.
  std::string GerarIdLote(const std::string& ANumeroLote) override;
  // "RpsNfse": the key, the environment, the company (and the first note's
  // regime data) and the RPS list.
  void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  // "CancelaNfse" ("X108", "X110").
  void PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;

 private:
  // "<ChaveSeguranca>...<Producao>...<Prestador><DataEmissao>...<Cnpj>...",
  // the key by AChave, the company group left open.
  std::string Autenticacao(std::string (*AChave)(const std::string&, const std::string&, const std::string&));
  // The fields of a cancelled note (ANo: its "nf" group, or the root) into
  // the response and a summary row.
  void LerNotaCancelada(const dfe::TVORuXmlNode* ANo, TNFSeWebserviceResponse& Response);
};

}  // namespace nfse
