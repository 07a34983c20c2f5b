#include "dfe/core/SchemasOficiais.h"

#include <libxml/tree.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>

#include "dfe/core/XmlLibrary.h"
#include "platform/ArquivoSecreto.h"
#include "platform/Errors.h"
#include "resources/Resources.h"

namespace dfe {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPastaSchemas = "Schemas/";

// The whole content of a file; nullopt when it cannot be opened or read.
std::optional<std::string> ConteudoDoArquivoSchema(const fs::path& arquivo) {
  std::ifstream in(arquivo, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

// Whether the file at `destino` may stay as it is. The program's own copy
// stays; so does a schema put there by hand (a newer one wins over the
// embedded). What cannot serve any validation is written again: a file that
// cannot be read, an empty one, and a schema that is not a well-formed XML
// document, as an earlier program stopped by a power cut before its write
// reached the disk could have left. A schema the safe parser refuses for
// what it declares (a document type) is well formed as far as this check
// goes: never one the program wrote, so one put there by hand, and kept.
bool SchemaServe(const fs::path& destino, const std::string& embutido) {
  const std::optional<std::string> bytes = ConteudoDoArquivoSchema(destino);
  if (!bytes) return false;
  if (*bytes == embutido) return true;
  if (bytes->find_first_not_of(" \t\r\n") == std::string::npos) return false;
  if (destino.extension() != ".xsd") return true;
  std::string recusa;
  xmlDocPtr doc = ParseXmlMemorySafely(*bytes, &recusa);
  if (!doc) return !recusa.empty();
  xmlFreeDoc(doc);
  return true;
}

}  // namespace

std::vector<std::string> ArquivosSchemasOficiais() {
  std::vector<std::string> nomes;
  for (std::string& nome : resources::Names())
    if (nome.starts_with(kPastaSchemas)) nomes.push_back(std::move(nome));
  std::sort(nomes.begin(), nomes.end());
  return nomes;
}

std::vector<std::string> InstalarSchemasOficiais(const fs::path& pastaAplicacao) {
  std::vector<std::string> falhas;
  for (const std::string& nome : ArquivosSchemasOficiais()) {
    const fs::path destino = pastaAplicacao / fs::path(nome);
    const auto bytes = resources::Find(nome);
    if (!bytes) {
      falhas.push_back("Schema " + nome + ": não encontrado no programa");
      continue;
    }
    if (SchemaServe(destino, *bytes)) continue;
    // Written whole beside its name, synced, renamed over it and its folder
    // synced: once the start is past, a power cut leaves the schema whole.
    try {
      platform::GravarArquivoInteiro(destino, *bytes, false);
    } catch (const EVORuException& e) {
      falhas.push_back("Schema " + nome + ": " + e.what());
    }
  }
  return falhas;
}

}  // namespace dfe
