#pragma once
// eISS: a REST interface with JSON bodies. A token request authenticated by
// the issuer's access key, then the import of a batch of notes (a JSON
// object "Notas" in Base64) with that token as a Bearer credential: the
// token of the component's token response, read at each request. The
// service offers no consult of notes; the JSON note format (that of
// DadosNfseJson.h) is read from files.
#include <memory>
#include <string>

#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/proprios/DadosNfseJson.h"

namespace nfse {

class TVORuNFSeWebserviceeISS : public TVORuNFSeWebserviceRest {
 public:
  using TVORuNFSeWebserviceRest::TVORuNFSeWebserviceRest;
};

// The note writer of the issue path (the layout's JSON note is not written
// by this system).
class TNFSeW_eISS : public TNFSeWClass {
 public:
  using TNFSeWClass::TNFSeWClass;
};

class TNFSeR_eISS : public TNFSeR_DadosNfseJson {
 public:
  using TNFSeR_DadosNfseJson::TNFSeR_DadosNfseJson;
};

class TVORuNFSeProvidereISS
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderProprio, TVORuNFSeWebserviceeISS, TNFSeR_eISS, TNFSeW_eISS> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TConfiguracaoDialetoNFSe* ConfiguracaoDialeto() const override;
  const TDialetoWebNFSe* DialetoWeb() const override;
  // Each note's JSON followed by ",".
  std::string AjustarTagRps(const std::string& AXml) override;
  // {"Notas": [the notes]} without line breaks, in Base64.
  void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) override;
  // A JSON reply's "message" is the service's error.
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  // {"AccessKey", "Documento", "CodigoCidade"}.
  void PrepararGerarToken(TNFSeGerarTokenResponse& Response) override;
  // A reply that is no JSON object is the token itself.
  void TratarRetornoGerarToken(TNFSeGerarTokenResponse& Response) override;
};

}  // namespace nfse
