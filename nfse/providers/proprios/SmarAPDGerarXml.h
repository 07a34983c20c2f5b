#pragma once
// TNFSeW_SmarAPD: the RPS of a note in SmarAPD's own layout: an element
// "nfd" with every element of the published WSEntradaNfd.xsd in its order
// (the document's number, series, nature and date, the city, the company's
// registration, the taker, the invoices, the services, the carrier, the
// federal withholdings, the building deductions and the RPS identification),
// empty where the note has no value; the fields the layout's reader reads
// back.
#include "nfse/framework/GeradorNFSe.h"

namespace nfse {

class TNFSeW_SmarAPD : public TNFSeWClass {
 public:
  using TNFSeWClass::TNFSeWClass;
  bool GerarXml() override;
};

}  // namespace nfse
