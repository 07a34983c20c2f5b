#pragma once
// Process-wide set-up of libxml2 and the one safe way of parsing documents
// that come from outside (replies, stored files, fragments).
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <initializer_list>
#include <string>
#include <string_view>

namespace dfe {

// Initialises libxml2 once per process (thread-safe; later calls cost a flag
// test). Every part of the system that uses libxml2 calls it first.
void EnsureXmlLibrary();

// Parser options for documents that come from outside: never reach the
// network, never load an external DTD or external entity, never substitute
// entities, and keep libxml2 from printing on stderr (the error is read back
// with xmlGetLastError()).
int SafeParseOptions();

// Parses bytes (UTF-8 unless the document declares another encoding) with
// SafeParseOptions(); returns nullptr on failure. A document that declares a
// document type (a DTD, entities) is refused as it is met, and one whose
// markup passes a bound (hundreds of attributes on one element ...) before
// the parser sees it (platform/XmlSemDtd.h); `recusa`, when given, then gets
// the reason in Portuguese ("Documento XML recusado: declara DTD ...",
// "Documento XML recusado: tem um elemento com mais de 256 atributos ..."); it stays empty for
// any other failure, which the library's last error tells. External DTDs and
// entities are refused for the duration of the call even if some caller
// changed the process-wide defaults.
xmlDocPtr ParseXmlMemorySafely(std::string_view bytes, std::string* recusa = nullptr);

// Reads the pieces, one after the other, as one document through the SAX
// handler `sax` (`user` its context) without building a tree, under the same
// options and refusals as ParseXmlMemorySafely; the bytes reach the parser a
// few kilobytes at a time (no copy of the whole text). True when the
// document is well formed (a handler may stop the parser with
// xmlStopParser, which makes it false).
bool ParseXmlSaxSafely(std::initializer_list<std::string_view> pieces, xmlSAXHandler& sax, void* user);

}  // namespace dfe
