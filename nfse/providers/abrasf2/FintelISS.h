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
#include "nfse/providers/DialetoABRASFv2.h"

namespace nfse {

class TVORuNFSeProviderfintelISS200 : public TVORuNFSeProviderDialetoABRASFv2 {
 public:
  using TVORuNFSeProviderDialetoABRASFv2::TVORuNFSeProviderDialetoABRASFv2;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
  // The base schema folder followed by the municipality's IBGE code.
  std::string GetSchemaPath() override;
};

class TVORuNFSeProviderfintelISS202 : public TVORuNFSeProviderfintelISS200 {
 public:
  using TVORuNFSeProviderfintelISS200::TVORuNFSeProviderfintelISS200;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
  void Configuracao() override;
};

class TVORuNFSeProviderfintelISS204 : public TVORuNFSeProviderfintelISS200 {
 public:
  using TVORuNFSeProviderfintelISS200::TVORuNFSeProviderfintelISS200;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
};

}  // namespace nfse
