#pragma once
// TNFSeW_ISSDSF: the RPS of a note in the DSF family's layout, the least a
// batch needs: the signature the provider computed, the issuer, the RPS
// number, series, date and situation, the taker (its municipality as TOM
// code), the activity, rate, kind of collection, operation and taxation,
// the federal taxes, the description and one "Item" per service item; the
// fields the family's reader reads back. Campinas and Siat write alike.
#include "nfse/framework/GeradorNFSe.h"

namespace nfse {

class TNFSeW_ISSDSF : public TNFSeWClass {
 public:
  using TNFSeWClass::TNFSeWClass;
  bool GerarXml() override;
};

class TNFSeW_ISSCampinas : public TNFSeW_ISSDSF {
 public:
  using TNFSeW_ISSDSF::TNFSeW_ISSDSF;
};

class TNFSeW_Siat : public TNFSeW_ISSDSF {
 public:
  using TNFSeW_ISSDSF::TNFSeW_ISSDSF;
};

}  // namespace nfse
