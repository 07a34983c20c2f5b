#include "nfse/bases/TextoMensagem.h"

#include "platform/Text.h"

namespace nfse::mensagem {

std::string Escapar(std::string_view valor) {
  std::string out;
  out.reserve(valor.size());
  for (char c : valor) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string Elemento(const std::string& ANome, const std::string& AConteudo) {
  return "<" + ANome + ">" + AConteudo + "</" + ANome + ">";
}

dfe::TVORuXmlNode* Filho(const dfe::TVORuXmlNode* ANo, std::string_view ANome) {
  return ANo ? ANo->Childrens().FindAnyNs(ANome) : nullptr;
}

std::string Texto(const dfe::TVORuXmlNode* ANo, std::string_view ANome) {
  const dfe::TVORuXmlNode* filho = Filho(ANo, ANome);
  return filho ? platform::Trim(filho->Content()) : std::string();
}

}  // namespace nfse::mensagem
