#pragma once
// TNFSeW_SmarAPD: the RPS of a note in SmarAPD's own layout, the least the
// batch needs: an element "nfd" with the RPS identification and dates, the
// company's registration, the taker, the observation, the services and the
// federal withholdings, the fields the layout's reader reads back.
#include "nfse/framework/GeradorNFSe.h"

namespace nfse {

class TNFSeW_SmarAPD : public TNFSeWClass {
 public:
  using TNFSeWClass::TNFSeWClass;
  bool GerarXml() override;
};

}  // namespace nfse
