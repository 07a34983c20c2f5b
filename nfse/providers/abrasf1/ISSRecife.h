#pragma once
// ISSRecife: ABRASF 1.00 messages escaped in "inputXML" of
// "<operation>Request" in the municipality's service namespace (which the
// SOAP actions begin with), the answer escaped in "outputXML"; nothing
// signed. Besides the batch services it issues RPS one at a time
// ("GerarNfse"), the message's unprefixed elements moved into the
// municipality's data namespace; the returned notes come in "ListaNfse".
// "&#xD;&#xA;" stands for a line break in the notes' texts.
#include "nfse/bases/GeradorABRASFv1.h"
#include "nfse/bases/LeitorABRASFv1.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/abrasf1/EmissaoUnitaria.h"

namespace nfse {

class TNFSeR_ISSRecife : public TNFSeR_ABRASFv1 {
 public:
  using TNFSeR_ABRASFv1::TNFSeR_ABRASFv1;
};
class TNFSeW_ISSRecife : public TNFSeW_ABRASFv1 {
 public:
  using TNFSeW_ABRASFv1::TNFSeW_ABRASFv1;
};
class TVORuNFSeWebserviceISSRecife : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};

class TVORuNFSeProviderISSRecife
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderEmissaoUnitariaABRASFv1, TVORuNFSeWebserviceISSRecife,
                                         TNFSeR_ISSRecife, TNFSeW_ISSRecife> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

  // The service's namespace and the municipality's data namespace.
  static constexpr const char* kNameSpaceServico = "http://nfse.recife.pe.gov.br/";
  static constexpr const char* kNameSpaceDados = "http://nfse.recife.pe.gov.br/WSNacional/XSD/1/nfse_recife_v01.xsd";

 protected:
  const TDialetoABRASFv1& Dialeto() const override;
};

}  // namespace nfse
