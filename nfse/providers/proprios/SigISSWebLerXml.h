#pragma once
// The SigISSWeb note (a note issued by the service, with "numero_nf") or
// RPS: flat elements with lower-case names below the root.
#include "dfe/core/XmlDocument.h"
#include "nfse/providers/ferramentas/LeitorProprio.h"

namespace nfse {

class TNFSeR_SigISSWeb : public TLeitorProprioNFSe {
 public:
  using TLeitorProprioNFSe::TLeitorProprioNFSe;
  bool LerXmlNfse(const dfe::TVORuXmlNode* ANode) override;
  bool LerXmlRps(const dfe::TVORuXmlNode* ANode) override;

 protected:
  std::string_view MarcaNFSe() const override { return "<numero_nf>"; }
};

}  // namespace nfse
