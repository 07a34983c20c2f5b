#pragma once
// TNFSeW_Conam: a note's RPS record in the Conam layout, the "Reg20Item"
// that the issue of a batch carries (with its federal taxes in "Reg30"),
// the names the provider's reader reads back.
#include "nfse/framework/GeradorNFSe.h"

namespace nfse {

class TNFSeW_Conam : public TNFSeWClass {
 public:
  using TNFSeWClass::TNFSeWClass;
  bool GerarXml() override;
};

}  // namespace nfse
