#pragma once
// TNFSeR_Smart4: one Smart4 document: a note ("NOTA", text holding "NOTA")
// with its cancellation, values, issuer, taker and service items, or an RPS
// (any other text) with its taker, values and items.
#include "nfse/providers/ferramentas/LeitorProprio.h"

namespace nfse {

class TNFSeR_Smart4 : public TLeitorProprioNFSe {
 public:
  using TLeitorProprioNFSe::TLeitorProprioNFSe;
  bool LerXmlNfse(const dfe::TVORuXmlNode* ARaiz) override;
  bool LerXmlRps(const dfe::TVORuXmlNode* ARaiz) override;

 protected:
  TtpXML TipoDoDocumento(const std::string& AXml) const override;
};

}  // namespace nfse
