#pragma once
// FISSLex: ABRASF 1.00 behind a web service of its own contract. Each
// operation is an element "fiss:WS_<name>.Execute" in the namespace named
// "FISS-LEX" with one parameter element and a fixed SOAP action; the batch
// and the cancellation go as escaped text, the four consults as plain XML
// stripped of their ABRASF root element (taken off after the validation).
// The replies of the consults are read from under the service's response
// element by this dialect's own steps; the batch is signed, the identifier
// attribute is "id".
#include "nfse/bases/GeradorABRASFv1.h"
#include "nfse/bases/LeitorABRASFv1.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv1.h"

namespace nfse {

class TNFSeR_FISSLex : public TNFSeR_ABRASFv1 {
 public:
  using TNFSeR_ABRASFv1::TNFSeR_ABRASFv1;
};
class TNFSeW_FISSLex : public TNFSeW_ABRASFv1 {
 public:
  using TNFSeW_ABRASFv1::TNFSeW_ABRASFv1;
};
class TVORuNFSeWebserviceFISSLex : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};

class TVORuNFSeProviderFISSLex
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv1, TVORuNFSeWebserviceFISSLex, TNFSeR_FISSLex,
                                         TNFSeW_FISSLex> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoABRASFv1& Dialeto() const override;
  // After the validation, a consult keeps only what lies between the start
  // tag its ABRASF root is written with and the end tag (empty when either
  // is missing).
  void ValidarSchema(TNFSeWebserviceResponse& Response, TMetodo AMetodo) override;
  // The replies of the consults are the whole "Execute" response; the
  // answer lies in its child "Consultar...resposta".
  void TratarRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void TratarRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void TratarRetornoConsultaNFSe(TNFSeConsultaNFSeResponse& Response) override;
};

}  // namespace nfse
