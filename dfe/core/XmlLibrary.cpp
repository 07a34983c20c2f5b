#include "dfe/core/XmlLibrary.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>

#include "platform/XmlSemDtd.h"

namespace dfe {

namespace {

std::once_flag gInitOnce;
xmlExternalEntityLoader gPreviousLoader = nullptr;
// Set while a document from outside is being parsed on this thread.
thread_local bool gRefuseExternal = false;

xmlParserInputPtr GuardedLoader(const char* url, const char* id, xmlParserCtxtPtr ctxt) {
  if (gRefuseExternal) {
    // A document from outside asked for a DTD or entity of its own choosing:
    // nothing is opened, neither a local file nor an address.
    return nullptr;
  }
  return gPreviousLoader ? gPreviousLoader(url, id, ctxt) : nullptr;
}

class RefuseExternalScope {
 public:
  RefuseExternalScope() : FPrevious(gRefuseExternal) { gRefuseExternal = true; }
  ~RefuseExternalScope() { gRefuseExternal = FPrevious; }
  RefuseExternalScope(const RefuseExternalScope&) = delete;
  RefuseExternalScope& operator=(const RefuseExternalScope&) = delete;

 private:
  bool FPrevious;
};

void InitLibrary() {
  xmlInitParser();  // sets up encodings, globals and threads as well
  gPreviousLoader = xmlGetExternalEntityLoader();
  xmlSetExternalEntityLoader(GuardedLoader);
}

// libxml2 writes a namespace name back as it reads it, a "<" included, so
// the text of a document declaring such a name, or of any of its elements,
// would not read as XML again. A "<" is no part of a URI: such a document
// is refused as it is read. Walks the elements in document order without
// recursion (a document may nest deep).
bool NamespaceNamesWritable(xmlDocPtr doc) {
  const xmlNodePtr root = xmlDocGetRootElement(doc);
  for (xmlNodePtr n = root; n;) {
    if (n->type == XML_ELEMENT_NODE) {
      for (xmlNsPtr ns = n->nsDef; ns; ns = ns->next)
        if (ns->href && xmlStrchr(ns->href, '<')) return false;
      if (n->children) {
        n = n->children;
        continue;
      }
    }
    while (n != root && !n->next) n = n->parent;
    if (n == root) break;
    n = n->next;
  }
  return true;
}

}  // namespace

void EnsureXmlLibrary() { std::call_once(gInitOnce, InitLibrary); }

int SafeParseOptions() {
  return XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
}

xmlDocPtr ParseXmlMemorySafely(std::string_view bytes, std::string* recusa) {
  EnsureXmlLibrary();
  xmlResetLastError();
  if (recusa) recusa->clear();
  RefuseExternalScope guard;
  std::string motivo;
  xmlDocPtr doc = platform::LerXmlSemDtd(bytes, SafeParseOptions(), &motivo);
  if (!motivo.empty() && recusa) *recusa = "Documento XML recusado: " + motivo + ".";
  if (doc && !NamespaceNamesWritable(doc)) {
    xmlFreeDoc(doc);
    return nullptr;
  }
  return doc;
}

bool ParseXmlSaxSafely(std::initializer_list<std::string_view> pieces, xmlSAXHandler& sax, void* user) {
  EnsureXmlLibrary();
  xmlResetLastError();
  RefuseExternalScope guard;
  xmlParserCtxtPtr ctxt = xmlCreatePushParserCtxt(&sax, user, nullptr, 0, nullptr);
  if (!ctxt) return false;
  xmlCtxtUseOptions(ctxt, SafeParseOptions());
  constexpr std::size_t kPedaco = 64 * 1024;
  bool parou = false;
  // Each piece is looked over before the parser has it (platform/XmlSemDtd.h).
  platform::TVigiaXml vigia;
  for (std::string_view piece : pieces) {
    for (std::size_t i = 0; i < piece.size() && !parou; i += kPedaco) {
      const std::size_t n = std::min(kPedaco, piece.size() - i);
      parou = !vigia.Ler(piece.substr(i, n)) || xmlParseChunk(ctxt, piece.data() + i, static_cast<int>(n), 0) != 0 ||
              ctxt->disableSAX;
    }
  }
  if (!parou) xmlParseChunk(ctxt, nullptr, 0, 1);
  const bool wellFormed = !parou && ctxt->wellFormed && !ctxt->disableSAX;
  xmlFreeParserCtxt(ctxt);
  return wellFormed;
}

}  // namespace dfe
