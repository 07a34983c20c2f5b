#pragma once
// TNFSeW_EL: the RPS of a note in EL's own layout: "Rps" with its
// identifier, the place, the ISS withheld and the issue date, the RPS
// identification, the provider's and the taker's data, the services, the
// values, the observation and the status: the parts the provider copies
// into a note document and the layout's reader reads back.
#include "nfse/framework/GeradorNFSe.h"

namespace nfse {

class TNFSeW_EL : public TNFSeWClass {
 public:
  using TNFSeWClass::TNFSeWClass;
  bool GerarXml() override;
};

}  // namespace nfse
