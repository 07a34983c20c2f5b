#pragma once
// The reader of the Agili layout: an NFS-e ("Nfse" with its number,
// authenticity code, situation, issuing body, provider data and the service
// declaration) or an RPS (its "DeclaracaoPrestacaoServico", else
// "InfDeclaracaoPrestacaoServico"). Codes go through the provider's Agili
// conversions; the service's CNAE and list item are those of the last
// service item.
#include <string>

#include "dfe/core/XmlDocument.h"
#include "nfse/framework/LeitorNFSe.h"
#include "nfse/framework/NFSePartes.h"

namespace nfse {

class TNFSeR_Agili : public TNFSeRClass {
 public:
  using TNFSeRClass::TNFSeRClass;

  bool LerXml() override;

 private:
  void LerNfse(const dfe::TVORuXmlNode* ARaiz);
  void LerDeclaracao(const dfe::TVORuXmlNode* ANode);
  void LerServicos(const dfe::TVORuXmlNode* ALista);
  void LerEndereco(const dfe::TVORuXmlNode* ANode, TEndereco& AEndereco, bool ADescricaoPais);
  std::string ComQuebras(const std::string& ATexto) const;

  std::string FpCodCNAE;
  std::string FpCodLCServ;
};

}  // namespace nfse
