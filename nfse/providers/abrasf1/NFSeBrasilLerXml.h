#pragma once
// TNFSeR_NFSeBrasil: reads the NFS-e the NFSeBrasil services return: the
// ABRASF 1 element names in the service's own arrangement and formats
// (dates "DD/MM/YYYY", the competence as year and month digits, amounts with
// "," as decimal and "." as thousands separator, the parties as
// "PrestadorServico" / "TomadorServico", the values under
// "Servico"/"Valores"). An RPS is read as the ABRASF 1.00 reader reads it.
#include "dfe/core/XmlDocument.h"
#include "nfse/bases/LeitorABRASFv1.h"

namespace nfse {

class TNFSeR_NFSeBrasil : public TNFSeR_ABRASFv1 {
 public:
  using TNFSeR_ABRASFv1::TNFSeR_ABRASFv1;

  // Raises "Arquivo xml não carregado." for an empty text and "Arquivo xml
  // vazio." for a document without root.
  bool LerXml() override;
  // The note in the "Nfse" below the node's "CompNfse" (or the node itself);
  // without a "Nfse" only the cancellation and substitution are read.
  bool LerXmlNfse(const dfe::TVORuXmlNode* ANode) override;

 protected:
  void LerInfNfse(const dfe::TVORuXmlNode* ANode) override;

 private:
  void LerIdentificacaoRps(const dfe::TVORuXmlNode* ANode);
  void LerPrestadorServico(const dfe::TVORuXmlNode* ANode);
  void LerIdentificacaoPrestador(const dfe::TVORuXmlNode* ANode);
  void LerTomadorServico(const dfe::TVORuXmlNode* ANode);
  void LerIdentificacaoTomador(const dfe::TVORuXmlNode* ANode);
  void LerServico(const dfe::TVORuXmlNode* ANode);
  void LerValores(const dfe::TVORuXmlNode* ANode);
};

// An amount written with "." as thousands and "," as decimal separator
// ("1.234,56"); 0 for an empty or unreadable text.
double ValorNFSeBrasil(const std::string& ATexto);

}  // namespace nfse
