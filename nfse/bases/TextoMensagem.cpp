/*
 * Builds message text and reads reply nodes. Escaping goes to the dfe XML escaper, an element is
 * plain string concatenation, and child lookup goes through FindAnyNs so the prefix never matters.
 * A null parent yields nullptr or empty text rather than failing, so calls can be chained over
 * missing nodes.
 */
#include "nfse/bases/TextoMensagem.h"

#include "dfe/core/pcnAuxiliar.h"
#include "platform/Text.h"

namespace nfse::mensagem {

std::string Escapar(std::string_view valor) { return dfe::EscaparXML(valor); }

std::string Elemento(const std::string& ANome, const std::string& AConteudo) {
  return "<" + ANome + ">" + AConteudo + "</" + ANome + ">";
}

std::string ElementoTexto(const std::string& ANome, std::string_view AValor) {
  return Elemento(ANome, Escapar(AValor));
}

dfe::TVORuXmlNode* Filho(const dfe::TVORuXmlNode* ANo, std::string_view ANome) {
  return ANo ? ANo->Childrens().FindAnyNs(ANome) : nullptr;
}

std::string Texto(const dfe::TVORuXmlNode* ANo, std::string_view ANome) {
  const dfe::TVORuXmlNode* filho = Filho(ANo, ANome);
  // The child's content is trimmed, so a child holding only blanks reads the same as a missing
  // one.
  return filho ? platform::Trim(filho->Content()) : std::string();
}

}  // namespace nfse::mensagem
