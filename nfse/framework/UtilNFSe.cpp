/*
 * Shared text and path helpers: decimal digits and the number they form, lines over any line-break
 * style, folders ending in a separator, UTF-8 paths, and format extensions.
 */
#include "nfse/framework/UtilNFSe.h"

#include "platform/Text.h"

namespace nfse::util {

std::string Digitos(std::string_view texto) {
  std::string d;
  for (char c : texto)
    if (c >= '0' && c <= '9') d += c;
  return d;
}

std::string Numero(std::string_view texto) {
  const std::string d = Digitos(texto);
  const std::size_t primeiro = d.find_first_not_of('0');
  // For example, "R$ 00420" gives the digits "00420", whose first non-zero is at 2, so the result
  // is "420". All zeros give "0".
  return d.empty() ? d : primeiro == std::string::npos ? "0" : d.substr(primeiro);
}

std::vector<std::string> Linhas(std::string_view texto) {
  // CR LF is folded first; the other order would turn it into two breaks and leave an empty line.
  const std::string t = platform::ReplaceAll(platform::ReplaceAll(texto, "\r\n", "\n"), "\r", "\n");
  std::vector<std::string> linhas = platform::SplitString(t, "\n");
  if (!linhas.empty() && linhas.back().empty()) linhas.pop_back();
  return linhas;
}

std::string ComSeparador(std::string_view pasta) {
  std::string s = platform::Trim(pasta);
  if (!s.empty() && s.back() != '/' && s.back() != '\\') s += '/';
  return s;
}

std::filesystem::path Caminho(const std::string& utf8) {
  // Using char8_t makes the path read the bytes as UTF-8 rather than in the system's narrow
  // encoding.
  return std::filesystem::path(reinterpret_cast<const char8_t*>(utf8.c_str()));
}

std::string TextoDoCaminho(const std::filesystem::path& caminho) {
  const auto u8 = caminho.u8string();
  return std::string(u8.begin(), u8.end());
}

std::string Extensao(TFormatoArq formato) {
  switch (formato) {
    case TFormatoArq::tfaJson: return ".json";
    case TFormatoArq::tfaTxt: return ".txt";
    case TFormatoArq::tfaXml: break;
  }
  return ".xml";
}

}  // namespace nfse::util
