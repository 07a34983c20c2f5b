#pragma once
// TNFSeW_ABRASFv1: the RPS of a note in the ABRASF 1.00 layout, as the batch
// issue of the ABRASF 1 providers sends it. The program only consults NFS-e,
// so the writer covers the elements the layout requires for an RPS (its
// identification, dates and codes, service values and item, provider and
// taker) and leaves the optional groups out. Every value is XML-escaped.
#include "nfse/framework/GeradorNFSe.h"

namespace nfse {

class TNFSeW_ABRASFv1 : public TNFSeWClass {
 public:
  using TNFSeWClass::TNFSeWClass;
  bool GerarXml() override;
};

}  // namespace nfse
