#pragma once
// TNFSeW_PadraoNacional: the writer of a DPS (the service declaration the
// national environment turns into an NFS-e) from the note model. It writes
// the groups the national layout requires (identification, provider with
// its tax regime, taker when known, place and code of the service, the
// service value and the municipal and approximate taxes), and the optional
// groups a note of the model fills in the usual cases (deductions,
// retentions), no more.
#include "nfse/framework/GeradorNFSe.h"

namespace nfse {

class TNFSeW_PadraoNacional : public TNFSeWClass {
 public:
  using TNFSeWClass::TNFSeWClass;
  // The DPS as text into Conteudo.
  bool GerarXml() override;
};

}  // namespace nfse
