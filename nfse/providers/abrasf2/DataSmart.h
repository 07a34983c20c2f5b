#pragma once
// DataSmart (layout 2.02): SOAP operations in an encoded style, the
// operation element ("dat:<operation>") pointing by "#1" to the element
// that holds the escaped header and message and the caller's user,
// password and municipality database ("Prefeitura"). It authenticates by
// user and password (no client certificate), issues single RPS only and
// reports the errors of any operation in a "gerarNfseResponse" element.
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"

namespace nfse {

class TNFSeR_DataSmart202 : public TNFSeR_DialetoABRASFv2 {
 public:
  using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2;
};
class TNFSeW_DataSmart202 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
};
// "{DadosUsuario}": the caller's data after the message.
class TVORuNFSeWebserviceDataSmart202 : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;

  // "Username", "Password" (the issuer's web-service user and password) and
  // "Prefeitura": the municipality's "AliasCidade" in production, the
  // service's demonstration database in homologation.
  std::string DadosUsuario() const;

 protected:
  std::vector<std::pair<std::string, std::string>> MarcasDoCliente() const override;
};

class TVORuNFSeProviderDataSmart202
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv2, TVORuNFSeWebserviceDataSmart202,
                                         TNFSeR_DataSmart202, TNFSeW_DataSmart202> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
  // Each reply step reads only the messages of "gerarNfseResponse" when the
  // reply has one; otherwise the notes ("CompNfse" under the root).
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  void TratarRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void TratarRetornoConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& Response) override;

 private:
  // The reply frame of the four steps: false when it held the service's
  // error element (its messages read).
  bool SemRespostaDeErro(dfe::TVORuXmlNode* ARaiz, TNFSeWebserviceResponse& Response);
  // Loads a returned note into the note of its RPS (or a new one).
  void GuardarNota(dfe::TVORuXmlNode* AComp, dfe::TVORuXmlNode* AInfNfse);
};

}  // namespace nfse
