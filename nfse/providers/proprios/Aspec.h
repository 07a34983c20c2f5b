#pragma once
// Aspec: JSON over REST. The service issues one note per request (the JSON
// of the RPS writer, posted as it is) and answers with a JSON object (or, on
// some errors, one object in square brackets); every consult and the
// cancellation are refused by the own-layout base. The JSON note reader
// reads a note ("DadosNfse") or an RPS ("DadosNota") of the layout.
#include <memory>
#include <string>

#include "nfse/framework/GeradorNFSe.h"
#include "nfse/framework/JsonNFSe.h"
#include "nfse/framework/LeitorNFSe.h"
#include "nfse/framework/NFSePartes.h"
#include "nfse/framework/ProvedorProprio.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/proprios/DadosNfseJson.h"

namespace nfse {

class TVORuNFSeWebserviceAspec : public TVORuNFSeWebserviceRest {
 public:
  using TVORuNFSeWebserviceRest::TVORuNFSeWebserviceRest;
};

// The RPS writer of the issue path (the layout's RPS JSON is not written by
// this system).
class TNFSeW_Aspec : public TNFSeWClass {
 public:
  using TNFSeWClass::TNFSeWClass;
};

// The note and RPS JSON of the layout, read as the JSON family reads them.
class TNFSeR_Aspec : public TNFSeR_DadosNfseJson {
 public:
  using TNFSeR_DadosNfseJson::TNFSeR_DadosNfseJson;

 protected:
  // The provider's line-break text as CR LF, letter case ignored.
  std::string ComQuebras(const std::string& ATexto) const override;
  // An entry of "Servicos" that is no object is passed over.
  bool ItemDeEntradaSemObjeto() const override { return false; }
};

class TVORuNFSeProviderAspec
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderProprio, TVORuNFSeWebserviceAspec, TNFSeR_Aspec,
                                         TNFSeW_Aspec> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  void Configuracao() override;
  const TConfiguracaoDialetoNFSe* ConfiguracaoDialeto() const override;
  const TDialetoWebNFSe* DialetoWeb() const override;
  std::string AjustarTagRps(const std::string& AXml) override;

  // The RPS JSON as the writer made it.
  void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) override;
  // A bracketed error ("msg"), the service's error object ("Message"), or
  // the note's number and verification code; a note issued in the test
  // environment is no note, nor is a reply that is no JSON.
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
};

}  // namespace nfse
