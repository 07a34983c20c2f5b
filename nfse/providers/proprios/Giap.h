#pragma once
// Giap (and Intertec, Intertec.h, which changes nothing but its classes'
// names): plain XML posts, without envelope, to one address per operation
// (issuing, with a simulation address in homologation; the consult of one
// note by its verification code; cancelling); the caller is named by the
// headers "Authorization" (municipal registration "-" authorization key)
// and "postman-token". It offers no consult of notes by period, number or
// taker.
#include <memory>
#include <string>
#include <string_view>

#include "dfe/core/XmlDocument.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/framework/GeradorNFSe.h"
#include "nfse/providers/ferramentas/LeitorProprio.h"
#include "nfse/framework/ProvedorProprio.h"
#include "nfse/framework/TransportesNFSe.h"

namespace nfse {

class TVORuNFSeWebserviceGiap : public TVORuNFSeWebserviceNoSoap {
 public:
  using TVORuNFSeWebserviceNoSoap::TVORuNFSeWebserviceNoSoap;
};

// The note writer of the issue path (the layout's "notaFiscal" is not
// written by this system).
class TNFSeW_Giap : public TNFSeWClass {
 public:
  using TNFSeWClass::TNFSeWClass;
};

// The note ("notaFiscal" in the text) or RPS: the groups "dadosPrestador",
// "dadosServico", "dadosTomador" and "detalheServico" of the root.
class TNFSeR_Giap : public TLeitorProprioNFSe {
 public:
  using TLeitorProprioNFSe::TLeitorProprioNFSe;
  bool LerXmlNfse(const dfe::TVORuXmlNode* ANode) override;
  bool LerXmlRps(const dfe::TVORuXmlNode* ANode) override { return LerXmlNfse(ANode); }

 protected:
  std::string_view MarcaNFSe() const override { return "notaFiscal"; }

 private:
  void LerDetalheServico(const dfe::TVORuXmlNode* ANode);
};

class TVORuNFSeProviderGiap
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderProprio, TVORuNFSeWebserviceGiap, TNFSeR_Giap, TNFSeW_Giap> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

  // The ISS withheld: "1" yes, "0" no.
  std::string SituacaoTributariaToStr(TnfseSituacaoTributaria t) const override;
  TnfseSituacaoTributaria StrToSituacaoTributaria(bool& ok, std::string_view s) const override;
  std::string SituacaoTributariaDescricao(TnfseSituacaoTributaria t) const override;
  // The "messages" of the root's "notaFiscal" (code and text as attributes
  // or as elements) as errors, unless its "statusEmissao" is 200.
  void LerMensagensRetorno(dfe::TVORuXmlNode* RootNode, TNFSeWebserviceResponse& Response, const std::string& AListTag,
                           const std::string& AMessageTag) override;

 protected:
  const TConfiguracaoDialetoNFSe* ConfiguracaoDialeto() const override;
  const TDialetoWebNFSe* DialetoWeb() const override;
  std::string AjustarTagRps(const std::string& AXml) override;
  // "<nfe>" and the notes.
  void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) override;
  // Each returned note's number, code and link into its note.
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  // One note by its verification code ("X117").
  void PrepararConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void TratarRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  // "cancelaNota" with the reason's code and the number ("X109", "X108").
  void PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;

 private:
  // Parses the reply and reads its messages; the root.
  dfe::TVORuXmlNode* LerRaiz(dfe::TVORuXmlDocument& ADoc, TNFSeWebserviceResponse& Response);
};

}  // namespace nfse
