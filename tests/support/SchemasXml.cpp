/*
 * Compiles XSD files once into a process-wide cache and finds, in an XML text, the elements those
 * schemas declare globally. The SchemaXsd constructor compiles a file with libxml2, then reads the
 * same file as plain XML to collect its target namespace and global element names, following
 * xs:include. MensagensNosSchemas parses the text and hands the root to Busca. Busca walks
 * elements depth first: it applies renames, matches namespace and name against each schema in
 * order, copies a match into a document of its own to validate it, and otherwise descends into
 * children or into text that itself looks like XML.
 */
#include "support/SchemasXml.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>

#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace testsupport {

namespace {

// Compared with a node's namespace href to recognize schema elements such as element and include.
constexpr const char* kXsd = "http://www.w3.org/2001/XMLSchema";

struct LiberaDoc {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using DocXml = std::unique_ptr<xmlDoc, LiberaDoc>;

// Trailing newlines and spaces are trimmed and messages are joined with newlines, so Erros gives
// one per line.
void JuntarErro(void* destino, const xmlError* erro) {
  auto* texto = static_cast<std::string*>(destino);
  if (!erro || !erro->message) return;
  std::string m = erro->message;
  while (!m.empty() && (m.back() == '\n' || m.back() == ' ')) m.pop_back();
  *texto += (texto->empty() ? "" : "\n") + m;
}

// NOERROR and NOWARNING keep libxml2 quiet on text that is not XML; the result is then a null
// DocXml.
DocXml Ler(std::string_view texto) {
  return DocXml(xmlReadMemory(texto.data(), static_cast<int>(texto.size()), "mensagem.xml", nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
}

// An absent attribute gives an empty string; the copy libxml2 returns is freed.
std::string Atributo(xmlNode* n, const char* nome) {
  xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(nome));
  std::string r = v ? reinterpret_cast<const char*>(v) : "";
  xmlFree(v);
  return r;
}

bool NoXsd(xmlNode* n, std::string_view local) {
  return n->type == XML_ELEMENT_NODE && n->ns && std::string_view(reinterpret_cast<const char*>(n->ns->href)) == kXsd &&
         std::string_view(reinterpret_cast<const char*>(n->name)) == local;
}

// The global elements of a schema file and of the files it includes.
void ElementosGlobais(const std::string& arquivo, std::vector<std::string>& nomes, std::string* nameSpace) {
  // An unreadable file adds no names. The namespace is taken only from the top file, since
  // includes get nullptr.
  DocXml doc(xmlReadFile(arquivo.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  xmlNode* raiz = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
  if (!raiz) return;
  if (nameSpace) *nameSpace = Atributo(raiz, "targetNamespace");
  // The folder keeps its trailing slash, so includes resolve relative to the including file:
  // "a/b/x.xsd" gives "a/b/". A path without a slash gives "".
  const std::string pasta = arquivo.substr(0, arquivo.find_last_of('/') + 1);
  for (xmlNode* n = raiz->children; n; n = n->next) {
    // Only direct children of the root are read, so elements declared inside types are not
    // counted.
    if (NoXsd(n, "element")) nomes.push_back(Atributo(n, "name"));
    if (NoXsd(n, "include")) ElementosGlobais(pasta + Atributo(n, "schemaLocation"), nomes, nullptr);
  }
}

std::string Local(xmlNode* n) { return reinterpret_cast<const char*>(n->name); }
std::string NameSpaceDe(xmlNode* n) { return n->ns && n->ns->href ? reinterpret_cast<const char*>(n->ns->href) : ""; }

std::string Texto(xmlNode* n) {
  xmlChar* c = xmlNodeGetContent(n);
  std::string r = c ? reinterpret_cast<const char*>(c) : "";
  xmlFree(c);
  return r;
}

bool TemFilhoElemento(xmlNode* n) {
  for (xmlNode* c = n->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE) return true;
  return false;
}

struct Busca {
  const std::vector<const SchemaXsd*>& schemas;
  const std::vector<std::pair<std::string, std::string>>& renomear;
  std::vector<MensagemXml>& achadas;

  void Em(xmlNode* n) {
    // The rename changes the node in the parsed tree before matching, so the schema is checked
    // against the new local name.
    for (const auto& [de, para] : renomear)
      if (Local(n) == de) xmlNodeSetName(n, reinterpret_cast<const xmlChar*>(para.c_str()));
    for (const SchemaXsd* s : schemas) {
      // The first schema that matches wins. An element with no namespace matches a schema whose
      // target namespace is empty.
      if (NameSpaceDe(n) != s->NameSpace() || !s->Declara(Local(n))) continue;
      DocXml copia(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
      // A deep copy becomes the root of a new document, so validation sees the message alone and
      // not its envelope.
      xmlDocSetRootElement(copia.get(), xmlDocCopyNode(n, copia.get(), 1));
      xmlChar* bytes = nullptr;
      int tamanho = 0;
      xmlDocDumpMemoryEnc(copia.get(), &bytes, &tamanho, "UTF-8");
      const std::string documento(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(tamanho));
      xmlFree(bytes);
      achadas.push_back({Local(n), s->Arquivo(), s->Erros(documento)});
      // A matched element is not searched further inside.
      return;
    }
    // A leaf's text content is already unescaped, which covers both escaped XML and CDATA.
    // Example: the text "  <ret…" has its first non-blank at index 2, so it is parsed from there.
    if (!TemFilhoElemento(n)) {
      const std::string texto = Texto(n);
      const auto inicio = texto.find_first_not_of(" \t\r\n");
      if (inicio != std::string::npos && texto[inicio] == '<') {
        if (DocXml interno = Ler(std::string_view(texto).substr(inicio))) {
          if (xmlNode* raiz = xmlDocGetRootElement(interno.get())) Em(raiz);
        }
      }
      return;
    }
    for (xmlNode* c = n->children; c; c = c->next)
      if (c->type == XML_ELEMENT_NODE) Em(c);
  }
};

}  // namespace

// A friend with a static maker, because De cannot build a SchemaXsd through the private
// constructor with make_unique.
struct SchemaXsdFabrica {
  static std::unique_ptr<SchemaXsd> Nova(const std::string& arquivo) {
    return std::unique_ptr<SchemaXsd>(new SchemaXsd(arquivo));
  }
};

SchemaXsd::SchemaXsd(std::string AArquivo) : FArquivo(std::move(AArquivo)) {
  std::string erros;
  xmlSchemaParserCtxt* parser = xmlSchemaNewParserCtxt(FArquivo.c_str());
  if (parser) {
    // Compile errors are gathered so the exception below can carry libxml2's text.
    xmlSchemaSetParserStructuredErrors(parser, reinterpret_cast<xmlStructuredErrorFunc>(JuntarErro), &erros);
    FSchema = xmlSchemaParse(parser);
    xmlSchemaFreeParserCtxt(parser);
  }
  if (!FSchema) throw std::runtime_error("o schema " + FArquivo + " não compila: " + erros);
  ElementosGlobais(FArquivo, FElementos, &FNameSpace);
}

SchemaXsd::~SchemaXsd() { xmlSchemaFree(static_cast<xmlSchema*>(FSchema)); }

// The map entry is created empty and then filled. A failed compile throws and leaves it empty, so
// a later call retries. Returned references stay valid because the objects live in unique_ptrs
// inside a static map.
const SchemaXsd& SchemaXsd::De(const std::string& AArquivo) {
  static std::mutex trava;
  static std::map<std::string, std::unique_ptr<SchemaXsd>> compilados;
  std::lock_guard<std::mutex> lock(trava);
  auto& s = compilados[AArquivo];
  if (!s) s = SchemaXsdFabrica::Nova(AArquivo);
  return *s;
}

bool SchemaXsd::Declara(std::string_view AElemento) const {
  for (const std::string& e : FElementos)
    if (e == AElemento) return true;
  return false;
}

std::string SchemaXsd::Erros(const std::string& ADocumento) const {
  DocXml doc = Ler(ADocumento);
  if (!doc) return "documento mal formado";
  std::string erros;
  xmlSchemaValidCtxt* v = xmlSchemaNewValidCtxt(static_cast<xmlSchema*>(FSchema));
  xmlSchemaSetValidStructuredErrors(v, reinterpret_cast<xmlStructuredErrorFunc>(JuntarErro), &erros);
  const int r = xmlSchemaValidateDoc(v, doc.get());
  xmlSchemaFreeValidCtxt(v);
  // A failed validation without messages still gives a non-empty result.
  if (r != 0 && erros.empty()) erros = "inválido";
  return erros;
}

std::vector<MensagemXml> MensagensNosSchemas(const std::string& ATexto, const std::vector<std::string>& ASchemas,
                                             const std::vector<std::pair<std::string, std::string>>& ARenomear) {
  std::vector<const SchemaXsd*> schemas;
  // Every schema is compiled before the text is parsed, so a schema that fails to compile throws
  // even for text that is not XML.
  for (const std::string& s : ASchemas) schemas.push_back(&SchemaXsd::De(s));
  std::vector<MensagemXml> achadas;
  DocXml doc = Ler(ATexto);
  xmlNode* raiz = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
  // Text with no root element gives an empty list.
  if (raiz) Busca{schemas, ARenomear, achadas}.Em(raiz);
  return achadas;
}

}  // namespace testsupport
