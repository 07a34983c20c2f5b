/*
 * Wraps a libxml2 document for the renderers. XmlTree parses the stored bytes through the platform
 * reader that refuses document types, and it owns the result; XmlNode is a copyable, borrowed
 * pointer into that document, with lookups by local name. Child walks a path one level at a time
 * and takes the first match at each level. Text and Attr copy libxml2's strings, free them and
 * trim the copy, while Descendant and Descendants share one depth-first search. Nodes point into
 * memory that the tree's destructor frees, so no XmlNode may outlive its XmlTree; a null node
 * answers every lookup with an empty result.
 */
#include "central/report/XmlTree.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>
#include <mutex>

#include "platform/XmlSemDtd.h"

namespace central::report {
namespace {

// libxml2 keeps the name without its prefix, so this match ignores namespaces. Text, comment and
// other non-element nodes never match.
bool NameIs(const xmlNode* n, std::string_view name) {
  return n->type == XML_ELEMENT_NODE && name == reinterpret_cast<const char*>(n->name);
}

// Strips only space, tab, CR and LF. A string made only of these gives an empty result.
std::string Trim(const std::string& s) {
  auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  auto e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// Preorder walk: each element child is tested first and then searched, so when collecting, the
// descendants of a match are searched too, and nested elements of the same name come parent first.
// In firstOnly mode the search stops at the first hit at any depth, and the check after the
// recursion keeps later siblings from being searched once a deeper call has found one.
void Collect(const xmlNode* n, std::string_view name, std::vector<XmlNode>& out, bool firstOnly) {
  for (auto* c = n->children; c; c = c->next) {
    if (c->type != XML_ELEMENT_NODE) continue;
    if (NameIs(c, name)) {
      out.emplace_back(c);
      if (firstOnly) return;
    }
    Collect(c, name, out, firstOnly);
    if (firstOnly && !out.empty()) return;
  }
}

}  // namespace

std::string XmlNode::Name() const { return node_ ? reinterpret_cast<const char*>(node_->name) : ""; }

// Each step takes the first child with that name. For "a/b", that is the first a, then the first b
// inside it; a later a that holds a b is not tried. A missing step leaves cur null, which gives an
// empty node.
XmlNode XmlNode::Child(std::string_view path) const {
  const xmlNode* cur = node_;
  while (cur && !path.empty()) {
    auto slash = path.find('/');
    auto step = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    const xmlNode* next = nullptr;
    for (auto* c = cur->children; c && !next; c = c->next)
      if (NameIs(c, step)) next = c;
    cur = next;
  }
  return XmlNode(cur);
}

std::string XmlNode::Text(std::string_view path) const {
  auto n = Child(path);
  if (!n.node_) return {};
  // xmlNodeGetContent joins the text of the element and of all its descendants into a buffer that
  // libxml2 allocates, so the copy is taken and the buffer freed before trimming.
  xmlChar* t = xmlNodeGetContent(n.node_);
  std::string s = t ? reinterpret_cast<const char*>(t) : "";
  xmlFree(t);
  return Trim(s);
}

std::string XmlNode::Attr(const char* name) const {
  if (!node_) return {};
  xmlChar* v = xmlGetProp(node_, reinterpret_cast<const xmlChar*>(name));
  std::string s = v ? reinterpret_cast<const char*>(v) : "";
  xmlFree(v);
  return Trim(s);
}

std::vector<XmlNode> XmlNode::Children(std::string_view name) const {
  std::vector<XmlNode> out;
  if (!node_) return out;
  for (auto* c = node_->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE && (name.empty() || NameIs(c, name))) out.emplace_back(c);
  return out;
}

XmlNode XmlNode::Descendant(std::string_view name) const {
  std::vector<XmlNode> out;
  if (node_) Collect(node_, name, out, true);
  return out.empty() ? XmlNode() : out.front();
}

std::vector<XmlNode> XmlNode::Descendants(std::string_view name) const {
  std::vector<XmlNode> out;
  if (node_) Collect(node_, name, out, false);
  return out;
}

XmlTree::XmlTree(const std::string& bytes) {
  // call_once runs the parser setup a single time, even when several threads build trees at once.
  static std::once_flag once;
  std::call_once(once, [] { xmlInitParser(); });
  std::string recusa;
  doc_ = platform::LerXmlSemDtd(bytes, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOBLANKS,
                                &recusa);
  // The refusal is checked first, so a refused document raises XmlRecusado with its reason rather
  // than the generic error for unreadable XML.
  if (!recusa.empty()) throw XmlRecusado("o XML armazenado do documento " + recusa, recusa);
  // A parse with no root element counts as unreadable. The document is freed here because the
  // destructor does not run when the constructor throws.
  if (!doc_ || !xmlDocGetRootElement(doc_)) {
    if (doc_) xmlFreeDoc(doc_);
    throw RenderError("o XML armazenado do documento está ilegível");
  }
}

XmlTree::~XmlTree() { xmlFreeDoc(doc_); }

XmlNode XmlTree::Root() const { return XmlNode(xmlDocGetRootElement(doc_)); }

}  // namespace central::report
