#pragma once
// The note Prescon returns for one NFS-e: a header ("NfeCabecario", also
// "NfeCabecalho") and the groups "DadosPrestador", "DadosTomador",
// "DetalhesServico" and "Totais" of the root. No RPS is read.
#include "dfe/core/XmlDocument.h"
#include "nfse/providers/ferramentas/LeitorProprio.h"

namespace nfse {

class TNFSeR_Prescon : public TLeitorProprioNFSe {
 public:
  using TLeitorProprioNFSe::TLeitorProprioNFSe;
  bool LerXmlNfse(const dfe::TVORuXmlNode* ANode) override;
  void LerDadosPrestador(const dfe::TVORuXmlNode* ANode);
  void LerDadosTomador(const dfe::TVORuXmlNode* ANode);
  // The provider's address as the construction site's.
  void LerConstrucaoCivil(const dfe::TVORuXmlNode* ANode);
  void LerDetalhesServico(const dfe::TVORuXmlNode* ANode);
  void LerTotais(const dfe::TVORuXmlNode* ANode);

 protected:
  // Every document of the layout is a note.
  TtpXML TipoDoDocumento(const std::string&) const override { return TtpXML::txmlNFSe; }
};

}  // namespace nfse
