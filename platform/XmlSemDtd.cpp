#include "platform/XmlSemDtd.h"

#include <libxml/parser.h>

#include <algorithm>
#include <climits>
#include <cstring>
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

// From this size on a document is read a piece at a time.
constexpr std::size_t kLeituraEmPartes = 1 << 20;

}  // namespace

xmlDocPtr LerXmlSemDtd(std::string_view bytes, int opcoes, bool* declaraDtd) {
  bool dtd = false;
  if (declaraDtd) *declaraDtd = false;
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return nullptr;
  std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> ctxt(xmlNewParserCtxt(), xmlFreeParserCtxt);
  if (!ctxt || !ctxt->sax) return nullptr;
  ctxt->sax->internalSubset = RecusarDeclaracao;
  ctxt->_private = &dtd;
  xmlDocPtr doc = nullptr;
  if (bytes.size() < kLeituraEmPartes) {
    doc = xmlCtxtReadMemory(ctxt.get(), bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, opcoes);
  } else {
    // A large document is handed to the parser a piece at a time:
    // xmlCtxtReadMemory copies the whole text into a buffer of its own
    // first, as large as the document (a reply of megabytes) beside its tree.
    std::string_view resto = bytes;
    const auto ler = [](void* contexto, char* destino, int tamanho) -> int {
      auto* r = static_cast<std::string_view*>(contexto);
      const std::size_t n = std::min(r->size(), static_cast<std::size_t>(tamanho));
      std::memcpy(destino, r->data(), n);
      r->remove_prefix(n);
      return static_cast<int>(n);
    };
    doc = xmlCtxtReadIO(ctxt.get(), ler, nullptr, &resto, nullptr, nullptr, opcoes);
  }
  if (dtd) {
    if (doc) xmlFreeDoc(doc);
    if (declaraDtd) *declaraDtd = true;
    return nullptr;
  }
  return doc;
}

std::string TextoXmlComDtd() { return "declara DTD ou entidades (<!DOCTYPE>), que não são aceitas"; }

}  // namespace platform
