#pragma once
// SigISSWeb: a small REST interface. A login returns a bearer token (the
// token of the component's token response, sent whole as "Authorization"
// by every later request); issuing posts one note as XML; cancelling sends
// its data in the address's path. It offers no consult of notes. Its notes
// are flat XML elements with lower-case names ("numero_nf"), read by
// TNFSeR_SigISSWeb (SigISSWebLerXml.h).
#include <memory>
#include <string>
#include <string_view>

#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/proprios/SigISSWebLerXml.h"
#include "nfse/framework/GeradorNFSe.h"
#include "nfse/framework/ProvedorProprio.h"
#include "nfse/framework/TransportesNFSe.h"

namespace nfse {

class TVORuNFSeWebserviceSigISSWeb : public TVORuNFSeWebserviceRest {
 public:
  using TVORuNFSeWebserviceRest::TVORuNFSeWebserviceRest;
};

// The note writer of the issue path (the layout's "notafiscal" is not
// written by this system).
class TNFSeW_SigISSWeb : public TNFSeWClass {
 public:
  using TNFSeWClass::TNFSeWClass;
};

class TVORuNFSeProviderSigISSWeb
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderProprio, TVORuNFSeWebserviceSigISSWeb, TNFSeR_SigISSWeb, TNFSeW_SigISSWeb> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

  // The tax situation: "1" to "9".
  std::string TributacaoToStr(TTributacao t) const override;
  TTributacao StrToTributacao(bool& ok, std::string_view s) const override;
  std::string TributacaoDescricao(TTributacao t) const override;

  // Every AMessageTag child of the node's AListTag child (or of the node):
  // an error with its "codigo" and "descricao", unless the description is
  // the service's success text.
  void LerMensagensRetorno(dfe::TVORuXmlNode* RootNode, TNFSeWebserviceResponse& Response, const std::string& AListTag,
                           const std::string& AMessageTag) override;

 protected:
  void Configuracao() override;
  const TConfiguracaoDialetoNFSe* ConfiguracaoDialeto() const override;
  const TDialetoWebNFSe* DialetoWeb() const override;
  // The content of the RPS's "notafiscal" element.
  std::string AjustarTagRps(const std::string& AXml) override;
  // One note ("X002", "X003"), declared ISO-8859-1.
  void PrepararEmitir(TNFSeEmiteResponse& Response) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  // Number, series and reason in the path ("X108", "X112", "X110").
  void PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;
  // {"login": the user's digits, "senha"} ("X119", "X120").
  void PrepararGerarToken(TNFSeGerarTokenResponse& Response) override;
  // A "descricao" holding "Bearer" is the token; else the service's errors.
  void TratarRetornoGerarToken(TNFSeGerarTokenResponse& Response) override;

 private:
  // Parses the reply and reads its "erros" list; the root.
  dfe::TVORuXmlNode* LerRaiz(dfe::TVORuXmlDocument& ADoc, TNFSeWebserviceResponse& Response);
};

}  // namespace nfse
