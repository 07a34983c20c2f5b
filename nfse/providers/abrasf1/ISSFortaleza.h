#pragma once
// ISSFortaleza: ABRASF 1.00 in the version-3 schema family of Ginfes
// (prefixes "ns3"/"ns4", the fixed version-3 header, a namespace per
// message), every request but the cancellation validated and most signed.
// Each operation wraps the escaped header in "Cabecalho" (not the
// cancellation) and the escaped message in an element named as the
// message, inside "ns1:<operation>V3" in the environment's namespace; the
// answer is cut at the answer element inside one of the same name. The
// cancellation is a request of its own ("Prestador" and "NumeroNfse",
// signed at "Prestador") with a reply of its own ("Sucesso", "DataHora").
#include "nfse/bases/GeradorABRASFv1.h"
#include "nfse/bases/LeitorABRASFv1.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv1.h"

namespace nfse {

class TNFSeR_ISSFortaleza : public TNFSeR_ABRASFv1 {
 public:
  using TNFSeR_ABRASFv1::TNFSeR_ABRASFv1;
};
class TNFSeW_ISSFortaleza : public TNFSeW_ABRASFv1 {
 public:
  using TNFSeW_ABRASFv1::TNFSeW_ABRASFv1;
};
class TVORuNFSeWebserviceISSFortaleza : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};

class TVORuNFSeProviderISSFortaleza
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv1, TVORuNFSeWebserviceISSFortaleza,
                                         TNFSeR_ISSFortaleza, TNFSeW_ISSFortaleza> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  // Ginfes 3's table with Fortaleza's binding, namespaces and the
  // cancellation's root and signed element.
  const TDialetoABRASFv1& Dialeto() const override;
  // "X108" without the NFS-e number; else the request ("Prestador",
  // "NumeroNfse"), its types namespace declared without "_v03.xsd".
  void PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;
  // The messages, then the root's "Sucesso" ("True"/"False") and "DataHora".
  void TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;
};

}  // namespace nfse
