#pragma once
// SilTecnologia (layouts 1.00 and 2.03): each ABRASF message in a CDATA
// section of the unprefixed parameter "xml" of a lower-case operation in the
// service's namespace (the municipality table's "NameSpace"), an empty SOAP
// action and header; the answer comes back in "return". Signatures name the
// identifying attribute "ID". 1.00 presents no client certificate and signs
// the batch; 2.03 signs the consults, the batch, the cancellation and the RPS
// of a direct issue or substitution.
#include "nfse/bases/GeradorABRASFv1.h"
#include "nfse/bases/GeradorABRASFv2.h"
#include "nfse/bases/LeitorABRASFv1.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv1.h"
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"

namespace nfse {

// The notes are read as ABRASF notes; the clients speak the web tables.
class TNFSeR_SilTecnologia : public TNFSeR_ABRASFv1 {
 public:
  using TNFSeR_ABRASFv1::TNFSeR_ABRASFv1;
};
class TNFSeW_SilTecnologia : public TNFSeW_ABRASFv1 {
 public:
  using TNFSeW_ABRASFv1::TNFSeW_ABRASFv1;
};
class TVORuNFSeWebserviceSilTecnologia : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};
class TNFSeR_SilTecnologia203 : public TNFSeR_DialetoABRASFv2 {
 public:
  using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2;
};
class TNFSeW_SilTecnologia203 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
};
class TVORuNFSeWebserviceSilTecnologia203 : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};

class TVORuNFSeProviderSilTecnologia
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv1, TVORuNFSeWebserviceSilTecnologia, TNFSeR_SilTecnologia,
                                         TNFSeW_SilTecnologia> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoABRASFv1& Dialeto() const override;
};

class TVORuNFSeProviderSilTecnologia203
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv2, TVORuNFSeWebserviceSilTecnologia203,
                                         TNFSeR_SilTecnologia203, TNFSeW_SilTecnologia203> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
  // The base's reading; a reply that gave it nothing (no message, protocol
  // or note) but a text in "return" is refused with that text, an error
  // without code, instead of ending as a success.
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
};

}  // namespace nfse
