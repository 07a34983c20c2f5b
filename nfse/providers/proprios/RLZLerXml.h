#pragma once
// TNFSeR_RLZ: reads a note of RLZ's own layout ("nota" with its services,
// provider and taker) into the note model; every document of the layout is
// read as a note.
#include "nfse/framework/NFSe.h"
#include "nfse/providers/ferramentas/LeitorProprio.h"

namespace nfse {

class TNFSeR_RLZ : public TLeitorProprioNFSe {
 public:
  using TLeitorProprioNFSe::TLeitorProprioNFSe;

  bool LerXmlNfse(const dfe::TVORuXmlNode* ARaiz) override;

 protected:
  TtpXML TipoDoDocumento(const std::string&) const override { return TtpXML::txmlNFSe; }

 private:
  void LerServicos(const dfe::TVORuXmlNode* ANota);
  // "prestador" and "tomador": address, name and identification; the city's
  // name (and state, when missing) from the municipality table.
  void LerPessoa(const dfe::TVORuXmlNode* AGrupo, TEndereco& AEndereco, std::string& ARazaoSocial,
                 TIdentificacao& AIdentificacao);
};

}  // namespace nfse
