#include "dfe/core/XmlLibrary.h"

#include <libxml/parser.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>

#include <climits>
#include <mutex>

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

}  // namespace

void EnsureXmlLibrary() { std::call_once(gInitOnce, InitLibrary); }

int SafeParseOptions() {
  return XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
}

xmlDocPtr ParseXmlMemorySafely(std::string_view bytes) {
  EnsureXmlLibrary();
  xmlResetLastError();
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return nullptr;
  RefuseExternalScope guard;
  return xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                       SafeParseOptions());
}

}  // namespace dfe
