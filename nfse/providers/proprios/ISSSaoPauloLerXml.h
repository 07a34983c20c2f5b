#pragma once
// TNFSeR_ISSSaoPaulo: reads one document of São Paulo's layout into the
// note: an issued note ("NFe", as the consult replies list them) or an RPS
// ("RPS").
#include "dfe/core/XmlDocument.h"
#include "nfse/framework/LeitorNFSe.h"
#include "nfse/framework/NFSePartes.h"

namespace nfse {

class TNFSeR_ISSSaoPaulo : public TNFSeRClass {
 public:
  using TNFSeRClass::TNFSeRClass;

  // Raises "Arquivo xml não carregado." for an empty text; the parser's
  // exception for a text that is not XML.
  bool LerXml() override;
  bool LerXmlNfse(const dfe::TVORuXmlNode* ANode);
  bool LerXmlRps(const dfe::TVORuXmlNode* ANode);

 private:
  void LerChaveNFe(const dfe::TVORuXmlNode* ANode);
  void LerChaveRPS(const dfe::TVORuXmlNode* ANode);
  void LerCPFCNPJIntermediario(const dfe::TVORuXmlNode* ANode);
  void LerCPFCNPJPrestador(const dfe::TVORuXmlNode* ANode);
  void LerCPFCNPJTomador(const dfe::TVORuXmlNode* ANode);
  void LerEnderecoPrestador(const dfe::TVORuXmlNode* ANode);
  void LerEnderecoTomador(const dfe::TVORuXmlNode* ANode);
  void LerEndereco(const dfe::TVORuXmlNode* AGrupo, TEndereco& AEndereco);
  // The description with the provider's line-break text turned into CR LF.
  std::string ComQuebras(const std::string& ATexto) const;
};

}  // namespace nfse
