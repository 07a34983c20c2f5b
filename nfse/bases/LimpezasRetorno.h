#pragma once
// The library of named clean-up steps of NFS-e replies. A dialect lists, in
// its web table (TDialetoWebNFSe::Limpezas), the steps its service's replies
// need, in order; each takes the text left by the previous one (the content
// of the SOAP body first) and returns the changed text.
//
// Entities are decoded once. A reply may carry its answer as escaped text
// or in a CDATA section (inside "outputXML" or "return") and, inside that
// answer, note texts that hold escaped characters of their own ("a &lt; b").
// DecodificarEntidadesXml turns only the answer into markup and leaves a
// note text at its single level of escaping, so a "<" or "&" typed in a note
// never makes the reply unreadable.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace nfse::limpeza {

// Entities decoded once: an element content that holds escaped markup of
// elements (an XML document, or several elements in a row: the notes of a
// list escaped without a root), or a CDATA section that holds such markup
// as the reply's answer (where the answer stands, EntidadesXml.h; a note's
// section is text), becomes that markup (without its declaration); the named entities of the
// accented letters (and "&#45;") become characters everywhere; the entities
// of "<", ">", "&" and quotes in any other text stay as they are, and a bare
// "&" becomes "&amp;".
std::string DecodificarEntidadesXml(std::string_view texto);
// The accented-letter entities (and "&#45;") as characters and a bare "&"
// as "&amp;"; markup and the XML entities are kept. What every reader does
// to a note's XML before parsing it (nfse/framework/EntidadesXml.h).
std::string NormatizarEntidadesTexto(std::string_view texto);
// Every "&" that does not start an entity ("&name;", "&#n;", "&#xh;") as "&amp;".
std::string EscaparEComercialSolto(std::string_view texto);
// Every entity of the text decoded once, markup included, then every bare
// "&" escaped again: for a service whose escaped answer holds an ampersand
// its own escaping missed (the decoding of DecodificarEntidadesXml keeps
// such an answer as text, since it does not read as a document).
std::string DecodificarTudoEscaparSolto(std::string_view texto);

// The first XML declaration ("<?" to the next "?>") removed.
std::string RemoverDeclaracaoXml(std::string_view texto);
// Every copy of the first XML declaration removed (replies that repeat it
// before each document they hold).
std::string RemoverDeclaracoesIguais(std::string_view texto);
// LF, CR, TAB, "&#xD;", "&#xd;", "&#13;", "&amp;lt;" and "&amp;gt;" removed;
// "<br >" and "<br>" become ";".
std::string RetirarQuebrasDeLinha(std::string_view texto);
// The prefixes "ns1:".."ns5:", "tc:", "ii:", "p1:", "nfse:", "m:" removed
// from start and end tags.
std::string RetirarPrefixosPadrao(std::string_view texto);
// Line breaks removed, then blanks before "<" and after ">".
std::string RetirarEspacosEntreTags(std::string_view texto);
// Every "<![CDATA[" and "]]>" of a section that holds the reply's answer
// removed, so an answer wrapped in CDATA becomes markup; a note's section
// stays.
std::string RetirarMarcasCDATA(std::string_view texto);
// DecodificarEntidadesXml, then RetirarQuebrasDeLinha: the step of a
// service whose escaped answers need both. In this order a "<" or ">" typed
// in a note's text, which the escaped answer carries as "&amp;lt;", is
// "&lt;" by the time the line breaks go; the other way round, the
// line-break step would take it away with the "&amp;lt;" it removes.
std::string DecodificarRetirarQuebras(std::string_view texto);
// "&lt;", "&gt;" and "&quot;" as characters.
std::string RestaurarMenorMaiorAspas(std::string_view texto);
// The declaration removed, the text as UTF-8 (Windows-1252 bytes converted)
// and, when it holds a tag, the UTF-8 declaration in front.
std::string RecodificarUtf8ComDeclaracao(std::string_view texto);
// A text that declares UTF-8 unchanged; any other as RecodificarUtf8ComDeclaracao,
// always with the declaration.
std::string GarantirXmlUtf8(std::string_view texto);

// Steps with a parameter, named by template arguments so that a dialect
// still lists a plain function: ConteudoDoElemento<"return">,
// ConteudoDoElementoOuVazio<"EnviarLoteRpsEnvio">,
// ConteudoEscapadoDecodificado<"return">,
// TrocarQuebrasDeLinha<"\\s\\n">, SubstituirTexto<"de", "para">.
template <std::size_t N>
struct TTextoFixo {
  char v[N];
  constexpr TTextoFixo(const char (&s)[N]) { std::copy_n(s, N, v); }
  constexpr std::string_view sv() const { return {v, N - 1}; }
};

// The content of the first element of that name (any prefix, letter case
// ignored); the text unchanged when there is none.
std::string ExtrairConteudoElemento(std::string_view texto, std::string_view nome);
// The same, but empty when there is no such element.
std::string ConteudoElementoOuVazio(std::string_view texto, std::string_view nome);
// CR LF and CR become LF, then LF becomes the marker; a blank text stays.
std::string TrocarQuebrasDeLinhaPor(std::string_view texto, std::string_view marca);

// The content of the first element of that name, when it is escaped markup
// of one or more elements in a row (several notes, say), as that markup,
// decoded once; the text unchanged otherwise.
std::string DecodificarConteudoEscapado(std::string_view texto, std::string_view nome);

template <TTextoFixo Nome>
std::string ConteudoEscapadoDecodificado(std::string_view texto) {
  return DecodificarConteudoEscapado(texto, Nome.sv());
}
template <TTextoFixo Nome>
std::string ConteudoDoElemento(std::string_view texto) {
  return ExtrairConteudoElemento(texto, Nome.sv());
}
template <TTextoFixo Nome>
std::string ConteudoDoElementoOuVazio(std::string_view texto) {
  return ConteudoElementoOuVazio(texto, Nome.sv());
}
template <TTextoFixo Marca>
std::string TrocarQuebrasDeLinha(std::string_view texto) {
  return TrocarQuebrasDeLinhaPor(texto, Marca.sv());
}
std::string SubstituirTodos(std::string_view texto, std::string_view de, std::string_view para);
// A reply of plain text (one without both "<" and ">": a server's error
// line, a bearer token) as the message of a document the reply step reads:
// AAbre, the text with "<", ">" and a bare "&" escaped, AFecha. A reply with
// markup stays as it is. EmbrulharTexto<"<a><erro><descricao>", "</descricao></erro></a>">.
std::string EmbrulharTextoSimples(std::string_view texto, std::string_view abre, std::string_view fecha);
template <TTextoFixo Abre, TTextoFixo Fecha>
std::string EmbrulharTexto(std::string_view texto) {
  return EmbrulharTextoSimples(texto, Abre.sv(), Fecha.sv());
}
template <TTextoFixo De, TTextoFixo Para>
std::string SubstituirTexto(std::string_view texto) {
  return SubstituirTodos(texto, De.sv(), Para.sv());
}

}  // namespace nfse::limpeza
