#pragma once
// TNFSeW_AssessorPublico: the RPS of a note in AssessorPublico's layout, the
// least the batch needs: an element "NOTA" with the batch and sequence, the
// issue date and time, the place, the rates and values, the taker, the
// observation and the services, the fields the layout's reader reads back.
#include "nfse/framework/GeradorNFSe.h"

namespace nfse {

class TNFSeW_AssessorPublico : public TNFSeWClass {
 public:
  using TNFSeWClass::TNFSeWClass;
  bool GerarXml() override;
};

}  // namespace nfse
