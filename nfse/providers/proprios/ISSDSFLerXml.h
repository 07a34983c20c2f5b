#pragma once
// TNFSeR_ISSDSF: one document of the DSF family's layout: a note (a text
// holding "NumeroNota" or "NumeroNFe": the Nota element of the consults)
// or an RPS, with its deductions and items. Municipalities come as TOM
// codes and are read as IBGE codes. Campinas's own format and Siat read
// alike.
#include "nfse/providers/ferramentas/LeitorProprio.h"

namespace nfse {

class TNFSeR_ISSDSF : public TLeitorProprioNFSe {
 public:
  using TLeitorProprioNFSe::TLeitorProprioNFSe;
  bool LerXmlNfse(const dfe::TVORuXmlNode* ARaiz) override;
  bool LerXmlRps(const dfe::TVORuXmlNode* ARaiz) override;

 protected:
  TtpXML TipoDoDocumento(const std::string& AXml) const override;

 private:
  void LerDeducoes(const dfe::TVORuXmlNode* ANo);
  void LerItens(const dfe::TVORuXmlNode* ANo);
  // The taker's municipality of a TOM code (when given), its name and state.
  void LerCidadeTomador(const std::string& ATom);
};

class TNFSeR_ISSCampinas : public TNFSeR_ISSDSF {
 public:
  using TNFSeR_ISSDSF::TNFSeR_ISSDSF;
};

class TNFSeR_Siat : public TNFSeR_ISSDSF {
 public:
  using TNFSeR_ISSDSF::TNFSeR_ISSDSF;
};

}  // namespace nfse
