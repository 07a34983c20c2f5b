#pragma once
// TNFSeW_Governa: the RPS of a note in Governa's layout, the least the batch
// needs: "tcRps" / "tcInfRps" with the RPS number and verification code, the
// taker, the activity, rate and values, the issue date, the observation and
// one "tcItemRps" per service item, the fields the layout's reader reads
// back.
#include "nfse/framework/GeradorNFSe.h"

namespace nfse {

class TNFSeW_Governa : public TNFSeWClass {
 public:
  using TNFSeWClass::TNFSeWClass;
  bool GerarXml() override;
};

}  // namespace nfse
