#pragma once
// TNFSeR_Conam: reads a Conam note or RPS into the note model. The layout is
// flat: one "Reg20Item" holds every field of a note as a direct child, and
// an optional "Reg30" the federal taxes. Dates are day/month/year texts.
#include "nfse/providers/ferramentas/LeitorProprio.h"

namespace nfse {

class TNFSeR_Conam : public TLeitorProprioNFSe {
 public:
  using TLeitorProprioNFSe::TLeitorProprioNFSe;

  bool LerXmlNfse(const dfe::TVORuXmlNode* ANode) override;
  bool LerXmlRps(const dfe::TVORuXmlNode* ANode) override;

 protected:
  std::string_view MarcaNFSe() const override { return "Reg20Item"; }

 private:
  void LerReg30(const dfe::TVORuXmlNode* ANode);
};

}  // namespace nfse
