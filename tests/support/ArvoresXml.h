#pragma once
// Comparisons of libxml2 trees for the tests of the document model: whether
// two trees hold the same (as a reading of the same text gives them), and the
// library's own writing of a node, which OuterXml must give byte for byte.
#include <libxml/tree.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlsave.h>

#include <string>

namespace testsupport {

inline std::string TextoXml(const xmlChar* s) { return s ? reinterpret_cast<const char*>(s) : "(nulo)"; }

inline std::string DescricaoNs(xmlNsPtr ns) {
  return ns ? "{" + TextoXml(ns->prefix) + "=" + TextoXml(ns->href) + "}" : "{}";
}

inline std::string ValorDoAtributo(xmlAttrPtr a) {
  xmlChar* v = xmlNodeListGetString(a->doc, a->children, 1);
  std::string r = v ? reinterpret_cast<const char*>(v) : "";
  xmlFree(v);
  return r;
}

// "" when both trees hold the same: the kinds of the nodes, their names and
// namespaces (prefix and URI), the declarations, the attributes with their
// values and namespaces, the texts; else the first difference and where.
inline std::string DiferencaDeArvores(xmlNodePtr a, xmlNodePtr b, const std::string& onde = "") {
  if (!a || !b) return a == b ? "" : onde + ": um dos nós falta";
  const std::string aqui = onde + "/" + TextoXml(a->name);
  if (a->type != b->type) return aqui + ": tipos " + std::to_string(a->type) + " e " + std::to_string(b->type);
  if (TextoXml(a->name) != TextoXml(b->name)) return aqui + ": nome " + TextoXml(b->name);
  if (DescricaoNs(a->ns) != DescricaoNs(b->ns)) return aqui + ": namespace " + DescricaoNs(a->ns) + " e " + DescricaoNs(b->ns);
  if (TextoXml(a->content) != TextoXml(b->content))
    return aqui + ": conteúdo \"" + TextoXml(a->content) + "\" e \"" + TextoXml(b->content) + "\"";
  if (a->type == XML_ELEMENT_NODE) {
    xmlNsPtr da = a->nsDef, db = b->nsDef;
    for (; da && db; da = da->next, db = db->next)
      if (DescricaoNs(da) != DescricaoNs(db)) return aqui + ": declaração " + DescricaoNs(da) + " e " + DescricaoNs(db);
    if (da || db) return aqui + ": número de declarações";
    xmlAttrPtr aa = a->properties, ab = b->properties;
    for (; aa && ab; aa = aa->next, ab = ab->next) {
      const std::string atributo = aqui + "@" + TextoXml(aa->name);
      if (TextoXml(aa->name) != TextoXml(ab->name)) return atributo + ": nome " + TextoXml(ab->name);
      if (DescricaoNs(aa->ns) != DescricaoNs(ab->ns)) return atributo + ": namespace " + DescricaoNs(ab->ns);
      if (ValorDoAtributo(aa) != ValorDoAtributo(ab)) return atributo + ": valor " + ValorDoAtributo(ab);
      if (aa->atype != ab->atype) return atributo + ": tipo";
    }
    if (aa || ab) return aqui + ": número de atributos";
  }
  xmlNodePtr ca = a->children, cb = b->children;
  for (; ca && cb; ca = ca->next, cb = cb->next)
    if (std::string d = DiferencaDeArvores(ca, cb, aqui); !d.empty()) return d;
  return ca || cb ? aqui + ": número de filhos" : "";
}

// The node as the library writes it (xmlNodeDumpOutput, no formatting).
inline std::string EscritaDaBiblioteca(xmlNodePtr no) {
  std::string out;
  const auto escrever = [](void* contexto, const char* bytes, int tamanho) {
    static_cast<std::string*>(contexto)->append(bytes, static_cast<std::size_t>(tamanho));
    return tamanho;
  };
  xmlOutputBufferPtr saida = xmlOutputBufferCreateIO(escrever, nullptr, &out, nullptr);
  xmlNodeDumpOutput(saida, no->doc, no, 0, 0, nullptr);
  xmlOutputBufferClose(saida);
  return out;
}

}  // namespace testsupport
