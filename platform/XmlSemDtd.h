#pragma once
// Reading XML that comes from outside (a reply, a stored or queued document):
// a document that declares a document type (<!DOCTYPE ...>, and with it
// entities) is refused as soon as the declaration is met, before any of it
// is kept. No fiscal document, reply or request needs one, and entities
// repeated inside entities make a few kilobytes read as gigabytes.
#include <libxml/tree.h>

#include <string>
#include <string_view>

namespace platform {

// Parses the bytes as xmlReadMemory does with `opcoes` (the XML_PARSE_...
// options). nullptr when the text is not well formed or declares a document
// type; `declaraDtd`, when given, then says whether it was the declaration.
xmlDocPtr LerXmlSemDtd(std::string_view bytes, int opcoes, bool* declaraDtd = nullptr);

// What a refused declaration is told as, after the document's name:
// "declara DTD ou entidades (<!DOCTYPE>), que não são aceitas".
std::string TextoXmlComDtd();

}  // namespace platform
