#pragma once
// Reading XML that comes from outside (a reply, a stored or queued document):
// a document that declares a document type (<!DOCTYPE ...>, and with it
// entities) is refused as soon as the declaration is met, before any of it
// is kept. No fiscal document, reply or request needs one, and entities
// repeated inside entities make a few kilobytes read as gigabytes.
//
// Nor does any of them need hundreds of attributes on one element, of
// namespaces declared along one branch, or of levels of nesting: the parser
// compares each attribute of an element with the others and looks each
// prefix up along the declarations in force, so a few such elements make a
// megabyte take minutes. Their markup is looked over before the parser sees
// it (TVigiaXml), and a document beyond those bounds is refused at once.
#include <libxml/tree.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The bounds of a document's markup.
inline constexpr int kMaxAtributosPorElemento = 256;  // namespace declarations included
inline constexpr int kMaxNamespacesEmVigor = 128;     // declared by an element and its ancestors
inline constexpr int kMaxNiveisXml = 256;             // elements one inside the other

// Looks the markup of a document over as its bytes come (in any number of
// pieces), without building anything: counts each start tag's attributes,
// the namespaces declared along the open elements and their nesting. A
// document whose encoding puts a zero byte beside each character (UTF-16)
// is looked at through its other bytes. It does not judge whether the text
// is well formed: that is the parser's work.
class TVigiaXml {
 public:
  // False once a bound was passed (then and for every later piece).
  bool Ler(std::string_view pedaco);
  // Why, after the document's name ("o XML ... tem um elemento com ..."); empty while within bounds.
  const std::string& Motivo() const { return motivo_; }

 private:
  enum class Estado : std::uint8_t {
    Texto, Abre, NomeElemento, DentroTag, NomeAtributo, AposNome, AntesValor, Valor, Barra,
    FimTag, Marcacao, Declaracao, Comentario, Cdata, Instrucao
  };
  void Recusa(std::string motivo);
  void AbreElemento();
  void FechaElemento();

  Estado estado_ = Estado::Texto;
  char aspas_ = 0;
  std::string marca_;  // the first bytes after "<!", to tell a comment from a CDATA section
  int fechamento_ = 0;  // bytes of "-->", "]]>" or "?>" seen
  std::string atributo_;  // the start of the attribute name being read
  int atributos_ = 0, namespaces_ = 0;
  std::vector<int> abertos_;  // namespaces declared by each open element
  int emVigor_ = 0;
  std::string motivo_;
};

// Parses the bytes as xmlReadMemory does with `opcoes` (the XML_PARSE_...
// options). nullptr when the text is not well formed, declares a document
// type or passes a bound of TVigiaXml; `recusa`, when given, then says why
// in the last two cases (TextoXmlComDtd() or TVigiaXml::Motivo()), and stays
// empty for a text that is merely not well formed.
xmlDocPtr LerXmlSemDtd(std::string_view bytes, int opcoes, std::string* recusa = nullptr);

// What a refused declaration is told as, after the document's name:
// "declara DTD ou entidades (<!DOCTYPE>), que não são aceitas".
std::string TextoXmlComDtd();

}  // namespace platform
