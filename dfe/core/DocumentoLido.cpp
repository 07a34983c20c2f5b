#include "dfe/core/DocumentoLido.h"

#include <libxml/dict.h>
#include <libxml/xmlstring.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace dfe {

namespace {

bool MesmoPrefixo(const xmlChar* a, const xmlChar* b) { return a == b || (a && b && xmlStrEqual(a, b)); }

bool PrefixoXml(const xmlChar* prefixo) { return prefixo && xmlStrEqual(prefixo, BAD_CAST "xml"); }

// The namespace declarations of the subtree in scope at a node, the nearest
// last: of the original tree, with the copy's of each when copying.
struct TDeclaracao {
  xmlNsPtr original;
  xmlNsPtr copia;
};
using TEscopo = std::vector<TDeclaracao>;

// Where the text declares the namespace ANs of a name: the nearest
// declaration of its prefix in scope is that namespace (Dentro), there is
// none (Fora: the text does not declare it), or it is another one (Outro:
// the text would put the name in that one).
enum class TLugarDoNs { Nenhum, Dentro, Fora, Outro };

TLugarDoNs LugarDoNs(const TEscopo& AEscopo, xmlNsPtr ANs, xmlNsPtr* ACopia = nullptr) {
  if (!ANs) return TLugarDoNs::Nenhum;
  for (auto d = AEscopo.rbegin(); d != AEscopo.rend(); ++d) {
    if (!MesmoPrefixo(d->original->prefix, ANs->prefix)) continue;
    if (d->original != ANs) return TLugarDoNs::Outro;
    if (ACopia) *ACopia = d->copia;
    return TLugarDoNs::Dentro;
  }
  return TLugarDoNs::Fora;
}

// A name in no namespace that the text would put in one: an element's
// without a prefix under a default namespace declared in the text, or a
// name "prefixo:nome" whose prefix the text declares.
bool GanhariaNs(const TEscopo& AEscopo, const xmlChar* ANome, bool AElemento) {
  const xmlChar* doisPontos = xmlStrchr(ANome, ':');
  for (auto d = AEscopo.rbegin(); d != AEscopo.rend(); ++d) {
    const xmlChar* prefixo = d->original->prefix;
    if (!doisPontos) {
      if (!prefixo) return AElemento && d->original->href && *d->original->href;
    } else if (prefixo && xmlStrncmp(prefixo, ANome, static_cast<int>(doisPontos - ANome)) == 0 &&
               prefixo[doisPontos - ANome] == 0) {
      return true;
    }
  }
  return false;
}

// An attribute of AElemento whose name, read with its unbound prefix as part
// of it, is that of another attribute in no namespace: the text would hold
// the same attribute twice.
bool NomeRepetido(xmlNodePtr AElemento, xmlAttrPtr AAtributo) {
  for (xmlAttrPtr b = AElemento->properties; b; b = b->next)
    if (b != AAtributo && !b->ns && xmlStrQEqual(AAtributo->ns->prefix, AAtributo->name, b->name)) return true;
  return false;
}

// Whether the subtree reads back from its text as it is.
bool RelidoComoEsta(xmlNodePtr n, TEscopo& AEscopo) {
  switch (n->type) {
    case XML_TEXT_NODE:
      // A parse joins the texts side by side and leaves no empty one.
      return n->content && *n->content && !xmlStrEqual(n->name, BAD_CAST "textnoenc") &&
             !(n->prev && n->prev->type == XML_TEXT_NODE);
    case XML_CDATA_SECTION_NODE:
      return n->content && !xmlStrstr(n->content, BAD_CAST "]]>") &&
             !(n->prev && n->prev->type == XML_CDATA_SECTION_NODE);
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
      return true;
    case XML_ELEMENT_NODE:
      break;
    default:
      return false;
  }
  const std::size_t fora = AEscopo.size();
  for (xmlNsPtr d = n->nsDef; d; d = d->next) {
    if (!d->href || xmlStrchr(d->href, '<') || PrefixoXml(d->prefix)) return false;
    AEscopo.push_back({d, nullptr});
  }
  const TLugarDoNs lugar = LugarDoNs(AEscopo, n->ns);
  if (lugar == TLugarDoNs::Outro || (lugar == TLugarDoNs::Fora && PrefixoXml(n->ns->prefix))) return false;
  if (lugar == TLugarDoNs::Nenhum && GanhariaNs(AEscopo, n->name, true)) return false;
  for (xmlAttrPtr a = n->properties; a; a = a->next) {
    if (a->atype == XML_ATTRIBUTE_ID) return false;
    for (xmlNodePtr c = a->children; c; c = c->next)
      if (c->type != XML_TEXT_NODE) return false;
    if (!a->ns) {
      if (GanhariaNs(AEscopo, a->name, false)) return false;
      continue;
    }
    // An attribute is never in the default namespace: its name is written
    // without a prefix and would read in none.
    if (!a->ns->prefix) return false;
    const TLugarDoNs l = LugarDoNs(AEscopo, a->ns);
    if (l == TLugarDoNs::Outro) return false;
    if (l == TLugarDoNs::Fora && !PrefixoXml(a->ns->prefix) && NomeRepetido(n, a)) return false;
  }
  for (xmlNodePtr c = n->children; c; c = c->next)
    if (!RelidoComoEsta(c, AEscopo)) return false;
  AEscopo.resize(fora);
  return true;
}

// The namespace a name (in ANs) reads in, in ADestino; APrefixoSolto gets
// the prefix that becomes part of the name (a namespace the text does not
// declare).
xmlNsPtr NsLido(xmlDocPtr ADestino, const TEscopo& AEscopo, xmlNsPtr ANs, bool ACopiando,
                const xmlChar*& APrefixoSolto) {
  APrefixoSolto = nullptr;
  xmlNsPtr copia = nullptr;
  switch (LugarDoNs(AEscopo, ANs, &copia)) {
    case TLugarDoNs::Nenhum:
      return nullptr;
    case TLugarDoNs::Dentro:
      return ACopiando ? copia : ANs;
    default:
      // "xml" is bound in every document.
      if (PrefixoXml(ANs->prefix)) return xmlSearchNs(ADestino, reinterpret_cast<xmlNodePtr>(ADestino), BAD_CAST "xml");
      APrefixoSolto = ANs->prefix;
      return nullptr;
  }
}

void TrocarNome(xmlDocPtr ADoc, const xmlChar*& ANome, const xmlChar* APrefixo) {
  const xmlChar* novo =
      ADoc->dict ? xmlDictQLookup(ADoc->dict, APrefixo, ANome) : xmlBuildQName(ANome, APrefixo, nullptr, 0);
  if (!novo) return;
  if (!ADoc->dict || !xmlDictOwns(ADoc->dict, ANome)) xmlFree(const_cast<xmlChar*>(ANome));
  ANome = novo;
}

// A new document that shares AOrigem's dictionary: the names of the nodes
// moved or copied into it stay where they are.
xmlDocPtr NovoDocumento(xmlDocPtr AOrigem) {
  xmlDocPtr doc = xmlNewDoc(BAD_CAST "1.0");
  if (doc && AOrigem->dict) {
    doc->dict = AOrigem->dict;
    xmlDictReference(doc->dict);
  }
  return doc;
}

void Anexar(xmlNodePtr APai, xmlNodePtr AFilho) {
  AFilho->parent = APai;
  AFilho->prev = APai->last;
  if (APai->last)
    APai->last->next = AFilho;
  else
    APai->children = AFilho;
  APai->last = AFilho;
}

// ---- copy

xmlNodePtr Copiar(xmlDocPtr ADestino, xmlNodePtr o, TEscopo& AEscopo);

// A new element of that name: the name itself when the dictionary the
// documents share holds it (as a parse leaves every name).
xmlNodePtr NovoElemento(xmlDocPtr ADestino, const xmlChar* ANome) {
  if (ADestino->dict && xmlDictOwns(ADestino->dict, ANome))
    return xmlNewDocNodeEatName(ADestino, nullptr, const_cast<xmlChar*>(ANome), nullptr);
  return xmlNewDocNode(ADestino, nullptr, ANome, nullptr);
}

xmlNodePtr CopiarElemento(xmlDocPtr ADestino, xmlNodePtr o, TEscopo& AEscopo) {
  const xmlChar* solto = nullptr;
  xmlNodePtr n = NovoElemento(ADestino, o->name);
  if (!n) return nullptr;
  std::unique_ptr<xmlNode, decltype(&xmlFreeNode)> guarda(n, xmlFreeNode);
  const std::size_t fora = AEscopo.size();
  for (xmlNsPtr d = o->nsDef; d; d = d->next) {
    xmlNsPtr copia = xmlNewNs(n, d->href, d->prefix);
    if (!copia) return nullptr;
    AEscopo.push_back({d, copia});
  }
  n->ns = NsLido(ADestino, AEscopo, o->ns, true, solto);
  if (solto) {
    xmlChar* nome = xmlBuildQName(o->name, solto, nullptr, 0);
    if (!nome) return nullptr;
    xmlNodeSetName(n, nome);
    xmlFree(nome);
  }
  for (xmlAttrPtr a = o->properties; a; a = a->next) {
    xmlNsPtr ns = NsLido(ADestino, AEscopo, a->ns, true, solto);
    const bool juntar = a->children && a->children->next;
    xmlChar* valor = juntar ? xmlNodeListGetString(o->doc, a->children, 0) : a->children ? a->children->content : nullptr;
    xmlChar* nome = solto ? xmlBuildQName(a->name, solto, nullptr, 0) : nullptr;
    const bool ok = xmlNewNsProp(n, ns, nome ? nome : a->name, valor) != nullptr;
    if (nome) xmlFree(nome);
    if (juntar) xmlFree(valor);
    if (!ok) return nullptr;
  }
  for (xmlNodePtr filho = o->children; filho; filho = filho->next) {
    xmlNodePtr copia = Copiar(ADestino, filho, AEscopo);
    if (!copia) return nullptr;
    Anexar(n, copia);
  }
  AEscopo.resize(fora);
  return guarda.release();
}

xmlNodePtr Copiar(xmlDocPtr ADestino, xmlNodePtr o, TEscopo& AEscopo) {
  switch (o->type) {
    case XML_ELEMENT_NODE:
      return CopiarElemento(ADestino, o, AEscopo);
    case XML_TEXT_NODE:
      return xmlNewDocText(ADestino, o->content);
    case XML_CDATA_SECTION_NODE:
      return xmlNewCDataBlock(ADestino, o->content, xmlStrlen(o->content));
    case XML_COMMENT_NODE:
      return xmlNewDocComment(ADestino, o->content);
    case XML_PI_NODE:
      return xmlNewDocPI(ADestino, o->name, o->content);
    default:
      return nullptr;
  }
}

// ---- move

void Mover(xmlNodePtr n, xmlDocPtr ADestino, TEscopo& AEscopo) {
  n->doc = ADestino;
  if (n->type != XML_ELEMENT_NODE) return;
  const std::size_t fora = AEscopo.size();
  for (xmlNsPtr d = n->nsDef; d; d = d->next) AEscopo.push_back({d, nullptr});
  // The prefix is read before the name leaves the namespace: the
  // declaration stays with the document left behind.
  const xmlChar* solto = nullptr;
  xmlNsPtr ns = NsLido(ADestino, AEscopo, n->ns, false, solto);
  if (solto) TrocarNome(ADestino, n->name, solto);
  n->ns = ns;
  for (xmlAttrPtr a = n->properties; a; a = a->next) {
    a->doc = ADestino;
    for (xmlNodePtr c = a->children; c; c = c->next) c->doc = ADestino;
    xmlNsPtr nsAtributo = NsLido(ADestino, AEscopo, a->ns, false, solto);
    if (solto) TrocarNome(ADestino, a->name, solto);
    a->ns = nsAtributo;
  }
  for (xmlNodePtr c = n->children; c; c = c->next) Mover(c, ADestino, AEscopo);
  AEscopo.resize(fora);
}

// ---- the offer

// The key of the digests, drawn once per process: the digest of a text is
// never known outside, so no text can be made to match another's.
std::uint64_t ChaveDosResumos() {
  static const std::uint64_t chave = [] {
    std::random_device aleatorio;
    return (static_cast<std::uint64_t>(aleatorio()) << 32) ^ aleatorio();
  }();
  return chave;
}

// A 64-bit digest of the text (XXH64, its seed the process's key): an offer
// keeps the size and the digest of its text, not a copy of megabytes.
std::uint64_t Resumo(std::string_view t) {
  constexpr std::uint64_t p1 = 0x9E3779B185EBCA87ULL, p2 = 0xC2B2AE3D27D4EB4FULL, p3 = 0x165667B19E3779F9ULL,
                          p4 = 0x85EBCA77C2B2AE63ULL, p5 = 0x27D4EB2F165667C5ULL;
  const std::uint64_t chave = ChaveDosResumos();
  const auto rodada = [](std::uint64_t acc, std::uint64_t v) { return std::rotl(acc + v * p2, 31) * p1; };
  const auto palavra = [](const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
  };
  const char* p = t.data();
  std::size_t n = t.size();
  std::uint64_t h;
  if (n >= 32) {
    std::uint64_t v[4] = {chave + p1 + p2, chave + p2, chave, chave - p1};
    for (; n >= 32; p += 32, n -= 32)
      for (int i = 0; i < 4; ++i) v[i] = rodada(v[i], palavra(p + 8 * i));
    h = std::rotl(v[0], 1) + std::rotl(v[1], 7) + std::rotl(v[2], 12) + std::rotl(v[3], 18);
    for (std::uint64_t x : v) h = (h ^ rodada(0, x)) * p1 + p4;
  } else {
    h = chave + p5;
  }
  h += t.size();
  for (; n >= 8; p += 8, n -= 8) h = std::rotl(h ^ rodada(0, palavra(p)), 27) * p1 + p4;
  for (; n > 0; ++p, --n) h = std::rotl(h ^ (static_cast<unsigned char>(*p) * p5), 11) * p1;
  h ^= h >> 33;
  h *= p2;
  h ^= h >> 29;
  h *= p3;
  return h ^ (h >> 32);
}

struct TOferta {
  xmlDocPtr documento = nullptr;
  std::size_t tamanho = 0;
  std::uint64_t resumo = 0;

  TOferta() = default;
  TOferta(const TOferta&) = delete;
  TOferta& operator=(const TOferta&) = delete;
  ~TOferta() { Largar(); }
  void Largar() {
    if (documento) xmlFreeDoc(std::exchange(documento, nullptr));
  }
};

thread_local TOferta tOferta;
thread_local TContagemDocumentoLido tContagem;

}  // namespace

xmlDocPtr DocumentoComoRelido(xmlNodePtr ANo, bool AMover) {
  if (!ANo || ANo->type != XML_ELEMENT_NODE || !ANo->doc) return nullptr;
  // The whole tree is looked at first: a move cannot be undone halfway.
  TEscopo escopo;
  if (!RelidoComoEsta(ANo, escopo)) return nullptr;
  escopo.clear();
  xmlDocPtr destino = NovoDocumento(ANo->doc);
  if (!destino) return nullptr;
  xmlNodePtr raiz = ANo;
  if (AMover) {
    xmlUnlinkNode(ANo);
    Mover(ANo, destino, escopo);
  } else if (!(raiz = Copiar(destino, ANo, escopo))) {
    xmlFreeDoc(destino);
    return nullptr;
  }
  Anexar(reinterpret_cast<xmlNodePtr>(destino), raiz);
  return destino;
}

void OferecerDocumentoLido(std::string_view ATexto, xmlDocPtr ADocumento) {
  DescartarDocumentoLido();
  if (!ADocumento) return;
  ++tContagem.Oferecidos;
  tOferta.documento = ADocumento;
  tOferta.tamanho = ATexto.size();
  tOferta.resumo = Resumo(ATexto);
}

void DescartarDocumentoLido() {
  if (tOferta.documento) ++tContagem.Descartados;
  tOferta.Largar();
}

xmlDocPtr TomarDocumentoLido(std::string_view ATexto) {
  if (!tOferta.documento) return nullptr;
  if (ATexto.size() != tOferta.tamanho || Resumo(ATexto) != tOferta.resumo) {
    DescartarDocumentoLido();
    return nullptr;
  }
  ++tContagem.Tomados;
  return std::exchange(tOferta.documento, nullptr);
}

TContagemDocumentoLido ContagemDocumentoLido() { return tContagem; }

}  // namespace dfe
