#pragma once
// The XML document model of the DF-e messages, over libxml2.
//
// TVORuXmlDocument holds one libxml2 document; TVORuXmlNode wraps one node and
// its subtree: its children (of every kind, whitespace text included),
// attributes and namespace declarations, each in a list that owns the
// wrappers. A list is made the first time it is asked for (a reply of
// thousands of notes is read through a few of its nodes at a time), and
// then holds the same wrappers for as long as its node lives. Each wrapper
// owns its libxml2 object: destroying a wrapper removes its object from the
// tree and frees it (with the part of its subtree no wrapper holds). Text
// goes in and out as UTF-8 bytes, unchanged.
//
// Ownership: the document owns its root wrapper; a child wrapper is owned by
// its parent's child list once appended. CreateElement/CreateCDATA hand a
// detached wrapper to the caller (std::unique_ptr), who appends it, makes it
// the root or lets it go; a detached wrapper must not outlive its document.
// Documents and wrappers are not shared between threads.
#include <libxml/tree.h>

#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dfe/core/Exceptions.h"
#include "platform/DateTime.h"

namespace dfe {

class TVORuXmlDocument;
class TVORuXmlNode;
class TVORuXmlAttribute;
class TVORuXmlNamespace;

// Node kinds; ntElement .. ntDocbDocument have the libxml2 type numbers 1..21.
enum class TVORuXmlNodeType {
  ntUnknown,
  ntElement,
  ntAttribute,
  ntText,
  ntCData,
  ntEntityRef,
  ntEntity,
  ntProcessingInstr,
  ntComment,
  ntDocument,
  ntDocType,
  ntDocFragment,
  ntNotation,
  ntHtmlDocument,
  ntDtd,
  ntElementDeclaration,
  ntAttributeDeclaration,
  ntEntityDeclaration,
  ntNamespaceDeclaration,
  ntXIncludeStart,
  ntXIncludeEnd,
  ntDocbDocument,
};

// Serialisation options, by the libxml2 save-option flag values.
enum class TSaveOption : unsigned {
  soFormat = 1,         // indent
  soNoDeclaration = 2,  // no XML declaration
  soNoEmptyTags = 4,    // <a></a> instead of <a/>
  soNoXHTML = 8,
  soXHTML = 16,
  soAsXML = 32,
  soAsHTML = 64,
  soWSNonSig = 128,     // whitespace not significant
};

class TSaveOptions {
 public:
  TSaveOptions() = default;
  TSaveOptions(std::initializer_list<TSaveOption> members) {
    for (auto m : members) Include(m);
  }
  void Include(TSaveOption m) { FMask |= static_cast<unsigned>(m); }
  void Exclude(TSaveOption m) { FMask &= ~static_cast<unsigned>(m); }
  bool Contains(TSaveOption m) const { return (FMask & static_cast<unsigned>(m)) != 0; }
  // The mask handed to libxml2: the sum of the members present.
  int Mask() const { return static_cast<int>(FMask); }
  bool operator==(const TSaveOptions&) const = default;

 private:
  unsigned FMask = 0;
};

// Non-owning list of nodes: the result of the FindAll operations.
using TVORuXmlNodeArray = std::vector<TVORuXmlNode*>;

// Enumerator over one of the lists: MoveNext advances while there is a next
// item; at the end it returns false and starts over on the next call.
template <class TList, class TItem>
class TVORuXmlListEnumerator {
 public:
  explicit TVORuXmlListEnumerator(const TList* list) : FList(list) {}
  bool MoveNext() {
    if (FIndex < FList->Count() - 1) {
      ++FIndex;
      return true;
    }
    FIndex = -1;
    return false;
  }
  TItem* Current() const { return FList->Items(FIndex); }

 private:
  int FIndex = -1;
  const TList* FList;
};

// Shared part of the three lists: an owning array of wrappers of one node.
template <class TItem>
class TVORuXmlList {
 public:
  explicit TVORuXmlList(TVORuXmlNode* parent) : FParent(parent) {}
  TVORuXmlList(const TVORuXmlList&) = delete;
  TVORuXmlList& operator=(const TVORuXmlList&) = delete;

  TVORuXmlNode* Parent() const { return FParent; }
  int Count() const { return static_cast<int>(FItems.size()); }
  // The item at that index; nullptr outside 0 .. Count()-1.
  TItem* Items(int index) const {
    return index >= 0 && index < Count() ? FItems[static_cast<std::size_t>(index)].get() : nullptr;
  }
  TItem* operator[](int index) const { return Items(index); }
  int IndexOf(const TItem* item) const {
    for (int i = 0; i < Count(); ++i)
      if (FItems[static_cast<std::size_t>(i)].get() == item) return i;
    return -1;
  }

  // Range-for over the items as raw pointers.
  class const_iterator {
   public:
    using Inner = typename std::vector<std::unique_ptr<TItem>>::const_iterator;
    explicit const_iterator(Inner it) : FIt(it) {}
    TItem* operator*() const { return FIt->get(); }
    const_iterator& operator++() {
      ++FIt;
      return *this;
    }
    bool operator!=(const const_iterator& o) const { return FIt != o.FIt; }

   private:
    Inner FIt;
  };
  const_iterator begin() const { return const_iterator(FItems.begin()); }
  const_iterator end() const { return const_iterator(FItems.end()); }

 protected:
  // Destroys the item (which removes its object from the tree); raises
  // "Item não se encontra na lista." when it is not in this list.
  void RemoveItem(const TItem* item) {
    int i = IndexOf(item);
    if (i < 0) throw EVORuXmlException("Item não se encontra na lista.");
    auto owned = std::move(FItems[static_cast<std::size_t>(i)]);
    FItems.erase(FItems.begin() + i);
    owned.reset();
  }
  TItem* AddItem(std::unique_ptr<TItem> item) {
    FItems.push_back(std::move(item));
    return FItems.back().get();
  }
  // Destroys the items from the last to the first.
  void ClearItems() {
    while (!FItems.empty()) FItems.pop_back();
  }

  TVORuXmlNode* FParent;
  std::vector<std::unique_ptr<TItem>> FItems;

  friend class TVORuXmlNode;
};

class TVORuXMLNodeList;
class TVORuXMLAttributeList;
class TVORuXMLNamespaceList;
using TVORuXMLNodeListEnumerator = TVORuXmlListEnumerator<TVORuXMLNodeList, TVORuXmlNode>;
using TVORuXMLAttributeListEnumerator = TVORuXmlListEnumerator<TVORuXMLAttributeList, TVORuXmlAttribute>;
using TVORuXMLNamespaceListEnumerator = TVORuXmlListEnumerator<TVORuXMLNamespaceList, TVORuXmlNamespace>;

// The children of a node, in document order.
class TVORuXMLNodeList : public TVORuXmlList<TVORuXmlNode> {
 public:
  using TVORuXmlList::TVORuXmlList;
  // First child whose Name equals `name` exactly (prefix included), or nullptr.
  TVORuXmlNode* Find(std::string_view name) const;
  // First child whose LocalName equals `name` exactly, whatever its prefix or
  // namespace, or nullptr. Direct children only.
  TVORuXmlNode* FindAnyNs(std::string_view name) const;
  TVORuXmlNodeArray FindAll(std::string_view name) const;
  TVORuXmlNodeArray FindAllAnyNs(std::string_view name) const;
  // Destroys the child, removing its node from the tree.
  void Remove(const TVORuXmlNode* item) { RemoveItem(item); }
  TVORuXMLNodeListEnumerator GetEnumerator() const { return TVORuXMLNodeListEnumerator(this); }
};

// The attributes of an element.
class TVORuXMLAttributeList : public TVORuXmlList<TVORuXmlAttribute> {
 public:
  using TVORuXmlList::TVORuXmlList;
  using TVORuXmlList::Items;
  // First attribute whose Name equals `name` exactly, or nullptr.
  TVORuXmlAttribute* Items(std::string_view name) const;
  TVORuXmlAttribute* GetItem(std::string_view name) const { return Items(name); }
  // Removes the attribute from its element.
  void Remove(const TVORuXmlAttribute* item) { RemoveItem(item); }
  TVORuXMLAttributeListEnumerator GetEnumerator() const { return TVORuXMLAttributeListEnumerator(this); }
};

// The namespace declarations of an element, in declaration order.
class TVORuXMLNamespaceList : public TVORuXmlList<TVORuXmlNamespace> {
 public:
  using TVORuXmlList::TVORuXmlList;
  // Declares the namespace on the element and puts the element in it.
  TVORuXmlNamespace* Add(const std::string& ANamespace, const std::string& APrefix);
  // Removes the declaration from the element.
  void Remove(const TVORuXmlNamespace* item) { RemoveItem(item); }
  TVORuXMLNamespaceListEnumerator GetEnumerator() const { return TVORuXMLNamespaceListEnumerator(this); }
};

class TVORuXmlAttribute {
 public:
  TVORuXmlAttribute(TVORuXmlNode* parent, xmlAttrPtr attr);
  ~TVORuXmlAttribute();  // removes the attribute from its element
  TVORuXmlAttribute(const TVORuXmlAttribute&) = delete;
  TVORuXmlAttribute& operator=(const TVORuXmlAttribute&) = delete;

  TVORuXmlNode* Node() const { return FParentNode; }
  xmlAttrPtr XmlAttr() const { return xmlAttInternal; }
  // The name without a namespace prefix.
  std::string Name() const;
  // Replaces the attribute by one of the new name with the same value.
  void SetName(const std::string& value);
  // The value of the element's attribute of that name that has no namespace.
  std::string Content() const;
  void SetContent(const std::string& value);

 private:
  friend class TVORuXmlNode;

  TVORuXmlNode* FParentNode;
  xmlAttrPtr xmlAttInternal;
};

class TVORuXmlNamespace {
 public:
  TVORuXmlNamespace(TVORuXmlNode* parent, xmlNsPtr ns);
  ~TVORuXmlNamespace();  // removes the declaration from its element
  TVORuXmlNamespace(const TVORuXmlNamespace&) = delete;
  TVORuXmlNamespace& operator=(const TVORuXmlNamespace&) = delete;

  TVORuXmlNode* Node() const { return FParentNode; }
  xmlNsPtr XmlNs() const { return xmlNsInternal; }
  std::string Prefixo() const;
  void SetPrefixo(const std::string& value);
  // The namespace URI.
  std::string Content() const;
  void SetContent(const std::string& value);

 private:
  // Puts a new declaration in place of the current one, at the same place in
  // the element's chain, and moves every reference of the subtree to it.
  void Replace(const std::string& href, const std::string& prefix);

  friend class TVORuXmlNode;

  TVORuXmlNode* FParentNode;
  xmlNsPtr xmlNsInternal;
};

class TVORuXmlNode {
 public:
  // Wraps a node of the document and, recursively, its subtree. Raises
  // "XmlDocument não pode ser nulo." / "XmlNode não pode ser nulo.".
  TVORuXmlNode(TVORuXmlDocument* xmlDoc, xmlNodePtr xmlNode);
  // Destroys children, attributes and namespace wrappers, then unlinks and
  // frees the node.
  ~TVORuXmlNode();
  TVORuXmlNode(const TVORuXmlNode&) = delete;
  TVORuXmlNode& operator=(const TVORuXmlNode&) = delete;

  TVORuXmlDocument* Document() const { return FXmlDoc; }
  xmlNodePtr XmlNode() const { return FXmlNode; }

  // The name as the library stores it: the local name for parsed elements;
  // the whole "prefix:name" for elements created under such a name.
  std::string Name() const;
  void SetName(const std::string& value);  // empty refused
  // Name after its first ":", or the whole name.
  std::string LocalName() const;

  TVORuXMLNamespaceList& Namespaces();
  TVORuXMLNodeList& Childrens();
  TVORuXMLAttributeList& Attributes();
  const TVORuXMLNamespaceList& Namespaces() const;
  const TVORuXMLNodeList& Childrens() const;
  const TVORuXMLAttributeList& Attributes() const;

  // Text of the node and all its descendants, entities of the document
  // resolved.
  std::string Content() const;
  std::string AsString() const { return Content(); }
  // A value that is a CDATA section ("<![CDATA[" ... "]]>", or the sections
  // a "]]>" inside one is written as, one right after the other) appends a
  // CDATA section with the text they hold; any other value, the word
  // "CDATA" in a text included, is appended as text, whole.
  void SetContent(const std::string& value);

  std::string OuterXml() const;
  // The same, room for ATamanhoPrevisto bytes reserved first (the size of
  // the text the document was read from, when the node is most of it).
  std::string OuterXml(std::size_t ATamanhoPrevisto) const;
  // OuterXml, with the node's part of the document offered to the next
  // reading of that text on this thread (DocumentoLido.h), copied: this
  // document does not change. Only a document as LoadFromXml read it (at
  // most with parts removed since) offers anything.
  std::string OuterXmlOferecido() const;
  // The same, the node's part moved out to the offer instead of copied: the
  // node is left in the tree empty, of the same name and no namespace,
  // attributes or children; no wrapper of what it held may be kept.
  std::string OuterXmlEntregue();
  std::string InnerXml() const;
  TVORuXmlNodeType NodeType() const;

  // Decimal content read as an integer with implied decimals.
  bool FloatIsIntString() const { return FFloatIsIntString; }
  void SetFloatIsIntString(bool value) { FFloatIsIntString = value; }

  // CreateElement on the node's document, then AppendChild.
  TVORuXmlNode* AddChild(const std::string& AName, const std::string& ANamespace = {},
                         const std::string& APrefix = {});
  // Adds the node as the last child; the child list owns it from then on.
  // Returns the wrapper in the list (nullptr when nothing was appended).
  TVORuXmlNode* AppendChild(std::unique_ptr<TVORuXmlNode> ANode);
  // Creates the attribute or replaces its value.
  void SetAttribute(const std::string& AName, const std::string& AContent);
  // Declares the namespace on this element (default namespace when the prefix
  // is blank); the element's own namespace is not changed.
  void SetNamespace(const std::string& AHref, const std::string& APrefix = {});
  // Parses the text as a sequence of elements and appends a copy of each.
  void ImportXml(const std::string& AXmlString);
  // Destroys every child, removing its node (and subtree) from the tree.
  void ClearChildren();

  bool GetNextChild(TVORuXmlNode*& ANode);
  bool GetNextAttribute(TVORuXmlAttribute*& AAttribute);
  bool GetNextNamespace(TVORuXmlNamespace*& ANamespace);

  // Typed views of the content; each raises EConvertError on bad text.
  int32_t AsInteger() const;
  double AsDouble() const;
  platform::TDateTime AsDateTime(std::string_view Format) const;
  platform::TDateTime AsDate(std::string_view Format) const;
  platform::TDateTime AsTime(std::string_view Format) const;

 private:
  friend class TVORuXmlDocument;
  friend class TVORuXmlNamespace;
  friend class TVORuXmlAttribute;
  friend class TVORuXMLNamespaceList;

  // The wrapper and its subtree now belong to that document.
  void SetDocument(TVORuXmlDocument* doc);
  // Wraps libxml2 children that appeared after the last wrapped one (once
  // the children are wrapped; until then they are wrapped all together).
  void WrapNewChildren();
  // Forgets the libxml2 node without freeing it (the library freed it).
  void ReleaseXmlNode() { FXmlNode = nullptr; }
  // Lets the wrappers of the node's children, attributes and declarations
  // go without freeing what they wrap (it goes on in the library's tree);
  // they are made again when asked for.
  void EsquecerConteudo();
  // The same, and forgets the node itself.
  void Esquecer();
  // The document is no longer as LoadFromXml read it.
  void Mudou();
  // Wrap the children, attributes or namespace declarations of the node
  // the first time; later calls do nothing.
  void WrapChildren() const;
  void WrapAttributes() const;
  void WrapNamespaces() const;

  xmlNodePtr FXmlNode;
  TVORuXmlDocument* FXmlDoc;
  mutable TVORuXMLNamespaceList FNamespaceList;
  mutable TVORuXMLNodeList FNodeList;
  mutable TVORuXMLAttributeList FAttributeList;
  mutable bool FChildrenWrapped = false;
  mutable bool FAttributesWrapped = false;
  mutable bool FNamespacesWrapped = false;
  TVORuXMLNamespaceListEnumerator FNamespaceEnumerator;
  TVORuXMLNodeListEnumerator FNodeEnumerator;
  TVORuXMLAttributeListEnumerator FAttributeEnumerator;
  bool FFloatIsIntString = false;
};

class TVORuXmlDocument {
 public:
  // An empty document, or one whose root element is `AName` (declaring
  // `ANamespace` with `APrefix` when given).
  explicit TVORuXmlDocument(const std::string& AName = {}, const std::string& ANamespace = {},
                            const std::string& APrefix = {});
  ~TVORuXmlDocument();
  TVORuXmlDocument(const TVORuXmlDocument&) = delete;
  TVORuXmlDocument& operator=(const TVORuXmlDocument&) = delete;

  xmlDocPtr XmlDoc() const { return xmlDocInternal; }
  std::string Name() const;

  TVORuXmlNode* Root() const { return xmlRootElement.get(); }
  // Frees the current root and makes the node the root element.
  void SetRoot(std::unique_ptr<TVORuXmlNode> ANode);
  // Frees the root; Root() becomes nullptr.
  void Clear();

  const TSaveOptions& SaveOptions() const { return FSaveOptions; }
  void SetSaveOptions(const TSaveOptions& value) { FSaveOptions = value; }

  // A detached element named exactly `AName`; the namespace is declared on it
  // when given.
  std::unique_ptr<TVORuXmlNode> CreateElement(const std::string& AName, const std::string& ANamespace = {},
                                              const std::string& APrefix = {});
  // A detached CDATA section.
  std::unique_ptr<TVORuXmlNode> CreateCDATA(const std::string& AContent);

  // Parse and replace the content; on failure the previous content stays and
  // EVORuXmlException carries the parser's message. External DTDs and
  // entities are never loaded and the network is never reached.
  void LoadFromXml(std::string_view AXmlDocument);
  void LoadFromFile(const std::string& AFilename);
  void LoadFromStream(std::istream& AStream);

  // ANo's OuterXml (room for ATamanhoPrevisto bytes reserved), with the
  // node's part of the document moved out and offered to the next reading of
  // that text on this thread (DocumentoLido.h); the document is left empty.
  std::string EntregarComoTexto(TVORuXmlNode* ANo, std::size_t ATamanhoPrevisto);
  // As LoadFromXml read it: nothing in it changed since (parts removed at
  // most), so that its parts read back from their text as they are.
  bool ComoLido() const { return FComoLido; }

  // The whole document serialised as UTF-8 under SaveOptions().
  std::string Xml() const;
  void SaveToFile(const std::string& AFilename) const;
  void SaveToStream(std::ostream& AStream) const;

 private:
  friend class TVORuXmlNode;

  void ReplaceDocument(xmlDocPtr doc);

  xmlDocPtr xmlDocInternal = nullptr;
  std::unique_ptr<TVORuXmlNode> xmlRootElement;
  TSaveOptions FSaveOptions;
  // As LoadFromXml read it: no node, text, name or declaration changed since
  // (parts removed at most).
  bool FComoLido = false;
};

}  // namespace dfe
