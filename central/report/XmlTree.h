#pragma once
// Read-only view of a fiscal document's XML: elements are found by their
// local names (namespaces ignored), texts come back trimmed, and a missing
// element gives an empty text, so the renderers read optional groups plainly.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "central/report/RenderError.h"

struct _xmlNode;
struct _xmlDoc;

namespace central::report {

class XmlNode {
 public:
  XmlNode() = default;
  explicit XmlNode(const _xmlNode* node) : node_(node) {}

  explicit operator bool() const { return node_ != nullptr; }
  std::string Name() const;  // local name

  // The element at `path` ("a/b/c": local names of children, one level each);
  // an empty path is the element itself.
  XmlNode Child(std::string_view path) const;
  // Trimmed text of the element at `path`; empty when it is missing.
  std::string Text(std::string_view path = {}) const;
  std::string Attr(const char* name) const;
  // Children with the local name `name` (all element children when empty).
  std::vector<XmlNode> Children(std::string_view name = {}) const;
  // First element named `name` below this one, in document order.
  XmlNode Descendant(std::string_view name) const;
  // Every element named `name` below this one, in document order.
  std::vector<XmlNode> Descendants(std::string_view name) const;

 private:
  const _xmlNode* node_ = nullptr;
};

// A document refused before it was read: it declares a document type (a
// DTD, entities) or its markup passes a bound (platform/XmlSemDtd.h).
// what() names the refusal; Motivo() is the reason alone, to follow a
// document's name.
class XmlRecusado : public RenderError {
 public:
  XmlRecusado(const std::string& what, std::string motivo) : RenderError(what), motivo_(std::move(motivo)) {}
  const std::string& Motivo() const { return motivo_; }

 private:
  std::string motivo_;
};

class XmlTree {
 public:
  // Parses the bytes without reaching the network and without expanding
  // entities. Throws RenderError when they are not well-formed XML, and
  // XmlRecusado, before anything is read, when they declare a document type
  // or their markup passes a bound.
  explicit XmlTree(const std::string& bytes);
  ~XmlTree();
  XmlTree(const XmlTree&) = delete;
  XmlTree& operator=(const XmlTree&) = delete;

  XmlNode Root() const;

 private:
  _xmlDoc* doc_ = nullptr;
};

}  // namespace central::report
