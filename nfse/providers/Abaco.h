#pragma once
// Abaco (layout 2.04): one operation "e:A24_<operation>.Execute" per
// service, the ABRASF header and message as escaped text in
// "e:Nfsecabecmsg" / "e:Nfsedadosmsg", the answer escaped in "Outputxml".
// The provider's namespace is the municipality table's "NameSpace"; every
// SOAP action is that URI run into "action/AA24_<OPERATION>.Execute". No
// synchronous or unitary issue.
#include "nfse/providers/DialetoABRASFv2.h"

namespace nfse {

class TVORuNFSeProviderAbaco204 : public TVORuNFSeProviderDialetoABRASFv2 {
 public:
  using TVORuNFSeProviderDialetoABRASFv2::TVORuNFSeProviderDialetoABRASFv2;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
  void Configuracao() override;
};

}  // namespace nfse
