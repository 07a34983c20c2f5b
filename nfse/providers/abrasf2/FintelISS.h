#pragma once
// fintelISS (layouts 2.00, 2.02 and 2.04). Schemas are looked for in a
// folder per municipality.
//
// 2.00 and 2.02: the ABRASF 2 messages inside the provider's own "web:"
// operations, the header in "web:cabecalho" and the message in "web:xml",
// both as escaped text; the answer comes back escaped in "<operation>Result".
// 2.00 announces version 2.02 and signs each RPS; 2.02 writes its messages in
// the municipality's own XML namespace (the table's production value, in
// both environments).
//
// 2.04: the ABRASF 2 messages in the ABRASF 2 namespace on the ABRASF
// service's "nfse:" operations (header and message escaped in
// "nfseCabecMsg" / "nfseDadosMsg", the answer in "outputXML"), the batch
// naming its issuer in "Prestador".
#include "nfse/bases/GeradorABRASFv2.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"

namespace nfse {

// The notes are read as ABRASF 2 notes; the clients speak the web tables
// (2.02 keeps the 2.00 client, whose class the 2.04 client derives from).
class TNFSeR_fintelISS200 : public TNFSeR_DialetoABRASFv2 {
 public:
  using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2;
};
class TNFSeR_fintelISS202 : public TNFSeR_DialetoABRASFv2 {
 public:
  using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2;
};
class TNFSeR_fintelISS204 : public TNFSeR_DialetoABRASFv2 {
 public:
  using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2;
};
class TNFSeW_fintelISS200 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
};
class TNFSeW_fintelISS202 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
};
class TNFSeW_fintelISS204 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
};
class TVORuNFSeWebservicefintelISS200 : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};
class TVORuNFSeWebservicefintelISS202 : public TVORuNFSeWebservicefintelISS200 {
 public:
  using TVORuNFSeWebservicefintelISS200::TVORuNFSeWebservicefintelISS200;
};
class TVORuNFSeWebservicefintelISS204 : public TVORuNFSeWebservicefintelISS202 {
 public:
  using TVORuNFSeWebservicefintelISS202::TVORuNFSeWebservicefintelISS202;
};

class TVORuNFSeProviderfintelISS200
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv2, TVORuNFSeWebservicefintelISS200, TNFSeR_fintelISS200,
                                         TNFSeW_fintelISS200> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
  // The base schema folder followed by the municipality's IBGE code.
  std::string GetSchemaPath() override;
};

class TVORuNFSeProviderfintelISS202
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderfintelISS200, TVORuNFSeWebservicefintelISS200, TNFSeR_fintelISS202,
                                         TNFSeW_fintelISS202> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
  void Configuracao() override;
};

class TVORuNFSeProviderfintelISS204
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderfintelISS200, TVORuNFSeWebservicefintelISS204, TNFSeR_fintelISS204,
                                         TNFSeW_fintelISS204> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
};

}  // namespace nfse
