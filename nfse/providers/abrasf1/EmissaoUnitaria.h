#pragma once
// The ABRASF 1 dialects whose services also issue RPS one at a time
// ("GerarNfseEnvio", send mode meUnitario), which the ABRASF 1 base does
// not offer: ISSRecife, ISSRio and Publica. The other send modes keep the
// base's batch issue.
#include "nfse/providers/ferramentas/DialetoABRASFv1.h"

namespace nfse {

class TVORuNFSeProviderEmissaoUnitariaABRASFv1 : public TVORuNFSeProviderDialetoABRASFv1 {
 public:
  using TVORuNFSeProviderDialetoABRASFv1::TVORuNFSeProviderDialetoABRASFv1;

 protected:
  // meUnitario: "X002" without notes, "X003" above NumMaxRpsGerar; else
  // each note's RPS (signed when ConfigAssinar.RpsGerarNFSe) inside
  // "GerarNfseEnvio" in the namespace of ConfigMsgDados.GerarNFSe.
  void PrepararEmitir(TNFSeEmiteResponse& Response) override;
  // meUnitario: the reply with its notes (LerRetornoEmissaoComNotas, the
  // notes as the dialect reads them: LerNotasEmitidas).
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
};

}  // namespace nfse
