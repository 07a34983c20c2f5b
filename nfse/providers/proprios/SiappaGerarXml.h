#pragma once
// TNFSeW_Siappa: the RPS of a note for Siappa's issue ("ws_001" fields),
// the least the service needs: the company's identification and token,
// the RPS number and date, the taker, the activity, description and value,
// and the execution option. A line break of the description is written as
// the character reference "&#10;" (the batch takes raw line breaks out).
#include "nfse/framework/GeradorNFSe.h"

namespace nfse {

class TNFSeW_Siappa : public TNFSeWClass {
 public:
  using TNFSeWClass::TNFSeWClass;
  bool GerarXml() override;
};

}  // namespace nfse
