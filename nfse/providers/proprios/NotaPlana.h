#pragma once
// The flat records of upper-case elements that Smart4 and ISSMap share: the
// note ("NOTA": number, batch, situation, RPS, service, values, issuer and
// taker) and the RPS, one element a field. Their readers read the rest
// (dates, cancellation, items) each its own way.
#include "nfse/framework/NFSe.h"
#include "nfse/providers/TabelaLeitura.h"

namespace nfse {

const leitura::TTabelaLeitura<TNFSe>& CamposNotaPlana();
const leitura::TTabelaLeitura<TNFSe>& CamposRpsPlano();

}  // namespace nfse
