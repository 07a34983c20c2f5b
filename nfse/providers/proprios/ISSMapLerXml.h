#pragma once
// The ISSMap records: the note (a "NOTA" element, or the root itself) and
// the RPS, flat upper-case elements; service items under "SERVICOS".
#include "dfe/core/XmlDocument.h"
#include "nfse/framework/LeitorNFSe.h"

namespace nfse {

class TNFSeR_ISSMap : public TNFSeRClass {
 public:
  using TNFSeRClass::TNFSeRClass;
  bool LerXml() override;
  bool LerXmlNfse(const dfe::TVORuXmlNode* ANode);
  bool LerXmlRps(const dfe::TVORuXmlNode* ANode);
  // The cancellation's date, reason and justification; the note cancelled
  // when any of them is given.
  void LerCancelamento(const dfe::TVORuXmlNode* ANode);

 private:
  void LerServicos(const dfe::TVORuXmlNode* ANode, bool ANota);
};

}  // namespace nfse
