#pragma once
// TNFSeR_Governa: reads Governa's documents: a note (the root's "Nfse") or
// an RPS ("tcRps" / "tcInfRps", its items in "tcItensRps").
#include "nfse/providers/ferramentas/LeitorProprio.h"

namespace nfse {

class TNFSeR_Governa : public TLeitorProprioNFSe {
 public:
  using TLeitorProprioNFSe::TLeitorProprioNFSe;

  bool LerXmlNfse(const dfe::TVORuXmlNode* ARaiz) override;
  bool LerXmlRps(const dfe::TVORuXmlNode* ARaiz) override;

 protected:
  // An RPS when the text holds "tcRps".
  TtpXML TipoDoDocumento(const std::string& AXml) const override;
};

}  // namespace nfse
