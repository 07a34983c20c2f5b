// The XML document model reading outside text: a document that declares a
// DTD never loads; a document that loads is wrapped whole (one wrapper per
// libxml2 child, attribute and namespace declaration), every view of it can
// be taken, its serialisation loads again and serialises to the same text,
// and it can be taken apart wrapper by wrapper. A fragment imported under an
// element is kept as that element's children. Each element is written as the
// library writes it, and its part of the document, copied or moved out, is
// what reading its text gives (or nothing is offered).
#include <libxml/tree.h>

#include <memory>
#include <vector>

#include "Alvo.h"
#include "dfe/core/DocumentoLido.h"
#include "dfe/core/Exceptions.h"
#include "dfe/core/XmlDocument.h"
#include "dfe/core/XmlLibrary.h"
#include "tests/support/ArvoresXml.h"

namespace {

using namespace dfe;

int ContarFilhos(xmlNodePtr n) {
  int total = 0;
  for (xmlNodePtr c = n->children; c; c = c->next) ++total;
  return total;
}

// Walks the wrappers, checking each against the libxml2 node it wraps.
void Percorrer(const TVORuXmlNode& no) {
  xmlNodePtr x = no.XmlNode();
  EXIGIR(x != nullptr, "um nó sem o seu objeto libxml2");
  (void)no.Name();
  (void)no.LocalName();
  (void)no.NodeType();
  (void)no.Content();
  if (x->type == XML_ELEMENT_NODE) {
    int atributos = 0;
    for (xmlAttrPtr a = x->properties; a; a = a->next) ++atributos;
    EXIGIR(no.Attributes().Count() == atributos, "atributos sem invólucro");
    int declaracoes = 0;
    for (xmlNsPtr ns = x->nsDef; ns; ns = ns->next) ++declaracoes;
    EXIGIR(no.Namespaces().Count() == declaracoes, "declarações de namespace sem invólucro");
    for (const TVORuXmlAttribute* a : no.Attributes()) {
      (void)a->Name();
      (void)a->Content();
      EXIGIR(no.Attributes().Items(a->Name()) != nullptr, "atributo não encontrado pelo próprio nome");
    }
    for (const TVORuXmlNamespace* ns : no.Namespaces()) {
      (void)ns->Prefixo();
      (void)ns->Content();
    }
    (void)no.OuterXml();
    (void)no.InnerXml();
  }
  if (x->type == XML_ELEMENT_NODE || x->type == XML_TEXT_NODE || x->type == XML_CDATA_SECTION_NODE ||
      x->type == XML_COMMENT_NODE || x->type == XML_PI_NODE)
    EXIGIR(no.Childrens().Count() == ContarFilhos(x), "filhos sem invólucro");
  for (const TVORuXmlNode* filho : no.Childrens()) {
    EXIGIR(filho->Document() == no.Document(), "filho de outro documento");
    Percorrer(*filho);
  }
}

// Takes the root apart: its namespace declarations, attributes and children
// removed from the last to the first. Whatever references a removed
// declaration must not point at freed memory (the sanitizer watches the
// serialisation that follows), and nothing is left of the children.
void Desmontar(TVORuXmlDocument& doc) {
  TVORuXmlNode* raiz = doc.Root();
  while (raiz->Namespaces().Count() > 0)
    raiz->Namespaces().Remove(raiz->Namespaces().Items(raiz->Namespaces().Count() - 1));
  while (raiz->Attributes().Count() > 0)
    raiz->Attributes().Remove(raiz->Attributes().Items(raiz->Attributes().Count() - 1));
  (void)doc.Xml();
  while (raiz->Childrens().Count() > 0) raiz->Childrens().Remove(raiz->Childrens().Items(0));
  EXIGIR(raiz->XmlNode()->children == nullptr, "filhos restaram depois de remover todos os invólucros");
  (void)doc.Xml();
}

using TDocLivre = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

// The elements of the tree in document order, up to a limit.
std::vector<xmlNodePtr> Elementos(xmlNodePtr raiz, std::size_t limite) {
  std::vector<xmlNodePtr> elementos;
  for (xmlNodePtr n = raiz; n && elementos.size() < limite;) {
    if (n->type == XML_ELEMENT_NODE) {
      elementos.push_back(n);
      if (n->children) {
        n = n->children;
        continue;
      }
    }
    while (n != raiz && !n->next) n = n->parent;
    if (n == raiz) break;
    n = n->next;
  }
  return elementos;
}

// The node's part, as a document of its own, against the reading of its
// text.
void ConferirRelido(xmlDocPtr relido, const std::string& texto) {
  if (!relido) return;
  TDocLivre parte(relido, xmlFreeDoc);
  TDocLivre lido(ParseXmlMemorySafely(texto), xmlFreeDoc);
  EXIGIR(lido != nullptr, "a parte oferecida de um texto que não se lê");
  const std::string diferenca =
      testsupport::DiferencaDeArvores(xmlDocGetRootElement(parte.get()), xmlDocGetRootElement(lido.get()));
  EXIGIR(diferenca.empty(), "a parte oferecida difere da leitura do texto: " + diferenca);
}

void ConferirEscritaEPartes(const TVORuXmlDocument& doc, const std::string& texto) {
  for (xmlNodePtr n : Elementos(doc.Root()->XmlNode(), 64)) {
    const std::string escrito = testsupport::EscritaDaBiblioteca(n);
    ConferirRelido(DocumentoComoRelido(n, false), escrito);
  }
  // Moved out of a document read apart, one element after the other.
  TDocLivre outro(ParseXmlMemorySafely(texto), xmlFreeDoc);
  if (!outro) return;
  std::vector<xmlNodePtr> elementos = Elementos(xmlDocGetRootElement(outro.get()), 64);
  for (std::size_t i = elementos.size(); i-- > 0;) {
    const std::string escrito = testsupport::EscritaDaBiblioteca(elementos[i]);
    ConferirRelido(DocumentoComoRelido(elementos[i], true), escrito);
  }
  if (xmlDocGetRootElement(outro.get())) (void)testsupport::EscritaDaBiblioteca(xmlDocGetRootElement(outro.get()));
}

// Each child of the root moved out through the model: the node stays,
// empty, and the document goes on whole.
void ConferirEntregues(const std::string& texto) {
  TVORuXmlDocument doc;
  try {
    doc.LoadFromXml(texto);
  } catch (const EVORuXmlException&) {
    return;
  }
  for (TVORuXmlNode* filho : doc.Root()->Childrens()) {
    if (filho->XmlNode()->type != XML_ELEMENT_NODE) continue;
    const std::string escrito = testsupport::EscritaDaBiblioteca(filho->XmlNode());
    EXIGIR(filho->OuterXmlEntregue() == escrito, "o texto da parte entregue difere da escrita da biblioteca");
    ConferirRelido(TomarDocumentoLido(escrito), escrito);
    EXIGIR(filho->XmlNode()->children == nullptr && filho->Childrens().Count() == 0, "o nó entregue não ficou vazio");
  }
  Percorrer(*doc.Root());
  (void)doc.Xml();
}

void ConferirOuterXml(const TVORuXmlNode& no) {
  EXIGIR(no.OuterXml() == testsupport::EscritaDaBiblioteca(no.XmlNode()), "OuterXml difere da escrita da biblioteca");
  for (const TVORuXmlNode* filho : no.Childrens()) ConferirOuterXml(*filho);
}

}  // namespace

ALVO_FUZZ(XmlDocumento) {
  TVORuXmlDocument doc;
  try {
    doc.LoadFromXml(dados);
  } catch (const EVORuXmlException&) {
    EXIGIR(doc.Root() == nullptr, "um documento recusado mudou o conteúdo");
  }
  if (doc.Root()) {
    EXIGIR(doc.XmlDoc()->intSubset == nullptr && doc.XmlDoc()->extSubset == nullptr,
           "um documento que declara DTD foi aceito");
    Percorrer(*doc.Root());
    ConferirOuterXml(*doc.Root());
    const std::string primeira = doc.Xml();
    ConferirEscritaEPartes(doc, primeira);
    ConferirEntregues(primeira);
    TVORuXmlDocument relido;
    try {
      relido.LoadFromXml(primeira);
    } catch (const EVORuXmlException& e) {
      EXIGIR(false, std::string("o texto serializado não carrega: ") + e.what());
    }
    EXIGIR(relido.Xml() == primeira, "serializar o documento relido muda o texto");
    Percorrer(*relido.Root());
    Desmontar(doc);
  }

  TVORuXmlDocument base("base");
  try {
    base.Root()->ImportXml(std::string(dados));
  } catch (const EVORuXmlException&) {
    EXIGIR(base.Root()->Childrens().Count() == 0, "uma importação recusada deixou filhos");
  }
  Percorrer(*base.Root());
}
