#pragma once
// Typed reads of the direct children of an element, by local name (any
// namespace prefix), as the own-layout dialects read their replies and notes:
// the content trimmed; a missing element reads as empty text, 0 or no date.
#include <initializer_list>
#include <string>
#include <string_view>

#include "dfe/core/XmlDocument.h"
#include "platform/DateTime.h"

namespace nfse::campos {

// The first child element of that local name; nullptr when the node is
// nullptr or has none.
dfe::TVORuXmlNode* Filho(const dfe::TVORuXmlNode* ANo, std::string_view ANome);
// The path of children, one name after the other; nullptr when a step is missing.
dfe::TVORuXmlNode* Caminho(const dfe::TVORuXmlNode* ANo, std::initializer_list<std::string_view> ANomes);

std::string Texto(const dfe::TVORuXmlNode* ANo, std::string_view ANome);
// A decimal number ("." or "," as separator); 0 when it is not one.
double Decimal(const dfe::TVORuXmlNode* ANo, std::string_view ANome);
// The digits of the text as an integer; 0 without digits.
int Inteiro(const dfe::TVORuXmlNode* ANo, std::string_view ANome);
// A date of the fiscal layouts ("yyyy-mm-dd", optionally with a time).
platform::TDateTime Data(const dfe::TVORuXmlNode* ANo, std::string_view ANome);

}  // namespace nfse::campos
