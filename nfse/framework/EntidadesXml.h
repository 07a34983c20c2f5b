#pragma once
// Entities of NFS-e texts, decoded exactly once. A note's XML reaches its
// reader as markup whose texts are escaped once ("a &lt; b", "A &amp; B"):
// the XML parser decodes those. What the parser does not know is the named
// entities of the accented letters ("&ccedil;") some services write, and a
// bare "&" some services leave; the readers turn only those into text the
// parser takes, so a "<", ">" or "&" typed in a note stays that character.
// The reply clean-ups of the dialects (nfse/bases/LimpezasRetorno.h) decode
// with the same pass.
//
// A CDATA section holds either text, which reads exactly as written ("A & B
// < C; D" stays so, its "&" never escaped, its ";" never a line break, its
// "<p>A &amp; B</p>" never markup), or the markup of the reply's whole
// answer, which some services wrap so in place of escaping it and the reply
// clean-ups turn into markup. A section holds the answer when its content is
// markup (it starts with a tag and ends with one, blanks and a declaration
// aside) and it stands where the answer stands: alone in the text, or the
// whole content of elements that hold nothing else (the response and result
// elements of the SOAP body, "outputXML", "return"). A section inside the
// answer, inside a note or a message, has fields beside it: it holds text,
// whatever it looks like. Sections written one right after the other count
// as one: that is how "]]>" is written inside a section
// ("<![CDATA[a]]]]><![CDATA[>b]]>" holds "a]]>b"), so an answer wrapped in
// CDATA carries the CDATA text of its notes that way.
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nfse::entidades {

// An entity reference and the character(s) it stands for.
using TEntidade = std::pair<std::string_view, std::string_view>;

// "&#45;" and the named entities of the accented letters (á Á â Â ã Ã à À é
// É ê Ê í Í ó Ó õ Õ ô Ô ú Ú ü Ü ç Ç), which never carry markup.
std::span<const TEntidade> Letras();
// The entities of XML's own characters ("&amp;", "&lt;", "&gt;", "&quot;",
// "&#39;", "&apos;").
std::span<const TEntidade> EntidadesDoXml();

// The tables a decoding replaces the references of (flags, joined with |).
enum TTabelasEntidades : unsigned { kSemEntidades = 0, kEntidadesXml = 1, kEntidadesLetras = 2 };

// One pass over the text: each entity reference of the tables is replaced
// by its characters and the result is never scanned again ("&amp;lt;" gives
// "&lt;"); any other reference ("&name;", "&#n;", "&#xh;") is kept; an "&"
// that starts none is kept or, with AEscaparSolto, written "&amp;".
std::string DecodificarUmaVez(std::string_view ATexto, bool AEscaparSolto, unsigned ATabelas);
// The same pass, an "&" that starts no reference kept, in the text itself
// (no character is longer than its reference).
void DecodificarUmaVezNoLugar(std::string& ATexto, unsigned ATabelas);

// What a reader does to a note's XML before parsing it: the accented-letter
// entities (and "&#45;") as characters and a bare "&" as "&amp;"; markup and
// the XML entities are kept for the parser, and so is the text of a CDATA
// section.
std::string NormatizarEntidadesTexto(std::string_view ATexto);
// The same, with the texts of its CDATA sections (TextosCDATA) from the same
// reading of the text.
std::string NormatizarEntidadesTexto(std::string_view ATexto, std::vector<std::string>& ATextosCDATA);

// Line feeds, carriage returns, tabs and their references ("&#xD;",
// "&#xd;", "&#13;") removed, "<br>" and "<br >" turned into ";". Escaped
// text ("&amp;lt;", a "&lt;" typed in a note) and the text of a CDATA
// section are kept.
std::string RetirarQuebrasDeLinhaXml(std::string_view ATexto);

// ---- CDATA sections ----

// True when the text (after an optional declaration) is markup of one or
// more elements in a row, blanks between them and nothing else (one answer,
// or the several notes of a list that a service escapes without a root
// around them), that reads as the content of an element where it is put (no
// document type, no second declaration).
bool EhMarcacaoDeElementos(std::string_view ATexto);

// AAlterar applied to the text with the CDATA sections that hold text set
// aside: each comes back exactly as written, wherever AAlterar left its
// place (inside a section that AAlterar kept, written as a section inside a
// section is). AAlterar reaches the content of a section that holds the
// answer, which it gets as one section (the sections that continue it
// joined). Every text change of the reply clean-ups and the readers goes
// through here, so that no step alters the text of a CDATA section.
std::string ForaDosTextosCDATA(std::string_view ATexto,
                               const std::function<std::string(std::string_view)>& AAlterar);

// The same for a step that changes characters one by one, whatever they
// are (accents taken off, characters a code page lacks replaced): AAlterar
// gets the text in stretches, each between the places of two sections set
// aside, so that it never reaches one.
std::string ForaDosTextosCDATAPorTrechos(std::string_view ATexto,
                                        const std::function<std::string(std::string_view)>& AAlterar);

// The text of each CDATA section of the text that holds text, as the parser
// reads it (the sections that continue it joined), blanks around it
// trimmed; also those inside a section that holds the answer. Empty texts
// are left out.
std::vector<std::string> TextosCDATA(std::string_view ATexto);

// Every AMarca of the text as ATroca, except inside an occurrence of one of
// ATextos that holds AMarca (the text of a CDATA section, which reads as
// written). An empty AMarca changes nothing.
std::string TrocarForaDosTextos(std::string_view ATexto, std::string_view AMarca, std::string_view ATroca,
                                const std::vector<std::string>& ATextos);

}  // namespace nfse::entidades
