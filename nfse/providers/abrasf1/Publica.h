#pragma once
// Publica: ABRASF 1.00 with a service of its own shape: every operation
// sends the message as a CDATA section in an "XML" parameter, without
// header, client certificate or SOAP action. The NFS-e consult is a consult
// by number range ("ConsultarNfseFaixaEnvio", numbers of 15 digits; a
// consult by period asks for the range 0 to 0); the direct issue
// ("GerarNfseEnvio", one RPS) is offered and reads its notes; the consult by
// RPS reads its note from "CompNfse" or "ComplNfse"; notes carry their
// payment instalments.
#include "nfse/bases/GeradorABRASFv1.h"
#include "nfse/bases/LeitorABRASFv1.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/abrasf1/EmissaoUnitaria.h"

namespace nfse {

// Also reads the payment instalments of the NFS-e and of the RPS.
class TNFSeR_Publica : public TNFSeR_ABRASFv1 {
 public:
  using TNFSeR_ABRASFv1::TNFSeR_ABRASFv1;

 protected:
  void LerInfNfse(const dfe::TVORuXmlNode* ANode) override;
  bool LerXmlRps(const dfe::TVORuXmlNode* ANode) override;
};
class TNFSeW_Publica : public TNFSeW_ABRASFv1 {
 public:
  using TNFSeW_ABRASFv1::TNFSeW_ABRASFv1;
};
class TVORuNFSeWebservicePublica : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};

class TVORuNFSeProviderPublica
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderEmissaoUnitariaABRASFv1, TVORuNFSeWebservicePublica,
                                         TNFSeR_Publica, TNFSeW_Publica> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

  // The messages' namespace and the service's ("ns2" on the envelope).
  static constexpr const char* kNameSpacePublica = "http://www.publica.inf.br";
  static constexpr const char* kNameSpaceServico = "http://service.nfse.integracao.ws.publica/";

  std::string NaturezaOperacaoDescricao(TnfseNaturezaOperacao t) const override;

 protected:
  const TDialetoABRASFv1& Dialeto() const override;
  void TratarRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void PrepararConsultaNFSe(TNFSeConsultaNFSeResponse& Response) override;
  // The NFS-e number with 15 digits, then the base's step.
  void PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;
};

}  // namespace nfse
