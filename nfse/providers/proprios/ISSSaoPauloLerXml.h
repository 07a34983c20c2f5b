#pragma once
// TNFSeR_ISSSaoPaulo: reads one document of São Paulo's layout into the
// note: an issued note ("NFe", as the consult replies list them) or an RPS
// ("RPS").
#include "dfe/core/XmlDocument.h"
#include "nfse/framework/NFSePartes.h"
#include "nfse/providers/ferramentas/LeitorProprio.h"

namespace nfse {

// A text that holds "NFe" is a note.
class TNFSeR_ISSSaoPaulo : public TLeitorProprioNFSe {
 public:
  using TLeitorProprioNFSe::TLeitorProprioNFSe;

  bool LerXmlNfse(const dfe::TVORuXmlNode* ANode) override;
  bool LerXmlRps(const dfe::TVORuXmlNode* ANode) override;

 protected:
  std::string_view MarcaNFSe() const override { return "NFe"; }

 private:
  void LerChaveNFe(const dfe::TVORuXmlNode* ANode);
  void LerChaveRPS(const dfe::TVORuXmlNode* ANode);
  void LerCPFCNPJIntermediario(const dfe::TVORuXmlNode* ANode);
  void LerCPFCNPJPrestador(const dfe::TVORuXmlNode* ANode);
  void LerCPFCNPJTomador(const dfe::TVORuXmlNode* ANode);
  void LerEnderecoPrestador(const dfe::TVORuXmlNode* ANode);
  void LerEnderecoTomador(const dfe::TVORuXmlNode* ANode);
  void LerEndereco(const dfe::TVORuXmlNode* AGrupo, TEndereco& AEndereco);
};

}  // namespace nfse
