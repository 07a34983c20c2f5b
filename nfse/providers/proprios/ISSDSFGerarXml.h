#pragma once
// TNFSeW_ISSDSF: the RPS of a note in the DSF family's layout (the RPS type
// of its published Tipos.xsd), every element the layout requires in its
// order: the signature the provider computed, the issuer, the RPS number,
// series, date and situation, the series of the service, the taker (its
// municipality as TOM code, address, phone with its area code), the
// activity, rate, kind of collection, place, operation and taxation, the
// federal taxes and their rates, the description, both phones and one
// "Item" per service item; the optional ones (substituted RPS, foreign
// document, address complement, reason of a cancellation, intermediary)
// only when the note has them. These are the fields the family's reader
// reads back. Campinas and Siat write alike.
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
