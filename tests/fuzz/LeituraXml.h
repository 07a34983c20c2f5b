#pragma once
// Whether a text reads as one XML document, for the targets whose rule is
// that a step keeps a readable reply readable.
#include <exception>
#include <string>

#include "dfe/core/XmlDocument.h"

namespace fuzz {

inline bool LeComoXml(const std::string& texto) {
  try {
    dfe::TVORuXmlDocument doc;
    doc.LoadFromXml(texto);
    return true;
  } catch (const std::exception&) {  // the document model's own parse error
    return false;
  }
}

}  // namespace fuzz
