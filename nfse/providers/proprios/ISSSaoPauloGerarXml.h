#pragma once
// TNFSeW_ISSSaoPaulo: the RPS of a note in São Paulo's layout, the least the
// issue paths need: an element "RPS" (no namespace, as the batch carries it)
// with the note's signature ("Assinatura", computed before), the RPS key,
// kind, date, status and taxation, the values, the service code and rate,
// the taker, the intermediary, the description and the optional fields the
// municipality's reader of the same layout reads back. Optional elements go
// only when the note fills them; texts are escaped.
#include <string>

#include "nfse/framework/GeradorNFSe.h"

namespace nfse {

// The CPF or CNPJ element of São Paulo's groups by the document's digits:
// "CNPJ" with 14, "CPF" with any other count.
std::string TagCpfCnpjSaoPaulo(const std::string& ADocumento);

class TNFSeW_ISSSaoPaulo : public TNFSeWClass {
 public:
  using TNFSeWClass::TNFSeWClass;
  bool GerarXml() override;
};

}  // namespace nfse
