#pragma once
// TNFSeW_ABRASFv2: the least writer the ABRASF 2 issue paths need: the RPS
// of a note in the ABRASF 2 layout (Rps / InfDeclaracaoPrestacaoServico
// with the RPS identification, competence, service and values, provider and
// taker). The program only consults, so nothing richer is written.
#include "nfse/framework/GeradorNFSe.h"

namespace nfse {

class TNFSeW_ABRASFv2 : public TNFSeWClass {
 public:
  using TNFSeWClass::TNFSeWClass;
  bool GerarXml() override;
};

}  // namespace nfse
