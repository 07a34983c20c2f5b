#pragma once
// NFEletronica: the ABRASF 1.00 batch and the base's checks, but a service
// of its own: SOAP operations in the prefix "ws" taking simple parameters
// (the batch as XML in "ws:doc", an RPS or NFS-e number, a cancellation
// reason) followed by the issuer's access and authorisation keys as
// "ws:token_nick" / "ws:token_pass", and answering with one result element
// holding a number, a plain text or, for the NFS-e consult, the notes in a
// layout of their own ("XML"/"NFSE", read by TNFSeR_NFEletronica). A plain
// text where the step expects a number, "EMITIDA" or a link is the
// service's error message. No client certificate; no batch situation or
// batch consult; a link consult.
#include <string>
#include <vector>

#include "nfse/bases/GeradorABRASFv1.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv1.h"
#include "nfse/providers/abrasf1/NFEletronicaLerXml.h"

namespace nfse {

class TNFSeW_NFEletronica : public TNFSeW_ABRASFv1 {
 public:
  using TNFSeW_ABRASFv1::TNFSeW_ABRASFv1;
};
// Its operations give no response path (the reply's body is the result), so
// the client itself looks for a SOAP fault in it.
class TVORuNFSeWebserviceNFEletronica : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;

 protected:
  std::string ExtrairRetorno(const std::string& ARetorno, const std::vector<std::string>& AResponseTag) override;
};

class TVORuNFSeProviderNFEletronica
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv1, TVORuNFSeWebserviceNFEletronica,
                                         TNFSeR_NFEletronica, TNFSeW_NFEletronica> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

  // The provider's web host: its service, its data namespace and the links
  // to its notes.
  static constexpr const char* kHostNFEletronica = "www.nfeletronica.com.br";

 protected:
  const TDialetoABRASFv1& Dialeto() const override;
  // The batch number itself as the batch's identifier.
  std::string GerarIdLote(const std::string& ANumeroLote) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  void GerarMsgDadosConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void GerarMsgDadosConsultaNFSe(TNFSeConsultaNFSeResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoConsultaNFSe(TNFSeConsultaNFSeResponse& Response) override;
  void PrepararConsultaLinkNFSe(TNFSeConsultaLinkNFSeResponse& Response) override;
  void GerarMsgDadosConsultaLinkNFSe(TNFSeConsultaLinkNFSeResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoConsultaLinkNFSe(TNFSeConsultaLinkNFSeResponse& Response) override;
  void GerarMsgDadosCancelaNFSe(TNFSeCancelaNFSeResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;

 private:
  // The text of the root's result element AResultado. A plain text (no
  // tag) the step does not take (AAceito false) is the service's message:
  // one error row with it (none when empty); otherwise the reply's own
  // messages are read.
  std::string LerResultado(const dfe::TVORuXmlNode& ARaiz, const std::string& AResultado,
                           TNFSeWebserviceResponse& Response, bool (*AAceito)(const std::string&));
};

}  // namespace nfse
