#pragma once
// The flat records of upper-case elements that Smart4 and ISSMap share: the
// note ("NOTA": number, batch, situation, RPS, service, values, issuer and
// taker) and the RPS, one element a field; AssessorPublico reads the same
// note, and ISSMap and AssessorPublico the same items. Their readers read
// the rest (dates, cancellation) each its own way.
#include <string>

#include "dfe/core/XmlDocument.h"
#include "nfse/framework/NFSe.h"
#include "nfse/providers/TabelaLeitura.h"

namespace nfse {

const leitura::TTabelaLeitura<TNFSe>& CamposNotaPlana();
const leitura::TTabelaLeitura<TNFSe>& CamposRpsPlano();
// The RPS's fields but its activity ("ATIVIDADE"), which AssessorPublico
// reads as the service's CNAE code and the others as its list item.
const leitura::TTabelaLeitura<TNFSe>& CamposRpsPlanoComuns();

// The items of the element's "SERVICOS" list, one "SERVICO" each, those of a
// note (ANota: code, value and a taxable item) or of an RPS (unit value),
// their descriptions with the line breaks that AQuebraDeLinha stands for
// and their totals; the list is left as it is when the element has none.
void LerServicosPlanos(const dfe::TVORuXmlNode* ANo, bool ANota, const std::string& AQuebraDeLinha,
                       TItemServicoCollection& AItens);

}  // namespace nfse
