#pragma once
// Abaco: one SOAP operation "e:<wrapper>.Execute" per service, the ABRASF
// header and message as escaped text in "e:Nfsecabecmsg" / "e:Nfsedadosmsg",
// the answer escaped in "Outputxml". The provider's namespace is the
// municipality table's "NameSpace"; every SOAP action is that URI run into
// "action/A<WRAPPER>.Execute".
//
// 1.00 and 1.01 speak ABRASF 1 with messages in the provider's namespace
// (1.01: without a namespace, its header keeping it), data version "V2010",
// schema "nfse_v2010.xsd", a signed batch identified as "L<number>".
// 2.04 speaks ABRASF 2 through "A24_" wrappers; no synchronous or unitary
// issue.
#include "nfse/providers/DialetoABRASFv1.h"
#include "nfse/providers/DialetoABRASFv2.h"

namespace nfse {

class TVORuNFSeProviderAbaco : public TVORuNFSeProviderDialetoABRASFv1 {
 public:
  using TVORuNFSeProviderDialetoABRASFv1::TVORuNFSeProviderDialetoABRASFv1;

 protected:
  const TDialetoABRASFv1& Dialeto() const override;
  // " id=\"L<number>\"" (empty without an identifier name).
  std::string GerarIdLote(const std::string& ANumeroLote) override;
};

class TVORuNFSeProviderAbaco101 : public TVORuNFSeProviderAbaco {
 public:
  using TVORuNFSeProviderAbaco::TVORuNFSeProviderAbaco;

 protected:
  const TDialetoABRASFv1& Dialeto() const override;
};

class TVORuNFSeProviderAbaco204 : public TVORuNFSeProviderDialetoABRASFv2 {
 public:
  using TVORuNFSeProviderDialetoABRASFv2::TVORuNFSeProviderDialetoABRASFv2;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
};

}  // namespace nfse
