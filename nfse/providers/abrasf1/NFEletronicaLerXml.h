#pragma once
// TNFSeR_NFEletronica: reads the notes the NFEletronica service returns in
// its own layout ("NFSE" with "NF", "Totais", "Retencao", "Prestador",
// "Tomador", "servico" ...) by an element table; an RPS is read as the
// ABRASF 1.00 reader reads it. The note is not cleared first: fields the
// document does not carry keep their values.
#include "dfe/core/XmlDocument.h"
#include "nfse/bases/LeitorABRASFv1.h"

namespace nfse {

class TNFSeR_NFEletronica : public TNFSeR_ABRASFv1 {
 public:
  using TNFSeR_ABRASFv1::TNFSeR_ABRASFv1;

  // Raises "Arquivo xml não carregado." for an empty text and "Arquivo xml
  // vazio." for a document without root.
  bool LerXml() override;
  bool LerXmlNfse(const dfe::TVORuXmlNode* ANode) override;

 private:
  void LerNF(const dfe::TVORuXmlNode* ANode);
  void LerServicos(const dfe::TVORuXmlNode* ANode);
};

}  // namespace nfse
