#pragma once
// The reader of the Agili layout: an NFS-e ("Nfse" with its number,
// authenticity code, situation, issuing body, provider data and the service
// declaration) or an RPS (its "DeclaracaoPrestacaoServico", else
// "InfDeclaracaoPrestacaoServico"). Codes go through the provider's Agili
// conversions; the service's CNAE and list item are those of the last
// service item.
#include <string>
#include <string_view>

#include "dfe/core/XmlDocument.h"
#include "nfse/framework/NFSePartes.h"
#include "nfse/providers/ferramentas/LeitorProprio.h"

namespace nfse {

// A text that holds "Nfse" is a note.
class TNFSeR_Agili : public TLeitorProprioNFSe {
 public:
  using TLeitorProprioNFSe::TLeitorProprioNFSe;

  bool LerXmlNfse(const dfe::TVORuXmlNode* ARaiz) override;
  bool LerXmlRps(const dfe::TVORuXmlNode* ARaiz) override;

 protected:
  std::string_view MarcaNFSe() const override { return "Nfse"; }

 private:
  void LerDeclaracao(const dfe::TVORuXmlNode* ANode);
  void LerServicos(const dfe::TVORuXmlNode* ALista);
  void LerEndereco(const dfe::TVORuXmlNode* ANode, TEndereco& AEndereco, bool ADescricaoPais);

  std::string FpCodCNAE;
  std::string FpCodLCServ;
};

}  // namespace nfse
