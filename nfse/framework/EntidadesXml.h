#pragma once
// Entities of NFS-e texts, decoded exactly once. A note's XML reaches its
// reader as markup whose texts are escaped once ("a &lt; b", "A &amp; B"):
// the XML parser decodes those. What the parser does not know is the named
// entities of the accented letters ("&ccedil;") some services write, and a
// bare "&" some services leave; the readers turn only those into text the
// parser takes, so a "<", ">" or "&" typed in a note stays that character.
// The reply clean-ups of the dialects (nfse/bases/LimpezasRetorno.h) decode
// with the same pass.
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace nfse::entidades {

// An entity reference and the character(s) it stands for.
using TEntidade = std::pair<std::string_view, std::string_view>;

// "&#45;" and the named entities of the accented letters (á Á â Â ã Ã à À é
// É ê Ê í Í ó Ó õ Õ ô Ô ú Ú ü Ü ç Ç), which never carry markup.
std::span<const TEntidade> Letras();

// One pass over the text: each entity reference of the tables is replaced
// by its characters and the result is never scanned again ("&amp;lt;" gives
// "&lt;"); any other reference ("&name;", "&#n;", "&#xh;") is kept; an "&"
// that starts none is kept or, with AEscaparSolto, written "&amp;".
std::string DecodificarUmaVez(std::string_view ATexto, bool AEscaparSolto,
                              std::initializer_list<std::span<const TEntidade>> ATabelas);

// What a reader does to a note's XML before parsing it: the accented-letter
// entities (and "&#45;") as characters and a bare "&" as "&amp;"; markup and
// the XML entities are kept for the parser.
std::string NormatizarEntidadesTexto(std::string_view ATexto);

// Line feeds, carriage returns, tabs and their references ("&#xD;",
// "&#xd;", "&#13;") removed, "<br>" and "<br >" turned into ";". Escaped
// text ("&amp;lt;", a "&lt;" typed in a note) is kept.
std::string RetirarQuebrasDeLinhaXml(std::string_view ATexto);

}  // namespace nfse::entidades
