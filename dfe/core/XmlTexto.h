#pragma once
// Text operations on XML carried as text: escaping for SOAP string
// parameters, CDATA markers, blanks between tags, message prefixes, line
// breaks, and the cleaning of field content done by the message writers.
#include <string>
#include <string_view>

namespace dfe {

// "<" -> "&lt;", ">" -> "&gt;"; "&" and quotes are left alone.
std::string EscaparMenorMaior(std::string_view texto);
// "&lt;" -> "<", "&gt;" -> ">", "&quot;" -> '"'.
std::string RestaurarMenorMaiorAspas(std::string_view texto);

std::string EnvolverEmCDATA(std::string_view texto);     // "<![CDATA[" + texto + "]]>"
std::string RetirarMarcasCDATA(std::string_view texto);  // drops every "<![CDATA[" and "]]>"

// Drops every line break, then " <" -> "<" and "> " -> ">" until nothing
// changes.
std::string RetirarEspacosEntreTags(std::string_view texto);

// Drops the prefixes "ns1:".."ns5:", "tc:", "ii:", "p1:", "nfse:", "m:" from
// start and end tags; declarations and attribute values are not touched.
std::string RetirarPrefixosPadrao(std::string_view texto);

// Drops LF, CR, TAB, "&#xD;", "&#xd;", "&#13;", "&amp;lt;" and "&amp;gt;";
// "<br >" and "<br>" become ";".
std::string RetirarQuebrasDeLinha(std::string_view texto);

// Accented Latin letters replaced by their plain letters ("ação" -> "acao",
// "Ç" -> "C"); every other character is kept.
std::string RetirarAcentos(std::string_view texto);

// Field content as the writers put it in an element: accents removed, runs of
// blanks collapsed, line breaks (CR LF, CR, LF) turned into `quebraLinha`
// (unless that is LF itself), each when asked; then trimmed.
std::string ProcessarConteudoXml(std::string_view conteudo, bool retirarEspacos, bool retirarAcentos,
                                 bool substituirQuebrasLinha, std::string_view quebraLinha);

// The bytes of a text file as UTF-8, by their byte-order mark: a UTF-8 mark
// is dropped, UTF-16 (little or big endian) is decoded (a surrogate without
// its pair becomes U+FFFD, an odd last byte is dropped); without a mark the
// bytes are taken as UTF-8 when they are valid UTF-8, else as Windows-1252.
std::string DecodificarBytesTexto(std::string_view bytes);

}  // namespace dfe
