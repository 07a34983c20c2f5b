#pragma once
// Sintese (layout 2.04): the ABRASF 2 header and message escaped in
// elements named after the messages ("nfse:ConsultarNfseServicoTomadoEnvio"),
// the SOAP action the municipality's of the environment (or the provider's
// default base) followed by the action name; the reply re-encoded as UTF-8
// before the body is taken and its escaped answer decoded.
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"

namespace nfse {

class TNFSeR_Sintese204 : public TNFSeR_DialetoABRASFv2 {
 public:
  using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2;
};
class TNFSeW_Sintese204 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
};
class TVORuNFSeWebserviceSintese204 : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
  // The municipality's SOAP action of the environment ending in "/", or the
  // provider's default base when it has none.
  std::string SoapAction() const;

 protected:
  std::vector<std::pair<std::string, std::string>> MarcasDoCliente() const override;
  // The raw reply as UTF-8 without declaration, then the body and the
  // table's steps.
  std::string TratarXmlRetornado(const std::string& aXML) override;
};

class TVORuNFSeProviderSintese204
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv2, TVORuNFSeWebserviceSintese204, TNFSeR_Sintese204, TNFSeW_Sintese204> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
};

}  // namespace nfse
