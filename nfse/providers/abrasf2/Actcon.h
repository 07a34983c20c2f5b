#pragma once
// Actcon (layouts 2.01 and 2.02): the ABRASF 2 binding whose request
// element "nfse:<operation>Request" declares the municipality's service
// namespace itself, the SOAP action the municipality's action prefix
// followed by the operation, and the messages in the municipality's XML
// namespace; all three taken from the municipality table for the
// environment in use. Each municipality and environment has its own schema
// folder.
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"

namespace nfse {

class TNFSeR_Actcon201 : public TNFSeR_DialetoABRASFv2 {
 public:
  using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2;
};
class TNFSeR_Actcon202 : public TNFSeR_DialetoABRASFv2 {
 public:
  using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2;
};
class TNFSeW_Actcon201 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
};
class TNFSeW_Actcon202 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
};
class TVORuNFSeWebserviceActcon200 : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};

class TVORuNFSeProviderActcon201
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv2, TVORuNFSeWebserviceActcon200,
                                         TNFSeR_Actcon201, TNFSeW_Actcon201> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

  // The schema folder: the municipality's IBGE code, then "Producao" or
  // "Homologacao".
  std::string GetSchemaPath() override;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
};

class TVORuNFSeProviderActcon202
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderActcon201, TVORuNFSeWebserviceActcon200, TNFSeR_Actcon202,
                                         TNFSeW_Actcon202> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
};

}  // namespace nfse
