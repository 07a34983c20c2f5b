#pragma once

#include <libxml/tree.h>

#include <cstdint>
#include <string_view>

namespace dfe {

// A reply's answer, and each note of it, is written out as a text of its own
// (kept in the response, saved, handed to a reader) that the reader then
// reads into a document again. The document it was written from already
// holds it: these functions hand that part on with the text, so that a text
// of megabytes, or each of thousands of notes, is not parsed once more.

// The document that parsing ANo's serialisation (TVORuXmlNode::OuterXml)
// gives, built from the node's own tree without a text in between: the
// subtree moved out of its document (unlinked) when AMover, else copied. As
// the text reads: a namespace declared only on the node's ancestors is not
// written, so an element or attribute in it reads in no namespace, with its
// prefix, when it had one, as part of its name. nullptr, and the node left
// as it was, where the tree holds what a reading would not give back as it
// is (text nodes side by side or empty, an entity reference, a namespace
// name with "<", an ID attribute, a prefix declared nearer than the
// namespace its name is in).
xmlDocPtr DocumentoComoRelido(xmlNodePtr ANo, bool AMover);

// Offers ADocumento (owned from then on; nullptr offers nothing) as the
// reading of ATexto to the next TVORuXmlDocument::LoadFromXml on this
// thread. A reading of another text drops it, and so do the next offer and
// DescartarDocumentoLido.
//
// An offer is taken only by the first reading on the same thread after it,
// and only when that reading's text has the offered text's size and digest:
// 64 bits of XXH64 seeded with a key drawn at random once per process, which
// no text from outside can be made to match without knowing the key (a text
// built to collide with another under a known digest reads as itself). Any
// other reading drops the offer and parses its text.
void OferecerDocumentoLido(std::string_view ATexto, xmlDocPtr ADocumento);
void DescartarDocumentoLido();
// The document offered for this very text, taken from the offer; nullptr
// when there is none (an offer for another text is dropped).
xmlDocPtr TomarDocumentoLido(std::string_view ATexto);

// How the offers of this thread went since it started: made, taken by the
// reading of their text, dropped unused. The reading of the NFS-e replies
// counts on the offers being taken; its tests look at these.
struct TContagemDocumentoLido {
  std::uint64_t Oferecidos = 0;
  std::uint64_t Tomados = 0;
  std::uint64_t Descartados = 0;
};
TContagemDocumentoLido ContagemDocumentoLido();

// Drops what is on offer when it goes: an operation that ends leaves no
// document of its reply behind.
class TDescartaDocumentoLido {
 public:
  TDescartaDocumentoLido() = default;
  ~TDescartaDocumentoLido() { DescartarDocumentoLido(); }
  TDescartaDocumentoLido(const TDescartaDocumentoLido&) = delete;
  TDescartaDocumentoLido& operator=(const TDescartaDocumentoLido&) = delete;
};

}  // namespace dfe
