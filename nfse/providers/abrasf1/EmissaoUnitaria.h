#pragma once
// The ABRASF 1 dialects whose services also issue RPS one at a time
// ("GerarNfseEnvio", send mode meUnitario), which the ABRASF 1 base does
// not offer: ISSRecife and ISSRio. The other send modes keep the base's
// batch issue.
#include <string>

#include "dfe/core/XmlDocument.h"
#include "nfse/providers/DialetoABRASFv1.h"

namespace nfse {

class TVORuNFSeProviderEmissaoUnitariaABRASFv1 : public TVORuNFSeProviderDialetoABRASFv1 {
 public:
  using TVORuNFSeProviderDialetoABRASFv1::TVORuNFSeProviderDialetoABRASFv1;

 protected:
  // meUnitario: "X002" without notes, "X003" above NumMaxRpsGerar; else
  // each note's RPS (signed when ConfigAssinar.RpsGerarNFSe) inside
  // "GerarNfseEnvio" in the namespace of ConfigMsgDados.GerarNFSe.
  void PrepararEmitir(TNFSeEmiteResponse& Response) override;
  // meUnitario: the messages of "ListaMensagemRetorno" and of
  // "ListaMensagemRetornoLote", "DataRecebimento", "Protocolo", then the
  // notes (LerNotasEmitidas); an empty reply or any failure is "X999".
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;

  // The returned notes of a unitary issue's reply.
  virtual void LerNotasEmitidas(const dfe::TVORuXmlNode& ARaiz, TNFSeEmiteResponse& Response) = 0;
  // The returned CompNfse loaded into the note of its RPS number
  // (Nfse/InfNfse/IdentificacaoRps/Numero), or into a new one, and saved;
  // false, and nothing loaded, when that number is missing.
  bool GuardarPorRps(const dfe::TVORuXmlNode* AComp);
};

}  // namespace nfse
