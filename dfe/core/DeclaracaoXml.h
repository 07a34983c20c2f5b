#pragma once
// The XML declaration of texts that carry XML: whether a text declares UTF-8
// and the conversion of a text to UTF-8 with that declaration in front, as
// files are saved and messages are sent.
#include <string>
#include <string_view>

namespace dfe {

inline constexpr std::string_view kDeclaracaoUTF8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// True when, within the first 50 characters (letter case ignored), "encoding"
// occurs and "utf-8" occurs after it.
bool XmlDeclaraUTF8(std::string_view xml);

// The text without its first processing instruction ("<?" up to "?>");
// unchanged when it has none.
std::string RemoverPrimeiraInstrucao(std::string_view xml);

// The text without the XML declaration it starts with ("<?xml ...?>", after
// a byte-order mark and blanks, which go with it); unchanged when it starts
// with none (another processing instruction is no declaration).
std::string SemDeclaracaoInicial(std::string_view xml);

// A text that declares UTF-8 is returned unchanged. Any other loses its first
// processing instruction (its XML declaration), is taken as UTF-8 (bytes that
// are not valid UTF-8 as Windows-1252) and gets kDeclaracaoUTF8 in front.
std::string ConverterXmlParaUTF8(std::string_view xml);

}  // namespace dfe
