#pragma once
// BHISS: a municipal service on ABRASF 1.00 behind its own SOAP binding
// (header and message as CDATA inside "ws:" operation elements, the answer
// escaped as text in "outputXML"). It consults notes only by number or
// range ("ConsultarNfseFaixaEnvio"), issues up to three RPS at once
// ("GerarNfseEnvio") and signs the RPS, batches and cancellations.
#include <memory>
#include <string>

#include "nfse/bases/GeradorABRASFv1.h"
#include "nfse/bases/LeitorABRASFv1.h"
#include "nfse/bases/ProvedorABRASFv1.h"

namespace nfse {

// Reads and writes exactly as the ABRASF 1.00 base.
class TNFSeR_BHISS : public TNFSeR_ABRASFv1 {
 public:
  using TNFSeR_ABRASFv1::TNFSeR_ABRASFv1;
};
class TNFSeW_BHISS : public TNFSeW_ABRASFv1 {
 public:
  using TNFSeW_ABRASFv1::TNFSeW_ABRASFv1;
};

class TVORuNFSeProviderBHISS : public TVORuNFSeProviderABRASFv1 {
 public:
  using TVORuNFSeProviderABRASFv1::TVORuNFSeProviderABRASFv1;

 protected:
  void Configuracao() override;
  std::unique_ptr<TNFSeWClass> CriarGeradorXml(TNFSe& ANFSe) override;
  std::unique_ptr<TNFSeRClass> CriarLeitorXml(TNFSe& ANFSe) override;
  const TDialetoWebNFSe* DialetoWeb() const override;
  void PrepararEmitir(TNFSeEmiteResponse& Response) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  void PrepararConsultaNFSe(TNFSeConsultaNFSeResponse& Response) override;
};

// The BHISS clean-up of a reply (after the SOAP body is taken out): line
// breaks removed, the escaped answer turned into elements with its entities
// decoded once, the XML declaration dropped.
std::string LimparRetornoBHISS(std::string_view ARetorno);

}  // namespace nfse
