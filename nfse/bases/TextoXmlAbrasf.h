#pragma once
// Reading helpers the ABRASF 1.00 providers share on top of the message
// pieces (TextoMensagem.h) and the reply clean-ups (LimpezasRetorno.h):
// alternatives, dates and attributes of reply elements, an element as a
// document of its own, and the two text steps of the BHISS and CIGA replies.
#include <string>
#include <string_view>

#include "dfe/core/XmlDocument.h"
#include "dfe/core/XmlTipos.h"
#include "platform/DateTime.h"

namespace nfse {

// The first child of the first name that exists (any prefix).
dfe::TVORuXmlNode* FilhoOu(const dfe::TVORuXmlNode* no, std::string_view nome, std::string_view alternativa);
// The child read as a date (tcDat) or date-time (tcDatHor); 0 when missing.
platform::TDateTime DataFilho(const dfe::TVORuXmlNode* no, std::string_view nome, dfe::TVORuTipoCampo tipo);
// The trimmed value of the attribute; empty when missing.
std::string AtributoDe(const dfe::TVORuXmlNode* no, std::string_view nome);
// The element with its tags, carrying the namespace declarations it
// inherits from its ancestors, so that it stands as a document of its own.
std::string XmlCompleto(const dfe::TVORuXmlNode* no);

// Line feeds, carriage returns, tabs and their references ("&#xD;",
// "&#xd;", "&#13;") removed, "<br>" and "<br >" turned into ";". Escaped
// "<" and ">" inside texts are kept (they are text, not line breaks).
std::string RetirarQuebrasDeLinhaXml(std::string_view texto);

// One decoding pass over a plain text (not XML): "&amp;", "&lt;", "&gt;",
// "&quot;", "&#39;", "&#45;", "&apos;" and the accented-letter entities
// replaced by their characters, left to right, each replacement final
// ("&amp;lt;" gives "&lt;", never "<").
std::string DecodificarEntidadesUmaVez(std::string_view texto);

}  // namespace nfse
