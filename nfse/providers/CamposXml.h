#pragma once
// Typed reads of the direct children of an element, by local name (any
// namespace prefix), as the own-layout dialects read their replies and notes:
// the content trimmed; a missing element reads as empty text, 0 or no date.
#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>

#include "dfe/core/XmlDocument.h"
#include "nfse/framework/Respostas.h"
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

// The guard of a reply step: an empty reply is the row "X201"; otherwise
// ALer reads it, and whatever it raises becomes the row "X999" with the
// reason (rows and notes read before stay).
template <class F>
void LerRetornoComGuarda(TNFSeWebserviceResponse& AResponse, F ALer) {
  if (AResponse.ArquivoRetorno.empty()) {
    AResponse.Erros.NovoCodigo("X201");
    return;
  }
  try {
    ALer();
  } catch (const std::exception& e) {
    AResponse.Erros.NovoCodigo("X999", e.what());
  }
}

}  // namespace nfse::campos
