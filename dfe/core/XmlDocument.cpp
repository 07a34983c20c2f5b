/*
 * Wraps a libxml2 document in owner objects: TVORuXmlDocument owns the xmlDoc and the root
 * wrapper, and each TVORuXmlNode wraps its children, attributes and namespace declarations lazily,
 * on first access, into lists that own those wrappers. Destroying a wrapper frees its library
 * node, attribute or declaration, unless EsquecerConteudo or Esquecer first nulled its pointer.
 * Every edit calls Mudou, which clears the document's as-read flag set by LoadFromXml. While that
 * flag holds, the Oferecido/Entregue paths pass the text with DocumentoComoRelido's result to
 * OferecerDocumentoLido, and LoadFromXml tries TomarDocumentoLido before parsing. Nodes are
 * serialised by a local writer matching xmlNodeDumpOutput, with the library as fallback.
 */
#include "dfe/core/XmlDocument.h"

#include <libxml/chvalid.h>
#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlsave.h>

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>
#include <utility>

#include "dfe/core/DocumentoLido.h"
#include "dfe/core/XmlLibrary.h"
#include "platform/Errors.h"
#include "platform/Text.h"

namespace dfe {

namespace {

// The pointer is into the string's own buffer, so it is valid only while that string lives
// unchanged.
const xmlChar* X(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }

// A null library string reads as "".
std::string FromXml(const xmlChar* s) { return s ? std::string(reinterpret_cast<const char*>(s)) : std::string(); }

// True when the value is a CDATA section, or the sections a "]]>" inside
// one is written as, one right after the other and nothing around them;
// ATexto gets the text they hold.
bool TextoDeCDATA(std::string_view valor, std::string& ATexto) {
  constexpr std::string_view abre = "<![CDATA[", fecha = "]]>";
  // Example: "<![CDATA[a]]]]><![CDATA[>b]]>" yields "a]]" then ">b", joined to "a]]>b", which is
  // how the writer below splits a "]]>" inside a section.
  if (!valor.starts_with(abre)) return false;
  std::string texto;
  while (!valor.empty()) {
    // Anything between or after sections, e.g. "<![CDATA[a]]>x", makes the whole value plain text.
    if (!valor.starts_with(abre)) return false;
    // The search starts past the opener, so the "]]>" is looked for only in the section's body.
    const std::size_t fim = valor.find(fecha, abre.size());
    if (fim == std::string_view::npos) return false;
    texto.append(valor.substr(abre.size(), fim - abre.size()));
    valor.remove_prefix(fim + fecha.size());
  }
  // ATexto is left untouched when the function answers false.
  ATexto = std::move(texto);
  return true;
}

// Takes a string the library allocated and frees it.
std::string TakeXml(xmlChar* s) {
  std::string out = FromXml(s);
  // The copy is taken before the free, so the result never refers to library memory.
  if (s) xmlFree(s);
  return out;
}

// The Portuguese message of a failed parse or copy, with the place of the
// fault when the parser knows it (the parser's own English text never
// reaches a user).
std::string ErrorOr(const std::string& fallback) {
  const xmlError* err = xmlGetLastError();
  // With no recorded error the fallback goes out unchanged, so callers that reset the error first
  // (Xml, SaveToFile) report only their own failure.
  if (err == nullptr || err->code == XML_ERR_OK) return fallback;
  std::string msg = fallback;
  // The period is moved past the place: "Documento XML inválido." becomes "Documento XML inválido
  // (linha 3, coluna 7)."; int2 holds the column of a parser error.
  if (!msg.empty() && msg.back() == '.') msg.pop_back();
  if (err->line > 0) {
    msg += " (linha " + std::to_string(err->line);
    if (err->int2 > 0) msg += ", coluna " + std::to_string(err->int2);
    msg += ")";
  }
  return msg + ".";
}

// ---- writing a node out

// The writing of a node below is the library's (xmlNodeDumpOutput without
// formatting, as OuterXml always did) byte for byte, made in one pass
// straight into the string; a node it does not take (a DTD in the
// document, a node kind of no element's content, an attribute's bytes the
// library would report) is left to the library whole.

// The bytes that stop a run of text written as it is: the end of the
// string and what is escaped (in a text; in an attribute's value also
// quotes, line feeds, tabs and, where referenced, bytes past ASCII).
struct TParadas {
  // Tables indexed by byte; '\0' stops in all three, so the scanning loops end at the terminator
  // without a length.
  bool texto[256] = {};
  bool atributo[256] = {};
  bool atributoAscii[256] = {};
  constexpr TParadas() {
    for (unsigned char c : {'\0', '<', '>', '&', '\r'}) texto[c] = atributo[c] = atributoAscii[c] = true;
    for (unsigned char c : {'"', '\n', '\t'}) atributo[c] = atributoAscii[c] = true;
    // With references on, every byte past ASCII stops the run so it can be decoded and written as
    // a reference.
    for (int c = 0x80; c < 0x100; ++c) atributoAscii[c] = true;
  }
};
constexpr TParadas kParadas;

// Text content: "<", ">", "&" and carriage returns escaped.
void EscreverTexto(std::string& out, const xmlChar* texto) {
  const xmlChar* p = texto;
  for (;;) {
    const xmlChar* q = p;
    while (!kParadas.texto[*q]) ++q;
    out.append(reinterpret_cast<const char*>(p), static_cast<std::size_t>(q - p));
    switch (*q) {
      case '\0':
        return;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      // Only '\r' reaches here, the other stops having their own cases.
      default:
        out += "&#13;";
        break;
    }
    // Skips the escaped byte and resumes the run after it.
    p = q + 1;
  }
}

void EscreverReferenciaHex(std::string& out, unsigned valor) {
  char buf[16];
  // E.g. 0xE9 gives "&#xE9;"; the largest character, "&#x10FFFF;", fits the 16 bytes.
  const int n = std::snprintf(buf, sizeof buf, "&#x%X;", valor);
  out.append(buf, static_cast<std::size_t>(n));
}

// An attribute's text: the text escapes, quotes, line feeds and tabs, and,
// when the document names no encoding, each character past ASCII as a
// character reference. False on bytes that are no character (the library
// reports them as it writes).
bool EscreverTextoDeAtributo(std::string& out, const xmlChar* texto, bool referencias) {
  const unsigned char* cur = texto;
  while (*cur) {
    const unsigned char* inicio = cur;
    const bool* paradas = referencias ? kParadas.atributoAscii : kParadas.atributo;
    while (!paradas[*cur] || (*cur >= 0x80 && cur[1] == 0)) ++cur;
    out.append(reinterpret_cast<const char*>(inicio), static_cast<std::size_t>(cur - inicio));
    switch (*cur) {
      case 0:
        return true;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\n':
        out += "&#10;";
        break;
      case '\r':
        out += "&#13;";
        break;
      case '\t':
        out += "&#9;";
        break;
      default: {
        // The library's reading of UTF-8 here, continuation bytes taken as
        // they come.
        unsigned valor = 0;
        int tamanho = 1;
        // A continuation byte (0x80 to 0xBF) in lead position is no character: false sends the
        // node to the library.
        if (*cur < 0xC0) {
          return false;
        } else if (*cur < 0xE0) {
          // Example: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9; cur[1] is known non-zero from the
          // scan.
          valor = ((cur[0] & 0x1Fu) << 6) | (cur[1] & 0x3Fu);
          tamanho = 2;
        } else if (*cur < 0xF0 && cur[2] != 0) {
          valor = ((cur[0] & 0x0Fu) << 12) | ((cur[1] & 0x3Fu) << 6) | (cur[2] & 0x3Fu);
          tamanho = 3;
        } else if (*cur < 0xF8 && cur[2] != 0 && cur[3] != 0) {
          valor = ((cur[0] & 0x07u) << 18) | ((cur[1] & 0x3Fu) << 12) | ((cur[2] & 0x3Fu) << 6) | (cur[3] & 0x3Fu);
          tamanho = 4;
        }
        // Also rejects lead bytes of 0xF8 and up, and values outside XML's characters such as
        // surrogates.
        if (tamanho == 1 || !xmlIsCharQ(valor)) return false;
        EscreverReferenciaHex(out, valor);
        cur += tamanho;
        // continue skips the single-byte step at the loop's end, as the whole sequence was
        // consumed.
        continue;
      }
    }
    ++cur;
  }
  return true;
}

void EscreverNome(std::string& out, xmlNodePtr no) {
  if (no->ns && no->ns->prefix) {
    out += reinterpret_cast<const char*>(no->ns->prefix);
    out += ':';
  }
  out += reinterpret_cast<const char*>(no->name);
}

// A namespace name between the quotes the library picks for it.
void EscreverAspeado(std::string& out, const xmlChar* valor) {
  const std::string_view v(reinterpret_cast<const char*>(valor));
  // A value without '"' is double-quoted, one with '"' but no '\'' single-quoted, one with both
  // double-quoted with "&quot;".
  if (v.find('"') == std::string_view::npos) {
    out.append("\"").append(v).append("\"");
  } else if (v.find('\'') == std::string_view::npos) {
    out.append("'").append(v).append("'");
  } else {
    out += '"';
    for (char c : v) c == '"' ? out.append("&quot;") : out.append(1, c);
    out += '"';
  }
}

// Declared ahead because elements and their children call each other.
bool EscreverElemento(std::string& out, xmlNodePtr no);

bool EscreverNoAqui(std::string& out, xmlNodePtr no) {
  switch (no->type) {
    case XML_ELEMENT_NODE:
      return EscreverElemento(out, no);
    case XML_TEXT_NODE:
      // A text node without content writes nothing.
      if (!no->content) return true;
      // Text marked for unescaped output is left to the library, which writes it as it is.
      if (no->name == xmlStringTextNoenc) return false;
      EscreverTexto(out, no->content);
      return true;
    case XML_CDATA_SECTION_NODE: {
      // An empty section is still written, as an empty section.
      if (!no->content || !*no->content) {
        out += "<![CDATA[]]>";
        return true;
      }
      // A "]]>" inside ends one section and opens the next after its "]]".
      std::string_view resto(reinterpret_cast<const char*>(no->content));
      // Example: "a]]>b" is written as "<![CDATA[a]]]]><![CDATA[>b]]>", each section ending just
      // before the ">".
      for (std::size_t fim; (fim = resto.find("]]>")) != std::string_view::npos; resto.remove_prefix(fim + 2))
        out.append("<![CDATA[").append(resto.substr(0, fim + 2)).append("]]>");
      if (!resto.empty()) out.append("<![CDATA[").append(resto).append("]]>");
      return true;
    }
    case XML_COMMENT_NODE:
      // A comment without content writes nothing at all.
      if (no->content) out.append("<!--").append(reinterpret_cast<const char*>(no->content)).append("-->");
      return true;
    case XML_PI_NODE:
      out.append("<?").append(reinterpret_cast<const char*>(no->name));
      if (no->content) out.append(" ").append(reinterpret_cast<const char*>(no->content));
      out += "?>";
      return true;
    case XML_ENTITY_REF_NODE:
      out.append("&").append(reinterpret_cast<const char*>(no->name)).append(";");
      return true;
    // Any other kind inside an element makes the whole node the library's to write.
    default:
      return false;
  }
}

bool EscreverElemento(std::string& out, xmlNodePtr no) {
  out += '<';
  EscreverNome(out, no);
  for (xmlNsPtr ns = no->nsDef; ns; ns = ns->next) {
    // Skipped: declarations of another kind, those without a URI, and the reserved "xml" prefix.
    if (ns->type != XML_LOCAL_NAMESPACE || !ns->href || (ns->prefix && xmlStrEqual(ns->prefix, BAD_CAST "xml")))
      continue;
    out += " xmlns";
    if (ns->prefix) out.append(":").append(reinterpret_cast<const char*>(ns->prefix));
    out += '=';
    EscreverAspeado(out, ns->href);
  }
  for (xmlAttrPtr a = no->properties; a; a = a->next) {
    out += ' ';
    if (a->ns && a->ns->prefix) out.append(reinterpret_cast<const char*>(a->ns->prefix)).append(":");
    out.append(reinterpret_cast<const char*>(a->name)).append("=\"");
    // Characters past ASCII become references only when the attribute has no document or its
    // document declares no encoding.
    const bool referencias = !a->doc || !a->doc->encoding;
    for (xmlNodePtr c = a->children; c; c = c->next) {
      // Only text and entity references of an attribute are written; other child kinds are passed
      // over.
      if (c->type == XML_TEXT_NODE) {
        if (c->content && !EscreverTextoDeAtributo(out, c->content, referencias)) return false;
      } else if (c->type == XML_ENTITY_REF_NODE) {
        out.append("&").append(reinterpret_cast<const char*>(c->name)).append(";");
      }
    }
    out += '"';
  }
  // A childless element is self-closing; DumpNode sends the node to the library when empty tags
  // must be written out.
  if (!no->children) {
    out += "/>";
    return true;
  }
  out += '>';
  for (xmlNodePtr c = no->children; c; c = c->next) {
    // A tree whose links disagree is the library's to write.
    if (c->parent != no || !EscreverNoAqui(out, c)) return false;
  }
  out += "</";
  EscreverNome(out, no);
  out += '>';
  return true;
}

// Serialises one node without formatting (as xmlNodeDump does), straight
// into the string: no library buffer of the whole text to copy from. With
// room reserved for the size expected, a text of megabytes is not copied
// into twice its room as it grows; room left over by far goes.
std::string DumpNode(xmlDocPtr doc, xmlNodePtr node, std::size_t reserva = 0) {
  std::string out;
  out.reserve(reserva);
  // The local writer is used only when empty tags need no end tag, the document has no internal
  // DTD and the node is of a kind it handles.
  const bool nossa = !xmlSaveNoEmptyTags && !(doc && xmlGetIntSubset(doc)) &&
                     (node->type == XML_ELEMENT_NODE || node->type == XML_TEXT_NODE ||
                      node->type == XML_CDATA_SECTION_NODE || node->type == XML_COMMENT_NODE ||
                      node->type == XML_PI_NODE || node->type == XML_ENTITY_REF_NODE);
  if (!nossa || !EscreverNoAqui(out, node)) {
    out.clear();
    // The lambda captures nothing, so it converts to the plain callback pointer the output buffer
    // needs; answering with the full length tells the library each write succeeded.
    const auto escrever = [](void* contexto, const char* bytes, int tamanho) {
      static_cast<std::string*>(contexto)->append(bytes, static_cast<std::size_t>(tamanho));
      return tamanho;
    };
    xmlOutputBufferPtr saida = xmlOutputBufferCreateIO(escrever, nullptr, &out, nullptr);
    if (!saida) throw EVORuXmlException("Erro ao serializar o nó XML.");
    // Level 0 and format 0: no indentation and no added line breaks.
    xmlNodeDumpOutput(saida, doc, node, 0, 0, nullptr);
    // Closing flushes whatever the buffer still holds into out.
    xmlOutputBufferClose(saida);
  }
  // Example: 1,048,576 bytes reserved for a 102,400-byte text exceed 2 * 102,400 + 4096 = 208,896,
  // so the excess is released.
  if (out.capacity() > 2 * out.size() + 4096) out.shrink_to_fit();
  return out;
}

// Calls fn on the node, its attributes and every descendant element and
// attribute (entity contents excluded: they belong to the entity).
template <class Fn>
void ForEachNsHolder(xmlNodePtr node, Fn fn) {
  if (!node) return;
  // fn gets a reference to the field, so it can repoint the namespace in place.
  fn(node->ns);
  if (node->type == XML_ELEMENT_NODE)
    for (xmlAttrPtr a = node->properties; a; a = a->next) fn(a->ns);
  // Children of an entity reference are the entity's and are left alone.
  if (node->type == XML_ENTITY_REF_NODE) return;
  for (xmlNodePtr c = node->children; c; c = c->next) ForEachNsHolder(c, fn);
}

// Moves every reference to `from` within the subtree to `to` (nullptr allowed).
void RedirectNamespace(xmlNodePtr node, xmlNsPtr from, xmlNsPtr to) {
  ForEachNsHolder(node, [&](xmlNsPtr& ns) {
    // Only the pointer fields change; the declarations themselves are neither freed nor moved.
    if (ns == from) ns = to;
  });
}

// Removes the declaration from the element's declaration chain.
void UnlinkNsDef(xmlNodePtr node, xmlNsPtr ns) {
  // Only elements carry a chain of declarations.
  if (!node || node->type != XML_ELEMENT_NODE) return;
  xmlNsPtr prev = nullptr;
  for (xmlNsPtr cur = node->nsDef; cur; prev = cur, cur = cur->next) {
    if (cur != ns) continue;
    if (prev)
      prev->next = cur->next;
    else
      node->nsDef = cur->next;
    // The removed declaration keeps no link into the chain it left.
    cur->next = nullptr;
    return;
  }
}

// Kinds whose children get no wrappers: an entity reference's children are the entity's, and
// attributes, DTDs and entity declarations hold no element content.
bool HasChildWrappers(xmlNodePtr node) {
  return node->type != XML_ENTITY_REF_NODE && node->type != XML_ATTRIBUTE_NODE &&
         node->type != XML_DTD_NODE && node->type != XML_ENTITY_DECL;
}

}  // namespace

// ---------------------------------------------------------------- lists

namespace {

// An element's Name and LocalName, read in place (the searches below look
// at every child of a node, and a reader searches at every field).
std::string_view NomeDoElemento(const TVORuXmlNode* n) {
  const xmlNodePtr no = n->XmlNode();
  // Anything but an element gives "", which no name searched for matches; the view lives only
  // while the node keeps its name.
  if (no->type != XML_ELEMENT_NODE || !no->name) return {};
  return reinterpret_cast<const char*>(no->name);
}
std::string_view NomeLocal(std::string_view nome) {
  // "nfe:infNFe" gives "infNFe"; a name without a colon is kept whole.
  const std::size_t doisPontos = nome.find(':');
  return doisPontos == std::string_view::npos ? nome : nome.substr(doisPontos + 1);
}
bool ElementoDeNome(const TVORuXmlNode* n, std::string_view name) {
  return n->XmlNode()->type == XML_ELEMENT_NODE && NomeDoElemento(n) == name;
}
bool ElementoDeNomeLocal(const TVORuXmlNode* n, std::string_view name) {
  return n->XmlNode()->type == XML_ELEMENT_NODE && NomeLocal(NomeDoElemento(n)) == name;
}

}  // namespace

// Matches the name as written, prefix included: Find("infNFe") does not match "nfe:infNFe", while
// FindAnyNs("infNFe") does.
TVORuXmlNode* TVORuXMLNodeList::Find(std::string_view name) const {
  for (auto* n : *this)
    if (ElementoDeNome(n, name)) return n;
  return nullptr;
}

TVORuXmlNode* TVORuXMLNodeList::FindAnyNs(std::string_view name) const {
  for (auto* n : *this)
    if (ElementoDeNomeLocal(n, name)) return n;
  return nullptr;
}

TVORuXmlNodeArray TVORuXMLNodeList::FindAll(std::string_view name) const {
  TVORuXmlNodeArray out;
  for (auto* n : *this)
    if (ElementoDeNome(n, name)) out.push_back(n);
  return out;
}

TVORuXmlNodeArray TVORuXMLNodeList::FindAllAnyNs(std::string_view name) const {
  TVORuXmlNodeArray out;
  for (auto* n : *this)
    if (ElementoDeNomeLocal(n, name)) out.push_back(n);
  return out;
}

// The first attribute whose Name() equals the text, Name() being the name without prefix.
TVORuXmlAttribute* TVORuXMLAttributeList::Items(std::string_view name) const {
  for (auto* a : *this)
    if (a->Name() == name) return a;
  return nullptr;
}

// Declares on the owning element and also puts the element into that namespace; a blank prefix
// makes it the default namespace.
TVORuXmlNamespace* TVORuXMLNamespaceList::Add(const std::string& ANamespace, const std::string& APrefix) {
  if (platform::Trim(ANamespace).empty()) throw EVORuXmlException("Erro Namespace não pode ser vazio ou nulo");
  xmlNodePtr node = FParent->XmlNode();
  xmlNsPtr ns = xmlNewNs(node, X(ANamespace), platform::Trim(APrefix).empty() ? nullptr : X(APrefix));
  // The library refuses, among other cases, a prefix the element already declares.
  if (!ns) throw EVORuXmlException("Erro ao adicionar namespace");
  xmlSetNs(node, ns);
  return AddItem(std::make_unique<TVORuXmlNamespace>(FParent, ns));
}

// ---------------------------------------------------------------- attribute

TVORuXmlAttribute::TVORuXmlAttribute(TVORuXmlNode* parent, xmlAttrPtr attr)
    : FParentNode(parent), xmlAttInternal(attr) {}

TVORuXmlAttribute::~TVORuXmlAttribute() {
  // Removes the attribute from its element; wrappers whose pointer EsquecerConteudo nulled leave
  // it alone.
  if (xmlAttInternal) xmlRemoveProp(xmlAttInternal);
}

std::string TVORuXmlAttribute::Name() const { return FromXml(xmlAttInternal->name); }

void TVORuXmlAttribute::SetName(const std::string& value) {
  if (value.empty()) throw EVORuXmlException("O nome do atributo não pode ser vazio.");
  if (value == Name()) return;
  FParentNode->Mudou();
  xmlNodePtr node = FParentNode->XmlNode();
  // Renaming onto another attribute of the element merges the two: that one
  // goes, so that no two wrappers share one attribute.
  if (TVORuXmlAttribute* other = FParentNode->Attributes().Items(value); other && other != this)
    FParentNode->Attributes().Remove(other);
  // The content is read with entities substituted, then written under the new name before the old
  // attribute goes.
  std::string content = TakeXml(xmlNodeListGetString(node->doc, xmlAttInternal->children, 1));
  xmlAttrPtr renamed = xmlSetProp(node, X(value), X(content));
  if (!renamed) throw EVORuXmlException("Erro ao adicionar atributo");
  xmlRemoveProp(xmlAttInternal);
  xmlAttInternal = renamed;
}

std::string TVORuXmlAttribute::Content() const {
  return TakeXml(xmlGetNoNsProp(FParentNode->XmlNode(), xmlAttInternal->name));
}

void TVORuXmlAttribute::SetContent(const std::string& value) {
  FParentNode->Mudou();
  xmlNodePtr node = FParentNode->XmlNode();
  // An attribute in a namespace is set through that namespace; either call updates the same-named
  // attribute in place and returns it.
  xmlAttrPtr a = xmlAttInternal->ns ? xmlSetNsProp(node, xmlAttInternal->ns, xmlAttInternal->name, X(value))
                                    : xmlSetProp(node, xmlAttInternal->name, X(value));
  if (!a) throw EVORuXmlException("Erro ao adicionar atributo");
  xmlAttInternal = a;
}

// ---------------------------------------------------------------- namespace

TVORuXmlNamespace::TVORuXmlNamespace(TVORuXmlNode* parent, xmlNsPtr ns) : FParentNode(parent), xmlNsInternal(ns) {}

TVORuXmlNamespace::~TVORuXmlNamespace() {
  // Nulled by EsquecerConteudo: the declaration is left to whoever now holds the tree.
  if (!xmlNsInternal) return;
  xmlNodePtr node = FParentNode->XmlNode();
  UnlinkNsDef(node, xmlNsInternal);
  // Nothing may keep pointing at a freed declaration.
  RedirectNamespace(node, xmlNsInternal, nullptr);
  xmlFreeNs(xmlNsInternal);
}

std::string TVORuXmlNamespace::Prefixo() const { return FromXml(xmlNsInternal->prefix); }

std::string TVORuXmlNamespace::Content() const { return FromXml(xmlNsInternal->href); }

// Each setter passes the other value on unchanged, so Replace always gets both.
void TVORuXmlNamespace::SetPrefixo(const std::string& value) { Replace(Content(), value); }

void TVORuXmlNamespace::SetContent(const std::string& value) { Replace(value, Prefixo()); }

void TVORuXmlNamespace::Replace(const std::string& href, const std::string& prefix) {
  if (platform::Trim(href).empty()) throw EVORuXmlException("Erro Namespace não pode ser vazio ou nulo");
  FParentNode->Mudou();
  xmlNodePtr node = FParentNode->XmlNode();
  const bool noPrefix = platform::Trim(prefix).empty();
  for (xmlNsPtr cur = node->nsDef; cur; cur = cur->next) {
    if (cur == xmlNsInternal) continue;
    // Refuses a prefix (or, when blank, the default namespace) another declaration of the same
    // element already uses.
    if (noPrefix ? cur->prefix == nullptr : (cur->prefix && prefix == FromXml(cur->prefix)))
      throw EVORuXmlException("Erro ao adicionar namespace");
  }
  // Made with no element so the library links it nowhere; the splice below puts it in the old
  // one's place.
  xmlNsPtr fresh = xmlNewNs(nullptr, X(href), noPrefix ? nullptr : X(prefix));
  if (!fresh) throw EVORuXmlException("Erro ao adicionar namespace");
  xmlNsPtr old = xmlNsInternal;
  // Keeps the chain's order: with [a, old, b], fresh points at b and a at fresh.
  fresh->next = old->next;
  if (node->nsDef == old) {
    node->nsDef = fresh;
  } else {
    for (xmlNsPtr cur = node->nsDef; cur; cur = cur->next)
      if (cur->next == old) {
        cur->next = fresh;
        break;
      }
  }
  old->next = nullptr;
  // All uses in the subtree move to the new declaration before the old one is freed.
  RedirectNamespace(node, old, fresh);
  xmlFreeNs(old);
  xmlNsInternal = fresh;
}

// ---------------------------------------------------------------- node

TVORuXmlNode::TVORuXmlNode(TVORuXmlDocument* xmlDoc, xmlNodePtr xmlNode)
    : FXmlNode(nullptr),
      FXmlDoc(xmlDoc),
      FNamespaceList(this),
      FNodeList(this),
      FAttributeList(this),
      FNamespaceEnumerator(&FNamespaceList),
      FNodeEnumerator(&FNodeList),
      FAttributeEnumerator(&FAttributeList) {
  // The node pointer is stored only after both checks, so a refused wrapper holds nothing its
  // destructor would free.
  if (!xmlDoc) throw EVORuXmlException("XmlDocument não pode ser nulo.");
  if (!xmlNode) throw EVORuXmlException("XmlNode não pode ser nulo.");
  FXmlNode = xmlNode;
}

void TVORuXmlNode::WrapChildren() const {
  if (FChildrenWrapped) return;
  // Set before wrapping and for every kind, so later calls return at once even for nodes without
  // child wrappers.
  FChildrenWrapped = true;
  if (!FXmlNode || !HasChildWrappers(FXmlNode)) return;
  std::size_t filhos = 0;
  // Counted first so the list is grown by one allocation.
  for (xmlNodePtr c = FXmlNode->children; c; c = c->next) ++filhos;
  FNodeList.FItems.reserve(filhos);
  for (xmlNodePtr c = FXmlNode->children; c; c = c->next)
    FNodeList.AddItem(std::make_unique<TVORuXmlNode>(FXmlDoc, c));
}

void TVORuXmlNode::WrapAttributes() const {
  if (FAttributesWrapped) return;
  FAttributesWrapped = true;
  // The wrappers keep a non-const parent, while this is called from const accessors.
  auto* self = const_cast<TVORuXmlNode*>(this);
  if (FXmlNode && FXmlNode->type == XML_ELEMENT_NODE)
    for (xmlAttrPtr a = FXmlNode->properties; a; a = a->next)
      FAttributeList.AddItem(std::make_unique<TVORuXmlAttribute>(self, a));
}

void TVORuXmlNode::WrapNamespaces() const {
  if (FNamespacesWrapped) return;
  FNamespacesWrapped = true;
  auto* self = const_cast<TVORuXmlNode*>(this);
  if (FXmlNode && FXmlNode->type == XML_ELEMENT_NODE)
    for (xmlNsPtr ns = FXmlNode->nsDef; ns; ns = ns->next)
      FNamespaceList.AddItem(std::make_unique<TVORuXmlNamespace>(self, ns));
}

TVORuXMLNamespaceList& TVORuXmlNode::Namespaces() {
  WrapNamespaces();
  return FNamespaceList;
}
TVORuXMLNodeList& TVORuXmlNode::Childrens() {
  WrapChildren();
  return FNodeList;
}
TVORuXMLAttributeList& TVORuXmlNode::Attributes() {
  WrapAttributes();
  return FAttributeList;
}
const TVORuXMLNamespaceList& TVORuXmlNode::Namespaces() const {
  WrapNamespaces();
  return FNamespaceList;
}
const TVORuXMLNodeList& TVORuXmlNode::Childrens() const {
  WrapChildren();
  return FNodeList;
}
const TVORuXMLAttributeList& TVORuXmlNode::Attributes() const {
  WrapAttributes();
  return FAttributeList;
}

TVORuXmlNode::~TVORuXmlNode() {
  // Child wrappers free their own nodes first; freeing this node's subtree before them would leave
  // them pointing at freed memory.
  FNodeList.ClearItems();
  FAttributeList.ClearItems();
  FNamespaceList.ClearItems();
  if (FXmlNode) {
    // Unlinked from its parent before the free, so the parent's child chain stays whole.
    xmlUnlinkNode(FXmlNode);
    xmlFreeNode(FXmlNode);
  }
}

std::string TVORuXmlNode::Name() const { return FromXml(FXmlNode->name); }

void TVORuXmlNode::SetName(const std::string& value) {
  if (value.empty()) throw EVORuXmlException("O nome do nó não pode ser vazio.");
  Mudou();
  // The whole name is replaced as written, prefix text included; the node's namespace is not
  // changed.
  xmlNodeSetName(FXmlNode, X(value));
}

std::string TVORuXmlNode::LocalName() const {
  std::string name = Name();
  auto colon = name.find(':');
  // "a:b" gives "b".
  return colon == std::string::npos ? name : name.substr(colon + 1);
}

std::string TVORuXmlNode::Content() const {
  // An element of one text (the value of a field) read in place, without the
  // library's copy of it.
  const xmlNodePtr filho = FXmlNode->type == XML_ELEMENT_NODE ? FXmlNode->children : nullptr;
  if (filho && !filho->next && (filho->type == XML_TEXT_NODE || filho->type == XML_CDATA_SECTION_NODE))
    return FromXml(filho->content);
  // Otherwise the library joins the text of every descendant, e.g. "<a>x<b>y</b></a>" gives "xy".
  return TakeXml(xmlNodeGetContent(FXmlNode));
}

void TVORuXmlNode::SetContent(const std::string& value) {
  Mudou();
  std::string inner;
  // A value made only of CDATA sections becomes one CDATA node of the joined text; any other value
  // is added as text and escaped on output.
  if (TextoDeCDATA(value, inner)) {
    xmlNodePtr cdata = xmlNewCDataBlock(FXmlNode->doc, X(inner), static_cast<int>(inner.size()));
    // A node the library does not attach is freed here, as nothing else owns it.
    if (cdata && !xmlAddChild(FXmlNode, cdata)) xmlFreeNode(cdata);
  } else {
    // The text is added after what the node holds (merged into a last text child), not in its
    // place.
    xmlNodeAddContentLen(FXmlNode, X(value), static_cast<int>(value.size()));
  }
  // Wraps only the nodes just added, if the children were wrapped already.
  WrapNewChildren();
}

void TVORuXmlNode::SetDocument(TVORuXmlDocument* doc) {
  FXmlDoc = doc;
  // Only children already wrapped are updated; unwrapped ones get the document when wrapped.
  for (auto* c : FNodeList) c->SetDocument(doc);
}

void TVORuXmlNode::WrapNewChildren() {
  if (!FChildrenWrapped || !HasChildWrappers(FXmlNode)) return;
  // Resumes after the last wrapped child; a text merged into that child adds no node and nothing
  // is wrapped.
  xmlNodePtr next = FNodeList.Count() > 0 ? FNodeList.Items(FNodeList.Count() - 1)->XmlNode()->next
                                          : FXmlNode->children;
  for (; next; next = next->next) FNodeList.AddItem(std::make_unique<TVORuXmlNode>(FXmlDoc, next));
}

std::string TVORuXmlNode::OuterXml() const { return DumpNode(FXmlNode->doc, FXmlNode); }
std::string TVORuXmlNode::OuterXml(std::size_t ATamanhoPrevisto) const {
  return DumpNode(FXmlNode->doc, FXmlNode, ATamanhoPrevisto);
}

std::string TVORuXmlNode::OuterXmlOferecido() const {
  std::string texto = OuterXml();
  // Only while the document is as read: the text goes out with DocumentoComoRelido's result for
  // this node.
  if (FXmlDoc && FXmlDoc->ComoLido()) OferecerDocumentoLido(texto, DocumentoComoRelido(FXmlNode, false));
  return texto;
}

std::string TVORuXmlNode::OuterXmlEntregue() {
  std::string texto = OuterXml();
  // Elsewhere the text is returned and the tree is left as it is.
  if (!FXmlDoc || !FXmlDoc->ComoLido() || FXmlNode->type != XML_ELEMENT_NODE || !FXmlNode->parent) return texto;
  // An empty element of the same name, with no namespace, takes the node's place in the tree.
  xmlNodePtr vazio = xmlNewDocNode(FXmlNode->doc, nullptr, FXmlNode->name, nullptr);
  if (!vazio) return texto;
  // What the node holds goes on in the library's tree, to be moved.
  EsquecerConteudo();
  xmlNodePtr no = FXmlNode;
  xmlReplaceNode(no, vazio);
  FXmlNode = vazio;
  if (xmlDocPtr relido = DocumentoComoRelido(no, true))
    OferecerDocumentoLido(texto, relido);
  else
    xmlFreeNode(no);
  return texto;
}

void TVORuXmlNode::EsquecerConteudo() {
  // Children forget recursively, so no wrapper below frees anything as the lists clear.
  for (auto* filho : FNodeList) filho->Esquecer();
  for (auto* atributo : FAttributeList) atributo->xmlAttInternal = nullptr;
  for (auto* declaracao : FNamespaceList) declaracao->xmlNsInternal = nullptr;
  FNodeList.ClearItems();
  FAttributeList.ClearItems();
  FNamespaceList.ClearItems();
  // The next access wraps afresh from FXmlNode.
  FChildrenWrapped = FAttributesWrapped = FNamespacesWrapped = false;
}

void TVORuXmlNode::Esquecer() {
  EsquecerConteudo();
  // With no node the destructor frees nothing, leaving the library node to whoever holds it.
  FXmlNode = nullptr;
}

void TVORuXmlNode::Mudou() {
  // Any edit ends the as-read state, so the reuse paths see that the tree no longer matches the
  // text read.
  if (FXmlDoc) FXmlDoc->FComoLido = false;
}

std::string TVORuXmlNode::InnerXml() const {
  WrapChildren();
  std::string out;
  // Each child serialised on its own and joined; for a kind without child wrappers the result is
  // "".
  for (auto* child : FNodeList) out += DumpNode(FXmlNode->doc, child->XmlNode());
  return out;
}

TVORuXmlNodeType TVORuXmlNode::NodeType() const {
  int t = static_cast<int>(FXmlNode->type);
  // Library node kinds 1 to 21 map to the enum by number; any other gives ntUnknown.
  return t >= 1 && t <= 21 ? static_cast<TVORuXmlNodeType>(t) : TVORuXmlNodeType::ntUnknown;
}

TVORuXmlNode* TVORuXmlNode::AddChild(const std::string& AName, const std::string& ANamespace,
                                     const std::string& APrefix) {
  return AppendChild(FXmlDoc->CreateElement(AName, ANamespace, APrefix));
}

TVORuXmlNode* TVORuXmlNode::AppendChild(std::unique_ptr<TVORuXmlNode> ANode) {
  if (!ANode || !ANode->FXmlNode) return nullptr;
  Mudou();
  // The existing children are wrapped before the node is added, so the lazy wrap cannot wrap the
  // new node a second time.
  WrapChildren();  // the children there before, so that the new one is wrapped once
  xmlNodePtr original = ANode->FXmlNode;
  xmlNodePtr kept = xmlAddChild(FXmlNode, original);
  if (!kept) return nullptr;  // refused: the wrapper goes and frees its node
  if (kept != original) {
    // The library merged a text node into an existing one and freed it.
    ANode->ReleaseXmlNode();
    for (auto* child : FNodeList)
      if (child->XmlNode() == kept) return child;
    return nullptr;
  }
  // A node made by another document's wrapper is made to point at this one.
  ANode->SetDocument(FXmlDoc);
  return FNodeList.AddItem(std::move(ANode));
}

void TVORuXmlNode::SetAttribute(const std::string& AName, const std::string& AContent) {
  if (AName.empty()) throw EVORuXmlException("Erro ao adicionar atributo");
  Mudou();
  WrapAttributes();
  // An existing attribute of that name without a namespace is updated in place and returned, and
  // the loop below finds its wrapper.
  xmlAttrPtr a = xmlSetProp(FXmlNode, X(AName), X(AContent));
  if (!a) throw EVORuXmlException("Erro ao adicionar atributo");
  for (auto* existing : FAttributeList)
    if (existing->XmlAttr() == a) return;
  FAttributeList.AddItem(std::make_unique<TVORuXmlAttribute>(this, a));
}

void TVORuXmlNode::SetNamespace(const std::string& AHref, const std::string& APrefix) {
  if (platform::Trim(AHref).empty()) throw EVORuXmlException("Erro Namespace não pode ser vazio ou nulo");
  if (FXmlNode->type != XML_ELEMENT_NODE) throw EVORuXmlException("Erro ao adicionar namespace");
  Mudou();
  WrapNamespaces();
  // Only declares the namespace: unlike TVORuXMLNamespaceList::Add, the element's own namespace is
  // not set to it.
  xmlNsPtr ns = xmlNewNs(FXmlNode, X(AHref), platform::Trim(APrefix).empty() ? nullptr : X(APrefix));
  if (!ns) throw EVORuXmlException("Erro ao adicionar namespace");
  FNamespaceList.AddItem(std::make_unique<TVORuXmlNamespace>(this, ns));
}

void TVORuXmlNode::ImportXml(const std::string& AXmlString) {
  if (AXmlString.empty()) return;
  Mudou();
  // Wrapped in one element so a text of several top-level elements parses as one document.
  xmlDocPtr temp = ParseXmlMemorySafely("<a>" + AXmlString + "</a>");
  if (!temp) throw EVORuXmlException(ErrorOr("Erro ao importar o XML."));
  std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> guard(temp, xmlFreeDoc);
  xmlNodePtr wrapper = xmlDocGetRootElement(temp);
  // Only element children are taken: for "<x/>text<y/>", x and y are appended and the text
  // dropped.
  for (xmlNodePtr c = wrapper ? wrapper->children : nullptr; c; c = c->next) {
    if (c->type != XML_ELEMENT_NODE) continue;
    // A deep copy into this document; the guard frees the parsed text on every path, throws
    // included.
    xmlNodePtr copy = xmlDocCopyNode(c, FXmlNode->doc, 1);
    if (!copy) throw EVORuXmlException(ErrorOr("Erro ao importar o XML."));
    AppendChild(std::make_unique<TVORuXmlNode>(FXmlDoc, copy));
  }
}

void TVORuXmlNode::ClearChildren() {
  // Wrapped first so that clearing the list destroys a wrapper for every child, each freeing its
  // node.
  WrapChildren();
  FNodeList.ClearItems();
}

bool TVORuXmlNode::GetNextChild(TVORuXmlNode*& ANode) {
  WrapChildren();
  // The enumerator keeps its place between calls; at the end the out parameter is nullptr.
  bool ok = FNodeEnumerator.MoveNext();
  ANode = ok ? FNodeEnumerator.Current() : nullptr;
  return ok;
}

bool TVORuXmlNode::GetNextAttribute(TVORuXmlAttribute*& AAttribute) {
  WrapAttributes();
  bool ok = FAttributeEnumerator.MoveNext();
  AAttribute = ok ? FAttributeEnumerator.Current() : nullptr;
  return ok;
}

bool TVORuXmlNode::GetNextNamespace(TVORuXmlNamespace*& ANamespace) {
  WrapNamespaces();
  bool ok = FNamespaceEnumerator.MoveNext();
  ANamespace = ok ? FNamespaceEnumerator.Current() : nullptr;
  return ok;
}

int32_t TVORuXmlNode::AsInteger() const {
  std::string text = platform::Trim(Content());
  int32_t value = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (!text.empty() && *first == '+') ++first;
  // A leading "+" is allowed; "1.5" and "3000000000" (beyond 32 bits) throw EConvertError.
  auto [ptr, ec] = std::from_chars(first, last, value);
  if (text.empty() || ec != std::errc() || ptr != last)
    throw EConvertError("'" + text + "' não é um número inteiro válido");
  return value;
}

double TVORuXmlNode::AsDouble() const {
  std::string text = platform::Trim(Content());
  double value = 0;
  // Only "." is a separator and no "+" is taken: "1,5" and "+1" throw EConvertError.
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || ptr != text.data() + text.size())
    throw EConvertError("'" + text + "' não é um número válido");
  return value;
}

platform::TDateTime TVORuXmlNode::AsDateTime(std::string_view Format) const {
  // The trimmed content read with the given format; AsDate and AsTime keep its date and time
  // parts.
  return platform::StrToDateTimeFmt(platform::Trim(Content()), Format);
}

platform::TDateTime TVORuXmlNode::AsDate(std::string_view Format) const {
  return platform::DateOf(AsDateTime(Format));
}

platform::TDateTime TVORuXmlNode::AsTime(std::string_view Format) const {
  return platform::TimeOf(AsDateTime(Format));
}

// ---------------------------------------------------------------- document

TVORuXmlDocument::TVORuXmlDocument(const std::string& AName, const std::string& ANamespace,
                                   const std::string& APrefix)
    : FSaveOptions{TSaveOption::soFormat, TSaveOption::soAsXML} {
  // The library is prepared before its first call; the default save options are soFormat and
  // soAsXML.
  EnsureXmlLibrary();
  xmlDocInternal = xmlNewDoc(BAD_CAST "1.0");
  if (!xmlDocInternal) throw EVORuXmlException(ErrorOr("Erro ao criar o documento XML."));
  // No root is made when the name is empty.
  if (!AName.empty()) SetRoot(CreateElement(AName, ANamespace, APrefix));
}

TVORuXmlDocument::~TVORuXmlDocument() {
  // The root wrapper frees the root node before the document that held it goes.
  xmlRootElement.reset();
  if (xmlDocInternal) xmlFreeDoc(xmlDocInternal);
}

std::string TVORuXmlDocument::Name() const { return xmlDocInternal ? FromXml(BAD_CAST xmlDocInternal->name) : ""; }

void TVORuXmlDocument::SetRoot(std::unique_ptr<TVORuXmlNode> ANode) {
  FComoLido = false;
  if (ANode && ANode.get() == xmlRootElement.get()) {
    // The wrapper is already owned as root; releasing keeps the second owner from destroying it.
    ANode.release();  // already the root; keep the one owner
    return;
  }
  // The old root wrapper frees its node before the new root is linked.
  xmlRootElement.reset();
  if (!ANode) return;
  xmlRootElement = std::move(ANode);
  xmlRootElement->SetDocument(this);
  // The library makes the node the document's root.
  xmlDocSetRootElement(xmlDocInternal, xmlRootElement->XmlNode());
}

// Frees the root; the library document stays.
void TVORuXmlDocument::Clear() { xmlRootElement.reset(); }

std::unique_ptr<TVORuXmlNode> TVORuXmlDocument::CreateElement(const std::string& AName,
                                                              const std::string& ANamespace,
                                                              const std::string& APrefix) {
  if (AName.empty()) throw EVORuXmlException("O nome do nó não pode ser vazio.");
  xmlNodePtr node = xmlNewDocNode(xmlDocInternal, nullptr, X(AName), nullptr);
  if (!node) throw EVORuXmlException("XmlNode não pode ser nulo.");
  // The node belongs to the document but hangs nowhere; the returned wrapper frees it if it is
  // never attached.
  auto wrapper = std::make_unique<TVORuXmlNode>(this, node);
  if (!ANamespace.empty()) wrapper->SetNamespace(ANamespace, APrefix);
  return wrapper;
}

std::unique_ptr<TVORuXmlNode> TVORuXmlDocument::CreateCDATA(const std::string& AContent) {
  // The text is kept as given; a "]]>" inside is split only when written.
  xmlNodePtr node = xmlNewCDataBlock(xmlDocInternal, X(AContent), static_cast<int>(AContent.size()));
  if (!node) throw EVORuXmlException("XmlNode não pode ser nulo.");
  return std::make_unique<TVORuXmlNode>(this, node);
}

void TVORuXmlDocument::ReplaceDocument(xmlDocPtr doc) {
  xmlNodePtr root = xmlDocGetRootElement(doc);
  if (!root) {
    // The document is freed before the throw; this document stays as it was.
    xmlFreeDoc(doc);
    throw EVORuXmlException(ErrorOr("Documento XML sem elemento raiz."));
  }
  xmlRootElement.reset();
  if (xmlDocInternal) xmlFreeDoc(xmlDocInternal);
  xmlDocInternal = doc;
  // Only the root is wrapped now; its children are wrapped on first access.
  xmlRootElement = std::make_unique<TVORuXmlNode>(this, root);
}

void TVORuXmlDocument::LoadFromXml(std::string_view AXmlDocument) {
  if (platform::TrimmedView(AXmlDocument).empty()) throw EVORuXmlException("Documento XML vazio.");
  // A document TomarDocumentoLido gives for the text is used without parsing.
  xmlDocPtr doc = TomarDocumentoLido(AXmlDocument);
  if (!doc) {
    std::string recusa;
    doc = ParseXmlMemorySafely(AXmlDocument, &recusa);
    // The parser's own refusal text, when given, is preferred to the library's last error.
    if (!doc) throw EVORuXmlException(recusa.empty() ? ErrorOr("Documento XML inválido.") : recusa);
  }
  ReplaceDocument(doc);
  // Set only after success, so a failed load leaves the flag as it was.
  FComoLido = true;
}

std::string TVORuXmlDocument::EntregarComoTexto(TVORuXmlNode* ANo, std::size_t ATamanhoPrevisto) {
  std::string texto = ANo->OuterXml(ATamanhoPrevisto);
  // The reuse path is taken only when the node belongs to this document and the document is as
  // read.
  const bool comoLido = FComoLido && ANo->Document() == this;
  xmlNodePtr no = ANo->XmlNode();
  // The wrappers go; their nodes stay in the library's tree, to be moved.
  if (xmlRootElement) xmlRootElement->Esquecer();
  xmlRootElement.reset();
  // The old document is freed on return or throw, after the reuse call has run.
  std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> anterior(xmlDocInternal, xmlFreeDoc);
  xmlDocInternal = xmlNewDoc(BAD_CAST "1.0");
  FComoLido = false;
  if (comoLido) OferecerDocumentoLido(texto, DocumentoComoRelido(no, true));
  // Thrown only after the old tree was already let go; the document is empty either way.
  if (!xmlDocInternal) throw EVORuXmlException("Erro ao criar o documento XML.");
  return texto;
}

void TVORuXmlDocument::LoadFromFile(const std::string& AFilename) {
  // Read in binary, so line ends reach the parser as they are in the file.
  std::ifstream in(AFilename, std::ios::binary);
  if (!in) throw EVORuXmlException("Não foi possível abrir o arquivo XML: " + AFilename);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Only a failed read counts; the end of the file ending the read is normal.
  if (in.bad()) throw EVORuXmlException("Não foi possível ler o arquivo XML: " + AFilename);
  LoadFromXml(bytes);
}

void TVORuXmlDocument::LoadFromStream(std::istream& AStream) {
  // The stream is read to its end before parsing.
  std::string bytes((std::istreambuf_iterator<char>(AStream)), std::istreambuf_iterator<char>());
  LoadFromXml(bytes);
}

std::string TVORuXmlDocument::Xml() const {
  // Cleared so that ErrorOr reports only errors of this save.
  xmlResetLastError();
  xmlBufferPtr buf = xmlBufferCreate();
  if (!buf) throw EVORuXmlException("Erro ao serializar o documento XML.");
  std::unique_ptr<xmlBuffer, void (*)(xmlBufferPtr)> guard(buf, xmlBufferFree);
  xmlSaveCtxtPtr ctx = xmlSaveToBuffer(buf, "UTF-8", FSaveOptions.Mask());
  if (!ctx) throw EVORuXmlException(ErrorOr("Erro ao serializar o documento XML."));
  long written = xmlSaveDoc(ctx, xmlDocInternal);
  // The close is checked too, as it flushes what is still buffered.
  int closed = xmlSaveClose(ctx);
  if (written < 0 || closed < 0) throw EVORuXmlException(ErrorOr("Erro ao serializar o documento XML."));
  // Copied with the buffer's length, not up to a terminator.
  return std::string(reinterpret_cast<const char*>(xmlBufferContent(buf)),
                     static_cast<std::size_t>(xmlBufferLength(buf)));
}

void TVORuXmlDocument::SaveToFile(const std::string& AFilename) const {
  xmlResetLastError();
  // Written in UTF-8 with the same save options as Xml.
  xmlSaveCtxtPtr ctx = xmlSaveToFilename(AFilename.c_str(), "UTF-8", FSaveOptions.Mask());
  if (!ctx) throw EVORuXmlException(ErrorOr("Não foi possível gravar o arquivo XML: " + AFilename));
  long written = xmlSaveDoc(ctx, xmlDocInternal);
  int closed = xmlSaveClose(ctx);
  if (written < 0 || closed < 0)
    throw EVORuXmlException(ErrorOr("Não foi possível gravar o arquivo XML: " + AFilename));
}

// The same text Xml gives, written to the stream.
void TVORuXmlDocument::SaveToStream(std::ostream& AStream) const { AStream << Xml(); }

}  // namespace dfe
