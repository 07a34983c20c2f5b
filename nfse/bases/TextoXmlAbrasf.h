#pragma once
// Text operations the ABRASF providers share on the messages they build and
// the replies they read: escaping of the values put into a request, and the
// decoding of character entities of a reply, done exactly once so that a
// note text that itself holds "&lt;" or "&amp;" keeps the reply readable.
#include <string>
#include <string_view>

#include "dfe/core/XmlDocument.h"
#include "dfe/core/XmlTipos.h"
#include "platform/DateTime.h"

namespace nfse {

// ---- Reading replies: every element is the first direct child of that
// local name, whatever its prefix; a missing one reads as empty. ----

dfe::TVORuXmlNode* Filho(const dfe::TVORuXmlNode* no, std::string_view nome);
// The first of the names that exists.
dfe::TVORuXmlNode* FilhoOu(const dfe::TVORuXmlNode* no, std::string_view nome, std::string_view alternativa);
// The trimmed text of the child; empty when missing.
std::string TextoFilho(const dfe::TVORuXmlNode* no, std::string_view nome);
// The child read as a date (tcDat) or date-time (tcDatHor); 0 when missing.
platform::TDateTime DataFilho(const dfe::TVORuXmlNode* no, std::string_view nome, dfe::TVORuTipoCampo tipo);
// The trimmed value of the attribute; empty when missing.
std::string AtributoDe(const dfe::TVORuXmlNode* no, std::string_view nome);
// The element with its tags, carrying the namespace declarations it
// inherits from its ancestors, so that it stands as a document of its own.
std::string XmlCompleto(const dfe::TVORuXmlNode* no);

// The value as element content or attribute value: "&", "<", ">", the double
// quote and the apostrophe written as entities.
std::string EscaparValorXml(std::string_view valor);

// The named entities of the accented Portuguese letters ("&eacute;" ...),
// which are no XML entities, replaced by their letters (UTF-8). The XML
// entities and the numeric references stay as written.
std::string DecodificarLetrasAcentuadas(std::string_view texto);

// A note's XML made ready for the parser, decoding nothing twice: the
// accented-letter entities become letters, the XML entities and numeric
// references stay, and an "&" that starts no entity is written "&amp;".
std::string NormatizarEntidadesXml(std::string_view texto);

// Line feeds, carriage returns, tabs and their references ("&#xD;",
// "&#xd;", "&#13;") removed, "<br>" and "<br >" turned into ";". Escaped
// "<" and ">" inside texts are kept (they are text, not line breaks).
std::string RetirarQuebrasDeLinhaXml(std::string_view texto);

// One decoding pass over the text: "&amp;", "&lt;", "&gt;", "&quot;",
// "&#39;", "&#45;", "&apos;" and the accented-letter entities replaced by
// their characters, left to right, each replacement final ("&amp;lt;" gives
// "&lt;", never "<").
std::string DecodificarEntidadesUmaVez(std::string_view texto);

// A reply that carries its answer as an XML document escaped as the text of
// an element (the "outputXML" of the ABRASF SOAP bindings): the escaped
// document becomes the element's children, decoded once by the XML parser,
// so that the escapes inside the answer's own texts survive. The accented
// letter entities are decoded at both levels. A reply that holds no escaped
// document comes back with only its letter entities decoded; a reply that is
// no well-formed XML gets one decoding pass (DecodificarEntidadesUmaVez).
std::string DesembrulharXmlEscapado(std::string_view resposta);

}  // namespace nfse
