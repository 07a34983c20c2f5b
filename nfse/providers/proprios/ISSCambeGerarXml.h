#pragma once
// TNFSeW_ISSCambe: the RPS of a note for Cambé's unitary issue, the least
// the request needs: the RPS number and date, the taker's document and
// name, the service code, description and value.
#include "nfse/framework/GeradorNFSe.h"

namespace nfse {

class TNFSeW_ISSCambe : public TNFSeWClass {
 public:
  using TNFSeWClass::TNFSeWClass;
  bool GerarXml() override;
};

}  // namespace nfse
