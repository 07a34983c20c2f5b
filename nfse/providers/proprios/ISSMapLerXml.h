#pragma once
// The ISSMap records: the note (a "NOTA" element, or the root itself) and
// the RPS, flat upper-case elements; service items under "SERVICOS".
#include "dfe/core/XmlDocument.h"
#include "nfse/providers/ferramentas/LeitorProprio.h"

namespace nfse {

class TNFSeR_ISSMap : public TLeitorProprioNFSe {
 public:
  using TLeitorProprioNFSe::TLeitorProprioNFSe;
  bool LerXmlNfse(const dfe::TVORuXmlNode* ANode) override;
  bool LerXmlRps(const dfe::TVORuXmlNode* ANode) override;

 protected:
  std::string_view MarcaNFSe() const override { return "NOTA"; }
};

}  // namespace nfse
