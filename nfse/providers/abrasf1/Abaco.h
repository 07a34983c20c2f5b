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
#include "nfse/bases/GeradorABRASFv1.h"
#include "nfse/bases/GeradorABRASFv2.h"
#include "nfse/bases/LeitorABRASFv1.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv1.h"
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"

namespace nfse {

// The notes are read as ABRASF notes; the clients speak the web tables
// (1.01 keeps the 1.00 classes).
class TNFSeR_Abaco : public TNFSeR_ABRASFv1 {
 public:
  using TNFSeR_ABRASFv1::TNFSeR_ABRASFv1;
};
class TNFSeW_Abaco : public TNFSeW_ABRASFv1 {
 public:
  using TNFSeW_ABRASFv1::TNFSeW_ABRASFv1;
};
class TVORuNFSeWebserviceAbaco : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};
class TNFSeR_Abaco204 : public TNFSeR_DialetoABRASFv2 {
 public:
  using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2;
};
class TNFSeW_Abaco204 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
};
class TVORuNFSeWebserviceAbaco204 : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};

class TVORuNFSeProviderAbaco
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv1, TVORuNFSeWebserviceAbaco, TNFSeR_Abaco,
                                         TNFSeW_Abaco> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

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

class TVORuNFSeProviderAbaco204
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv2, TVORuNFSeWebserviceAbaco204,
                                         TNFSeR_Abaco204, TNFSeW_Abaco204> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
};

}  // namespace nfse
