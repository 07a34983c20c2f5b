#include "platform/XmlSemDtd.h"

#include <libxml/parser.h>

#include <climits>
#include <memory>

namespace platform {

namespace {

// The parser's report of <!DOCTYPE name ...>, made before the internal
// subset (the entity declarations) is read: the parse ends there.
void RecusarDeclaracao(void* contexto, const xmlChar*, const xmlChar*, const xmlChar*) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(contexto);
  *static_cast<bool*>(ctxt->_private) = true;
  xmlStopParser(ctxt);
}

}  // namespace

xmlDocPtr LerXmlSemDtd(std::string_view bytes, int opcoes, bool* declaraDtd) {
  bool dtd = false;
  if (declaraDtd) *declaraDtd = false;
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return nullptr;
  std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> ctxt(xmlNewParserCtxt(), xmlFreeParserCtxt);
  if (!ctxt || !ctxt->sax) return nullptr;
  ctxt->sax->internalSubset = RecusarDeclaracao;
  ctxt->_private = &dtd;
  xmlDocPtr doc =
      xmlCtxtReadMemory(ctxt.get(), bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, opcoes);
  if (dtd) {
    if (doc) xmlFreeDoc(doc);
    if (declaraDtd) *declaraDtd = true;
    return nullptr;
  }
  return doc;
}

std::string TextoXmlComDtd() { return "declara DTD ou entidades (<!DOCTYPE>), que não são aceitas"; }

}  // namespace platform
