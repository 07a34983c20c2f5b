#pragma once
// TNFSeW_Infisc: the RPS of a note in Infisc's own layout, the least the
// batch needs: an element "NFS-e" holding "infNFSe" with the
// identification, the provider, the taker, one service line per item, the
// totals and the additional information, the fields the layout's reader
// reads back. TNFSeW_Infisc101 writes the same for version 1.01.
#include "nfse/framework/GeradorNFSe.h"

namespace nfse {

class TNFSeW_Infisc : public TNFSeWClass {
 public:
  using TNFSeWClass::TNFSeWClass;
  bool GerarXml() override;
};

class TNFSeW_Infisc101 : public TNFSeW_Infisc {
 public:
  using TNFSeW_Infisc::TNFSeW_Infisc;
};

}  // namespace nfse
