#pragma once
// The SigISSWeb note (a note issued by the service, with "numero_nf") or
// RPS: flat elements with lower-case names below the root.
#include "dfe/core/XmlDocument.h"
#include "nfse/framework/LeitorNFSe.h"

namespace nfse {

class TNFSeR_SigISSWeb : public TNFSeRClass {
 public:
  using TNFSeRClass::TNFSeRClass;
  bool LerXml() override;
  bool LerXmlNfse(const dfe::TVORuXmlNode* ANode);
  bool LerXmlRps(const dfe::TVORuXmlNode* ANode);
};

}  // namespace nfse
