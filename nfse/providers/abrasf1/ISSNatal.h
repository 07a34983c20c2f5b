#pragma once
// ISSNatal: ABRASF 1.00 messages of version "1" (the header says versao 1
// and versaoDados 1), each RPS, the batch and the cancellation signed, sent
// through the ABRASF 2 style binding: "wsn:<operation>Request" with the
// escaped header in "nfseCabecMsg" and the escaped message in
// "nfseDadosMsg", an empty SOAP action, the answer escaped in "outputXML".
// The "wsn" namespace is fixed by the provider per environment.
#include "nfse/bases/GeradorABRASFv1.h"
#include "nfse/bases/LeitorABRASFv1.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv1.h"

namespace nfse {

class TNFSeR_ISSNatal : public TNFSeR_ABRASFv1 {
 public:
  using TNFSeR_ABRASFv1::TNFSeR_ABRASFv1;
};
class TNFSeW_ISSNatal : public TNFSeW_ABRASFv1 {
 public:
  using TNFSeW_ABRASFv1::TNFSeW_ABRASFv1;
};
class TVORuNFSeWebserviceISSNatal : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};

class TVORuNFSeProviderISSNatal
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv1, TVORuNFSeWebserviceISSNatal, TNFSeR_ISSNatal,
                                         TNFSeW_ISSNatal> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoABRASFv1& Dialeto() const override;
};

}  // namespace nfse
