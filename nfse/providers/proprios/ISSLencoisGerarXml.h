#pragma once
// TNFSeW_ISSLencois: the RPS of a note for Lençóis Paulista's issue, the
// least the service needs: the company's registration, the RPS ("PASNF":
// number and date), the taker, the place, description and values.
#include "nfse/framework/GeradorNFSe.h"

namespace nfse {

class TNFSeW_ISSLencois : public TNFSeWClass {
 public:
  using TNFSeWClass::TNFSeWClass;
  bool GerarXml() override;
};

}  // namespace nfse
