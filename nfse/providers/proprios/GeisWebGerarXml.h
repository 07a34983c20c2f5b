#pragma once
// TNFSeW_GeisWeb: a note's RPS in the GeisWeb layout ("Rps" in the layout
// namespace), the groups the provider's reader reads back; the issue signs
// each one.
#include "nfse/framework/GeradorNFSe.h"

namespace nfse {

class TNFSeW_GeisWeb : public TNFSeWClass {
 public:
  using TNFSeWClass::TNFSeWClass;
  bool GerarXml() override;
};

}  // namespace nfse
