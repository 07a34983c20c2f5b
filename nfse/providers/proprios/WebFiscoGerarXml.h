#pragma once
// TNFSeW_WebFisco: a note's RPS record in the WebFisco layout, the flat
// "EnvioRps" element (RPS number, taker, values and numbered service items)
// that the issue sends with the login put in front; the other members of
// the family write it under their own names. The record holds no
// credential, so the saved RPS file holds none either.
#include "nfse/framework/GeradorNFSe.h"

namespace nfse {

class TNFSeW_WebFisco : public TNFSeWClass {
 public:
  using TNFSeWClass::TNFSeWClass;
  bool GerarXml() override;
};

class TNFSeW_Facundo : public TNFSeW_WebFisco {
 public:
  using TNFSeW_WebFisco::TNFSeW_WebFisco;
};
class TNFSeW_FGMaiss : public TNFSeW_WebFisco {
 public:
  using TNFSeW_WebFisco::TNFSeW_WebFisco;
};
class TNFSeW_PriMax : public TNFSeW_WebFisco {
 public:
  using TNFSeW_WebFisco::TNFSeW_WebFisco;
};
class TNFSeW_Sam : public TNFSeW_WebFisco {
 public:
  using TNFSeW_WebFisco::TNFSeW_WebFisco;
};

}  // namespace nfse
