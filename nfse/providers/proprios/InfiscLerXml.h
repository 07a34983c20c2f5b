#pragma once
// TNFSeR_Infisc: reads a note of Infisc's own layout ("NFS-e" holding
// "infNFSe" with its identification, provider, taker, construction work,
// service lines, totals, expenses, carrier, invoices and additional
// information) into the note model.
#include "nfse/framework/NFSePartes.h"
#include "nfse/providers/ferramentas/LeitorProprio.h"

namespace nfse {

class TNFSeR_Infisc : public TLeitorProprioNFSe {
 public:
  using TLeitorProprioNFSe::TLeitorProprioNFSe;

  bool LerXmlNfse(const dfe::TVORuXmlNode* ARaiz) override;
  // The layout's RPS is its note: read the same way.
  bool LerXmlRps(const dfe::TVORuXmlNode* ARaiz) override { return LerXmlNfse(ARaiz); }

 protected:
  // A note when the text holds "NFS-e".
  TtpXML TipoDoDocumento(const std::string& AXml) const override;

 private:
  void LerIdentificacao(const dfe::TVORuXmlNode* AInf);
  void LerPrestador(const dfe::TVORuXmlNode* AInf);
  void LerTomador(const dfe::TVORuXmlNode* AInf);
  // "end" and "ender": the address, its city named from the municipality
  // table when the group names none.
  void LerEndereco(const dfe::TVORuXmlNode* AGrupo, TEndereco& AEndereco);
  void LerServicos(const dfe::TVORuXmlNode* AInf);
  void LerTotais(const dfe::TVORuXmlNode* AInf);
  void LerListas(const dfe::TVORuXmlNode* AInf);
};

}  // namespace nfse
