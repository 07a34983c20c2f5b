#pragma once
// TNFSeR_Centi202: reads a Centi NFS-e ("CompNfse" / "Nfse" / "InfNfse") or
// RPS ("InfDeclaracaoPrestacaoServico") into a note. The layout follows the
// ABRASF 2 names with shapes of its own: "IdentificacaoRps", "Status",
// "IssRetido" and "Observacao" directly in "InfNfse"; the note's values
// first from "ValoresNfse", the declaration's "Valores" filling only what
// is still zero; the provider's tax id under "IdentificacaoPrestador" or
// directly under "Prestador"; the taker as "TomadorServico" or "Tomador".
// Codes are converted through the provider (Centi's yes/no and tax
// situation). An absent group changes nothing. It reads no substitution and
// no cancellation of the note itself, and normalises no rate.
#include <string>

#include "dfe/core/XmlDocument.h"
#include "nfse/bases/LeitorABRASFv2.h"

namespace nfse {

// Its own reading on the ABRASF 2 reader's routines and the group readers
// that read alike (the RPS, its identification, replaced RPS, the provider's
// identification, the addresses, the taker, contacts, civil construction,
// the dates).
class TNFSeR_Centi202 : public TNFSeR_ABRASFv2 {
 public:
  using TNFSeR_ABRASFv2::TNFSeR_ABRASFv2;

 protected:
  // The reading frame is the ABRASF 2 reader's ("Arquivo xml não
  // carregado." for an empty text, "Arquivo xml vazio." for one without a
  // root element, the note unchanged); these read the note or the RPS.
  bool LerXmlNfse(dfe::TVORuXmlNode* ANode) override;
  bool LerXmlRps(dfe::TVORuXmlNode* ANode) override;
  void LerServico(dfe::TVORuXmlNode* ANode) override;

 private:
  void LerInfNfse(dfe::TVORuXmlNode* ANode);
  void LerValoresNfse(dfe::TVORuXmlNode* ANode);
  void LerDeclaracaoPrestacaoServico(dfe::TVORuXmlNode* ANode);
  void LerInfDeclaracaoPrestacaoServico(dfe::TVORuXmlNode* ANode);
  void LerValores(dfe::TVORuXmlNode* ANode);
  void LerPrestador(dfe::TVORuXmlNode* ANode);
  void LerIntermediario(dfe::TVORuXmlNode* ANode);
  int Int(dfe::TVORuXmlNode* ANode, std::string_view ANome);
};

}  // namespace nfse
