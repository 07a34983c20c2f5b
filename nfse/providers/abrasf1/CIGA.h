#pragma once
// CIGA: a municipal service on ABRASF 1.00 behind the ABRASF SOAP binding
// ("nfse:" operation elements, header and message as CDATA, the answer in
// "outputXML"), which answers some failures with an HTML page, also under an
// HTTP error status. Such a page becomes one error row with the page's
// error text, in Portuguese as the service wrote it.
#include <memory>
#include <string>

#include "nfse/bases/GeradorABRASFv1.h"
#include "nfse/bases/LeitorABRASFv1.h"
#include "nfse/bases/ProvedorABRASFv1.h"
#include "nfse/framework/TransportesNFSe.h"

namespace nfse {

// Reads and writes exactly as the ABRASF 1.00 base.
class TNFSeR_CIGA : public TNFSeR_ABRASFv1 {
 public:
  using TNFSeR_ABRASFv1::TNFSeR_ABRASFv1;
};
class TNFSeW_CIGA : public TNFSeW_ABRASFv1 {
 public:
  using TNFSeW_ABRASFv1::TNFSeW_ABRASFv1;
};

class TVORuNFSeWebserviceCIGA : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;

  // An HTML page ("<!DOCTYPE html>") as the ABRASF message list of its error
  // text; any other reply: the SOAP body with the escaped answer turned into
  // elements, entities decoded once.
  static std::string LimparRetornoCIGA(const std::string& ARetorno, const std::string& ACorpo);

 protected:
  std::string TratarXmlRetornado(const std::string& aXML) override;
  // An HTTP error status raises nothing: the body is read as any reply.
  void LevantarExcecaoHttp() override {}
};

class TVORuNFSeProviderCIGA : public TVORuNFSeProviderABRASFv1 {
 public:
  using TVORuNFSeProviderABRASFv1::TVORuNFSeProviderABRASFv1;

  // The ABRASF web-service namespace (envelope and SOAP actions).
  static constexpr const char* kNameSpaceServico = "http://nfse.abrasf.org.br";

 protected:
  void Configuracao() override;
  std::unique_ptr<TNFSeWClass> CriarGeradorXml(TNFSe& ANFSe) override;
  std::unique_ptr<TNFSeRClass> CriarLeitorXml(TNFSe& ANFSe) override;
  std::unique_ptr<TVORuNFSeWebservice> CriarServiceClient(TMetodo AMetodo) override;
  const TDialetoWebNFSe* DialetoWeb() const override;
  void TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;
};

}  // namespace nfse
