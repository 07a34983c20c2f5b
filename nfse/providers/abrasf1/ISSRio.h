#pragma once
// ISSRio: ABRASF 1.00 messages escaped in "inputXML" of
// "<operation>Request" in the provider's namespace (which the SOAP actions
// begin with), the answer escaped in "outputXML"; the cancellation signed,
// CR LF for a line break. Besides the batch services it issues RPS one at a
// time ("GerarNfse"): after the validation the message's default namespace
// becomes the municipality's schema namespace and every "InfRps" declares
// the ABRASF 1.00 one; the reply holds one "CompNfse".
#include "nfse/bases/GeradorABRASFv1.h"
#include "nfse/bases/LeitorABRASFv1.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/abrasf1/EmissaoUnitaria.h"

namespace nfse {

class TNFSeR_ISSRio : public TNFSeR_ABRASFv1 {
 public:
  using TNFSeR_ABRASFv1::TNFSeR_ABRASFv1;
};
class TNFSeW_ISSRio : public TNFSeW_ABRASFv1 {
 public:
  using TNFSeW_ABRASFv1::TNFSeW_ABRASFv1;
};
class TVORuNFSeWebserviceISSRio : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};

class TVORuNFSeProviderISSRio
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderEmissaoUnitariaABRASFv1, TVORuNFSeWebserviceISSRio,
                                         TNFSeR_ISSRio, TNFSeW_ISSRio> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

  // The provider's namespace and the municipality's schema namespace.
  static constexpr const char* kNameSpaceServico = "http://notacarioca.rio.gov.br/";
  static constexpr const char* kNameSpaceSchema = "http://notacarioca.rio.gov.br/WSNacional/XSD/1/nfse_pcrj_v01.xsd";

 protected:
  const TDialetoABRASFv1& Dialeto() const override;
  // The direct issue's namespaces rewritten after the validation.
  void ValidarSchema(TNFSeWebserviceResponse& Response, TMetodo AMetodo) override;
  // The root's "CompNfse" ("X203" without it), given to its RPS (a new
  // note when it names none).
  void LerNotasEmitidas(const dfe::TVORuXmlNode& ARaiz, TNFSeEmiteResponse& Response) override;
};

}  // namespace nfse
