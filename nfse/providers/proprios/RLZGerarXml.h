#pragma once
// TNFSeW_RLZ: the RPS of a note in RLZ's own layout, the least the issue
// needs: an element "nota" with the company's access key, the taker, the
// date and one "servico" per item.
#include "nfse/framework/GeradorNFSe.h"

namespace nfse {

class TNFSeW_RLZ : public TNFSeWClass {
 public:
  using TNFSeWClass::TNFSeWClass;
  bool GerarXml() override;
};

}  // namespace nfse
