#pragma once
// Readings that several dialects of this folder add to their bases: the
// payment condition of a note and the confirmation of a cancellation dated
// by "DataHoraCancelamento".
#include "dfe/core/XmlDocument.h"
#include "dfe/core/XmlTipos.h"

namespace nfse {

class IVORuNFSeProvider;
class TNFSe;
class TNFSeWebserviceResponse;

// The payment condition some ABRASF 1.00 dialects add to the RPS and the
// NFS-e ("CondicaoPagamento" with its "Parcelas"), read into the note's
// CondicaoPagamento. The codes go through the provider's StrToCondicaoPag.
struct TLeituraCondicaoPagamento {
  // The condition and the count of instalments are of the whole payment
  // (else the condition is of each instalment).
  bool CondicaoDoPagamento = false;
  // How the due date of an instalment is written.
  dfe::TVORuTipoCampo DataVencimento = dfe::TVORuTipoCampo::tcDat;
};

// Reads the "CondicaoPagamento" child of ANode; nothing when it has none.
void LerCondicaoPagamento(const dfe::TVORuXmlNode* ANode, TNFSe& ANFSe, IVORuNFSeProvider& AProvider,
                          const TLeituraCondicaoPagamento& AComo);

// The cancellation of a returned note ("NfseCancelamento"): the date of its
// "Confirmacao"/"DataHoraCancelamento" (read as AFormato) into DataCanc,
// SucessoCanc when dated, DescSituacao "Nota Cancelada" then, else empty.
// Nothing changes for a note without "NfseCancelamento".
void LerConfirmacaoCancelamento(const dfe::TVORuXmlNode* ANode, TNFSeWebserviceResponse& AResponse,
                                dfe::TVORuTipoCampo AFormato);

}  // namespace nfse
