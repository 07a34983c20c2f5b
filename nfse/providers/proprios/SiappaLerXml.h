#pragma once
// TNFSeR_Siappa: one Siappa note (a text holding "NFS_E_XML"): the issuer's
// CNPJ of "cabecalho" and the fields of Detalhes_NFS_e/Reg_NFS_E (number,
// series, date, code, status, taker, description, values). Any other text
// is an RPS, of which nothing is read.
#include "nfse/providers/ferramentas/LeitorProprio.h"

namespace nfse {

class TNFSeR_Siappa : public TLeitorProprioNFSe {
 public:
  using TLeitorProprioNFSe::TLeitorProprioNFSe;
  bool LerXmlNfse(const dfe::TVORuXmlNode* ARaiz) override;
  bool LerXmlRps(const dfe::TVORuXmlNode*) override { return false; }

 protected:
  TtpXML TipoDoDocumento(const std::string& AXml) const override;
};

}  // namespace nfse
