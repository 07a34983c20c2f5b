#pragma once
// ISSSJP: ABRASF 1.00 in the municipality's version "3" schemas: every
// message in a namespace of its own, the typed elements under the prefix
// "tipos", a fixed header of version "3", and the consults signed with an
// identifier on their root (the batch number on the batch consult, the
// company's CNPJ on the NFS-e consult). The service takes the header and the
// message as "arg0" and "arg1" of operations whose SOAP actions end in "V3";
// the batch and the NFS-e consult carry them as CDATA, the others escaped.
#include "nfse/bases/GeradorABRASFv1.h"
#include "nfse/bases/LeitorABRASFv1.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv1.h"

namespace nfse {

class TNFSeR_ISSSJP : public TNFSeR_ABRASFv1 {
 public:
  using TNFSeR_ABRASFv1::TNFSeR_ABRASFv1;
};
class TNFSeW_ISSSJP : public TNFSeW_ABRASFv1 {
 public:
  using TNFSeW_ABRASFv1::TNFSeW_ABRASFv1;
};
class TVORuNFSeWebserviceISSSJP : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};

class TVORuNFSeProviderISSSJP
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv1, TVORuNFSeWebserviceISSSJP, TNFSeR_ISSSJP,
                                         TNFSeW_ISSSJP> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

  // The municipality's service namespace (the "nfse" prefix of the envelope
  // and the host of the messages' namespaces).
  static constexpr const char* kNameSpaceServico = "http://nfe.sjp.pr.gov.br";

 protected:
  const TDialetoABRASFv1& Dialeto() const override;
  // The base's messages with an identifier on the root: the batch number,
  // and the company's CNPJ digits.
  void GerarMsgDadosConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response, TNFSeParamsResponse& Params) override;
  void GerarMsgDadosConsultaNFSe(TNFSeConsultaNFSeResponse& Response, TNFSeParamsResponse& Params) override;
};

}  // namespace nfse
