#include "platform/NameSpacesXml.h"

#include <algorithm>
#include <iterator>

namespace platform {

namespace {

bool EspacoEntreAtributos(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A character that may continue an XML name (ASCII, plus every byte of a
// UTF-8 sequence).
bool CaractereDoPrefixo(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 0x80 || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || c == '_' ||
         c == '-' || c == '.';
}

// An empty attribute value, as markup or escaped inside element text.
constexpr std::string_view kValoresVaziosDoAtributo[] = {"\"\"", "''", "&quot;&quot;", "&apos;&apos;"};

}  // namespace

std::vector<std::string> NameSpacesPrefixadosVazios(std::string_view texto) {
  std::vector<std::string> vazios;
  constexpr std::string_view kXmlns = "xmlns:";
  for (std::size_t pos = texto.find(kXmlns); pos != std::string_view::npos; pos = texto.find(kXmlns, pos + 1)) {
    // An attribute name starts after a blank (never inside another name).
    if (pos == 0 || !EspacoEntreAtributos(texto[pos - 1])) continue;
    std::size_t fim = pos + kXmlns.size();
    while (fim < texto.size() && CaractereDoPrefixo(texto[fim])) ++fim;
    if (fim == pos + kXmlns.size()) continue;
    const std::string nome(texto.substr(pos, fim - pos));
    std::size_t i = fim;
    while (i < texto.size() && EspacoEntreAtributos(texto[i])) ++i;
    if (i >= texto.size() || texto[i] != '=') continue;
    ++i;
    while (i < texto.size() && EspacoEntreAtributos(texto[i])) ++i;
    const std::string_view valor = texto.substr(i);
    const bool vazio = std::any_of(std::begin(kValoresVaziosDoAtributo), std::end(kValoresVaziosDoAtributo),
                                   [valor](std::string_view v) { return valor.substr(0, v.size()) == v; });
    if (!vazio) continue;
    if (std::find(vazios.begin(), vazios.end(), nome) == vazios.end()) vazios.push_back(nome);
  }
  return vazios;
}

bool RaizSemNameSpacePorDeclaracaoVazia(std::string_view texto) {
  std::size_t i = 0;
  if (texto.substr(0, 3) == "\xEF\xBB\xBF") i = 3;
  // The prolog: blanks, the declaration, processing instructions, comments
  // and a doctype (without an internal subset) before the root.
  for (;;) {
    while (i < texto.size() && EspacoEntreAtributos(texto[i])) ++i;
    if (texto.substr(i, 2) == "<?") {
      i = texto.find("?>", i);
      if (i == std::string_view::npos) return false;
      i += 2;
    } else if (texto.substr(i, 4) == "<!--") {
      i = texto.find("-->", i);
      if (i == std::string_view::npos) return false;
      i += 3;
    } else if (texto.substr(i, 2) == "<!") {
      i = texto.find('>', i);
      if (i == std::string_view::npos) return false;
      i += 1;
    } else {
      break;
    }
  }
  if (i >= texto.size() || texto[i] != '<') return false;
  // The root's start tag: its attributes, values skipped whole (a ">" inside
  // a quoted value does not end the tag).
  ++i;
  while (i < texto.size() && (CaractereDoPrefixo(texto[i]) || texto[i] == ':')) ++i;
  while (i < texto.size()) {
    while (i < texto.size() && EspacoEntreAtributos(texto[i])) ++i;
    if (i >= texto.size() || texto[i] == '>' || texto[i] == '/') return false;
    const std::size_t inicioNome = i;
    while (i < texto.size() && (CaractereDoPrefixo(texto[i]) || texto[i] == ':')) ++i;
    if (i == inicioNome) return false;
    const std::string_view nome = texto.substr(inicioNome, i - inicioNome);
    while (i < texto.size() && EspacoEntreAtributos(texto[i])) ++i;
    if (i >= texto.size() || texto[i] != '=') return false;
    ++i;
    while (i < texto.size() && EspacoEntreAtributos(texto[i])) ++i;
    if (i >= texto.size() || (texto[i] != '"' && texto[i] != '\'')) return false;
    const char aspa = texto[i];
    const std::size_t fim = texto.find(aspa, i + 1);
    if (fim == std::string_view::npos) return false;
    if (nome == "xmlns" && fim == i + 1) return true;
    i = fim + 1;
  }
  return false;
}

}  // namespace platform
