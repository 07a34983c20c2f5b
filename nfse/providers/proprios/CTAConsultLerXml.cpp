/*
 * Reading a note ignores its node and fills only the link.
 */
#include "nfse/providers/proprios/CTAConsultLerXml.h"

namespace nfse {

bool TNFSeR_CTAConsult::LerXmlNfse(const dfe::TVORuXmlNode*) {
  LerCampoLink();
  return true;
}

}  // namespace nfse
