#pragma once
// TNFSeW_Equiplano: a note's RPS in the Equiplano layout, the "rps" element
// whose content the batch of an issue carries: identification, taker,
// services (one per service item, or the note's service as one) and
// withholdings, the names the provider's reader reads back.
#include "nfse/framework/GeradorNFSe.h"

namespace nfse {

class TNFSeW_Equiplano : public TNFSeWClass {
 public:
  using TNFSeWClass::TNFSeWClass;
  bool GerarXml() override;
};

}  // namespace nfse
