#pragma once
// ISSSalvador: ABRASF 1.00 behind one web-service interface per operation.
// Each call sends the message as a CDATA section inside a "tem:" parameter
// of an operation named with "RPS" in capitals; the SOAP action names the
// interface and the operation. Nothing is cancelled through the service
// (the cancellation ends in "X001" before anything is sent), and the batch
// receipt's date is a plain date ("DD/MM/YYYY").
#include "nfse/bases/GeradorABRASFv1.h"
#include "nfse/bases/LeitorABRASFv1.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv1.h"

namespace nfse {

class TNFSeR_ISSSalvador : public TNFSeR_ABRASFv1 {
 public:
  using TNFSeR_ABRASFv1::TNFSeR_ABRASFv1;
};
class TNFSeW_ISSSalvador : public TNFSeW_ABRASFv1 {
 public:
  using TNFSeW_ABRASFv1::TNFSeW_ABRASFv1;
};
class TVORuNFSeWebserviceISSSalvador : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};

class TVORuNFSeProviderISSSalvador
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv1, TVORuNFSeWebserviceISSSalvador,
                                         TNFSeR_ISSSalvador, TNFSeW_ISSSalvador> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoABRASFv1& Dialeto() const override;
  // "X001" and nothing sent.
  void PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;
};

}  // namespace nfse
