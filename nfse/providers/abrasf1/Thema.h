#pragma once
// Thema: ABRASF 1.00 whose service takes the message escaped in the "xml"
// parameter of a lower-case operation ("recepcionarLoteRps",
// "consultarNfse", ...) with the SOAP action "urn:<operation>". A batch of
// up to three notes goes to "recepcionarLoteRpsLimitado". Besides the
// asynchronous batch, the dialect builds the batch message of the
// synchronous, direct and test sends (of these the service takes only the
// synchronous one) and reads their notes; it reads a cancellation from
// "DataHoraCancelamento", names the operation natures with its own texts and
// reads the building work from an element named "ContrucaoCivil".
#include "nfse/bases/GeradorABRASFv1.h"
#include "nfse/bases/LeitorABRASFv1.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv1.h"

namespace nfse {

// Reads the building work from "ContrucaoCivil" (not "ConstrucaoCivil").
class TNFSeR_Thema : public TNFSeR_ABRASFv1 {
 public:
  using TNFSeR_ABRASFv1::TNFSeR_ABRASFv1;

 protected:
  void LerConstrucaoCivil(const dfe::TVORuXmlNode* ANode) override;
};
class TNFSeW_Thema : public TNFSeW_ABRASFv1 {
 public:
  using TNFSeW_ABRASFv1::TNFSeW_ABRASFv1;
};

// The batch operation chosen by the number of notes in the component.
class TVORuNFSeWebserviceThema : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;

  std::string Recepcionar(const std::string& ACabecalho, const std::string& AMSG) override;
  std::string RecepcionarSincrono(const std::string& ACabecalho, const std::string& AMSG) override;
};

class TVORuNFSeProviderThema
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv1, TVORuNFSeWebserviceThema, TNFSeR_Thema,
                                         TNFSeW_Thema> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

  // The service's namespace (the default namespace of every operation).
  static constexpr const char* kNameSpaceServico = "http://server.nfse.thema.inf.br";

  std::string NaturezaOperacaoDescricao(TnfseNaturezaOperacao t) const override;
  // "Confirmacao"/"DataHoraCancelamento" of "NfseCancelamento".
  void LerCancelamento(const dfe::TVORuXmlNode* N, TNFSeWebserviceResponse& Response) override;

 protected:
  const TDialetoABRASFv1& Dialeto() const override;
  // The synchronous, direct and test sends: the batch message of the
  // synchronous element; the asynchronous batch is the base's.
  void PrepararEmitir(TNFSeEmiteResponse& Response) override;
  void AssinarEmitir(TNFSeEmiteResponse& Response) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
};

}  // namespace nfse
