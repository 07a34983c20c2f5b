#pragma once
// TNFSeR_GeisWeb: reads the note ("Nfse") and RPS ("Rps") elements of the
// GeisWeb layout, a tree of named groups, into the note model; the
// regime and the kind of entry through the provider's conversions.
#include "nfse/providers/ferramentas/LeitorProprio.h"

namespace nfse {

class TNFSeR_GeisWeb : public TLeitorProprioNFSe {
 public:
  using TLeitorProprioNFSe::TLeitorProprioNFSe;

  bool LerXmlNfse(const dfe::TVORuXmlNode* ANode) override;
  bool LerXmlRps(const dfe::TVORuXmlNode* ANode) override;

 protected:
  std::string_view MarcaNFSe() const override { return "Nfse"; }

 private:
  // The groups both records share, in the order their totals need.
  void LerGrupos(const dfe::TVORuXmlNode* ANode);
  void LerServico(const dfe::TVORuXmlNode* ANode);
};

}  // namespace nfse
