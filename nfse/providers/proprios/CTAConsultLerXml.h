#pragma once
// TNFSeR_CTAConsult: the service returns no note document; reading a note
// ("NOTA" in the text) fills only its link, from the note's complementary
// text or the municipality's link template; an RPS reads nothing.
#include "nfse/providers/ferramentas/LeitorProprio.h"

namespace nfse {

class TNFSeR_CTAConsult : public TLeitorProprioNFSe {
 public:
  using TLeitorProprioNFSe::TLeitorProprioNFSe;

  bool LerXmlNfse(const dfe::TVORuXmlNode* ANode) override;
  bool LerXmlRps(const dfe::TVORuXmlNode*) override { return true; }

 protected:
  std::string_view MarcaNFSe() const override { return "NOTA"; }
};

}  // namespace nfse
