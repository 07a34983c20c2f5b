/*
 * Helpers for the XML declaration at the head of a text: whether the first 50 characters declare
 * UTF-8, removal of the first processing instruction or of a leading declaration, and
 * ConverterXmlParaUTF8, which chains the test, the removal and platform::EnsureUtf8 and puts
 * kDeclaracaoUTF8 in front.
 */
#include "dfe/core/DeclaracaoXml.h"

#include <cctype>

#include "platform/Codepage.h"
#include "platform/Text.h"

namespace dfe {

bool XmlDeclaraUTF8(std::string_view xml) {
  // Only the head is searched, so "encoding" and "utf-8" found further down, inside content, do
  // not count.
  const std::string inicio = platform::LowerCase(xml.substr(0, 50));
  const auto enc = inicio.find("encoding");
  return enc != std::string::npos && inicio.find("utf-8", enc) != std::string::npos;
}

std::string RemoverPrimeiraInstrucao(std::string_view xml) {
  const auto inicio = platform::FindBytes(xml, "<?");
  if (inicio == std::string_view::npos) return std::string(xml);
  const auto fim = platform::FindBytes(xml, "?>", inicio);
  if (fim == std::string_view::npos) return std::string(xml);
  std::string sem;
  sem.reserve(xml.size() - (fim + 2 - inicio));
  return sem.append(xml.substr(0, inicio)).append(xml.substr(fim + 2));
}

std::string SemDeclaracaoInicial(std::string_view xml) {
  std::string_view resto = xml;
  if (resto.starts_with("\xEF\xBB\xBF")) resto.remove_prefix(3);
  resto = platform::TrimmedView(resto);
  // Character 5 must be '?' or a blank, so "<?xml-stylesheet" is not taken as a declaration.
  const bool declaracao =
      resto.starts_with("<?xml") && resto.size() > 5 && (resto[5] == '?' || std::isspace(static_cast<unsigned char>(resto[5])));
  const auto fim = declaracao ? resto.find("?>") : std::string_view::npos;
  // With a declaration, what follows "?>" is returned, so the byte-order mark and leading blanks
  // are dropped with it.
  return fim == std::string_view::npos ? std::string(xml) : std::string(resto.substr(fim + 2));
}

std::string ConverterXmlParaUTF8(std::string_view xml) {
  if (XmlDeclaraUTF8(xml)) return std::string(xml);
  return std::string(kDeclaracaoUTF8) + platform::EnsureUtf8(RemoverPrimeiraInstrucao(xml));
}

}  // namespace dfe
