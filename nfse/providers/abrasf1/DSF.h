#pragma once
// DSF (layouts 1.00, 2.00 and 2.03).
//
// 1.00: the ABRASF 1 messages written in the ABRASF 2 namespace; each goes
// with a fixed header of the service as two CDATA sections ("arg0", "arg1")
// inside "nfse:<operation>V3", the namespace in the message rewritten into
// the single-slash form the service expects; the answer comes back escaped
// in "return". The batch and the cancellation are signed.
//
// 2.00 and 2.03: each ABRASF 2 message as plain XML directly inside
// "nfse:<operation>", no header, an empty SOAP action. On 2.00 the default
// ABRASF 2 namespace declaration leaves the message after it is signed;
// 2.03 writes every message without a namespace and signs the consults, the
// cancellation and the RPS of a direct issue or substitution.
#include "nfse/bases/GeradorABRASFv1.h"
#include "nfse/bases/GeradorABRASFv2.h"
#include "nfse/bases/LeitorABRASFv1.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv1.h"
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"

namespace nfse {

// The notes are read as ABRASF notes; the clients speak the web tables.
class TNFSeR_DSF : public TNFSeR_ABRASFv1 {
 public:
  using TNFSeR_ABRASFv1::TNFSeR_ABRASFv1;
};
class TNFSeW_DSF : public TNFSeW_ABRASFv1 {
 public:
  using TNFSeW_ABRASFv1::TNFSeW_ABRASFv1;
};
class TVORuNFSeWebserviceDSF : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};
class TNFSeR_DSF200 : public TNFSeR_DialetoABRASFv2 {
 public:
  using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2;
};
class TNFSeW_DSF200 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
};
class TVORuNFSeWebserviceDSF200 : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};

class TVORuNFSeProviderDSF : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv1, TVORuNFSeWebserviceDSF,
                                                                 TNFSeR_DSF, TNFSeW_DSF> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoABRASFv1& Dialeto() const override;
};

class TVORuNFSeProviderDSF200
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv2, TVORuNFSeWebserviceDSF200, TNFSeR_DSF200,
                                         TNFSeW_DSF200> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
};

class TVORuNFSeProviderDSF203 : public TVORuNFSeProviderDSF200 {
 public:
  using TVORuNFSeProviderDSF200::TVORuNFSeProviderDSF200;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
};

}  // namespace nfse
