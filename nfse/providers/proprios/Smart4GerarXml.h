#pragma once
// TNFSeW_Smart4: the RPS of a note for Smart4's batch, a "NOTA" holding the
// least the issue needs: batch and RPS numbers, the issue date
// ("dd/mm/yyyy", from which the batch takes its competence) and time, the
// activity, the taker and one "SERVICO" per service item.
#include "nfse/framework/GeradorNFSe.h"

namespace nfse {

class TNFSeW_Smart4 : public TNFSeWClass {
 public:
  using TNFSeWClass::TNFSeWClass;
  bool GerarXml() override;
};

}  // namespace nfse
