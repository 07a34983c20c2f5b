#pragma once
// Bauhaus: the JSON dialect of DadosNfseJson.h with substitution; its
// errors come as a "Message" object (code inside "Code", texts and details).
#include <memory>
#include <string>

#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/proprios/DadosNfseJson.h"

namespace nfse {

class TVORuNFSeWebserviceBauhaus : public TVORuNFSeWebserviceRest {
 public:
  using TVORuNFSeWebserviceRest::TVORuNFSeWebserviceRest;
};

// The RPS writer of the issue path (the layout's "DadosNota" is not written
// by this system).
class TNFSeW_Bauhaus : public TNFSeWClass {
 public:
  using TNFSeWClass::TNFSeWClass;
};

class TNFSeR_Bauhaus : public TNFSeR_DadosNfseJson {
 public:
  using TNFSeR_DadosNfseJson::TNFSeR_DadosNfseJson;
};

class TVORuNFSeProviderBauhaus
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDadosNfseJson, TVORuNFSeWebserviceBauhaus, TNFSeR_Bauhaus, TNFSeW_Bauhaus> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  void Configuracao() override;
  const TDialetoWebNFSe* DialetoWeb() const override;
  // The cancellation's "DadosNota" with the substitute's number ("X108",
  // "X135", "X110").
  void PrepararSubstituiNFSe(TNFSeSubstituiNFSeResponse& Response) override;
  void TratarRetornoSubstituiNFSe(TNFSeSubstituiNFSeResponse& Response) override;
  // The "Message" object: the code at characters 6 to 8 of "Code", the
  // message and its developer text, the details (the "DetailError" texts
  // last first).
  void LerErroJson(const json::TJson& ARaiz, TNFSeWebserviceResponse& Response) override;
};

}  // namespace nfse
