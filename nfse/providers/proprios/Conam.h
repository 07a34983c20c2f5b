#pragma once
// Conam: own XML messages without namespace inside SOAP 1.1 operations
// ("NFeaction/AWS_NFE.<operation>") of a service that authenticates every
// request by the user code and the taxpayer code of the configuration
// ("Login"); no client certificate, nothing signed or validated. The
// service issues asynchronous batches (the RPS records summed up in a
// trailer), answers the protocol situation and the notes of a protocol,
// gives a note's print link and cancels; it has no consult of notes, which
// is refused before anything is sent. The login codes never reach a saved
// request file.
#include <string>
#include <string_view>

#include "nfse/framework/ProvedorProprio.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/proprios/ConamGerarXml.h"
#include "nfse/providers/proprios/ConamLerXml.h"

namespace nfse {

class TVORuNFSeWebserviceConam : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};

class TVORuNFSeProviderConam
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderProprio, TVORuNFSeWebserviceConam, TNFSeR_Conam,
                                         TNFSeW_Conam> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TConfiguracaoDialetoNFSe* ConfiguracaoDialeto() const override;
  const TDialetoWebNFSe* DialetoWeb() const override;

  void PrepararEmitir(TNFSeEmiteResponse& Response) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  void PrepararConsultaSituacao(TNFSeConsultaSituacaoResponse& Response) override;
  void TratarRetornoConsultaSituacao(TNFSeConsultaSituacaoResponse& Response) override;
  void PrepararConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void TratarRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void PrepararConsultaLinkNFSe(TNFSeConsultaLinkNFSeResponse& Response) override;
  void TratarRetornoConsultaLinkNFSe(TNFSeConsultaLinkNFSeResponse& Response) override;
  void PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;

  std::string SituacaoLoteRpsToStr(TSituacaoLoteRps t) const override;
  TSituacaoLoteRps StrToSituacaoLoteRps(bool& ok, std::string_view s) const override;
  std::string SituacaoLoteRpsToDescr(TSituacaoLoteRps t) const override;

  // Every item of the list (or of the node itself) by its "Id": "OK" and
  // "EXITO" nothing, "Arquivo Aceito" an alert, any other an error, with
  // "Description" as the text.
  void LerMensagensRetorno(dfe::TVORuXmlNode* RootNode, TNFSeWebserviceResponse& Response, const std::string& AListTag,
                           const std::string& AMessageTag) override;

 private:
  // "X119" without the user code, else "X120" without the taxpayer code;
  // false when one is missing.
  bool LoginInformado(TNFSeWebserviceResponse& Response);
  // "Login" with the two codes (and the version, for the print link).
  std::string Login(bool AComVersao = false);
  // The common reply: the root read, its "Messages"; ALer then reads the
  // rest of it.
  template <class F>
  void LerRetorno(TNFSeWebserviceResponse& Response, F ALer);
};

}  // namespace nfse
