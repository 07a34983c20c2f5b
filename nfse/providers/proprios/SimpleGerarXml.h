#pragma once
// TNFSeW_Simple: the RPS of a note for Simple's batch ("tNota"), the least
// the issue needs: receipt number and date, the taker, the observation and
// one "Itens" per service item.
#include "nfse/framework/GeradorNFSe.h"

namespace nfse {

class TNFSeW_Simple : public TNFSeWClass {
 public:
  using TNFSeWClass::TNFSeWClass;
  bool GerarXml() override;
};

}  // namespace nfse
