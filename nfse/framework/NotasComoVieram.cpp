#include "nfse/framework/NotasComoVieram.h"

#include <libxml/tree.h>
#include <libxml/xmlIO.h>

#include <deque>
#include <functional>
#include <nlohmann/json.hpp>
#include <utility>

#include "dfe/core/XmlLibrary.h"
#include "nfse/framework/EntidadesXml.h"
#include "platform/Codepage.h"
#include "platform/MemTableJson.h"

namespace nfse {

namespace {

// How deep escaped answers are looked into (an answer escaped in a string of
// an envelope escaped in another).
constexpr int kNiveisDeEscape = 4;

bool Branco(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view SemBrancosNasPontas(std::string_view t) {
  while (!t.empty() && (Branco(t.front()) || t.front() == '\xEF' || t.front() == '\xBB' || t.front() == '\xBF'))
    t.remove_prefix(1);
  while (!t.empty() && Branco(t.back())) t.remove_suffix(1);
  return t;
}

bool PareceMarcacao(std::string_view t) {
  t = SemBrancosNasPontas(t);
  return t.size() > 2 && t.front() == '<' && t.back() == '>';
}

// The text without a leading XML declaration.
std::string_view SemDeclaracao(std::string_view t) {
  const std::string_view s = SemBrancosNasPontas(t);
  if (s.rfind("<?xml", 0) != 0) return t;
  const std::size_t fim = s.find("?>");
  return fim == std::string_view::npos ? t : s.substr(fim + 2);
}

// A text as the parser takes it without changing what it says: bytes that
// are no UTF-8 and declare no encoding taken as Windows-1252, the named
// entities of the accented letters as the letters, a bare "&" escaped.
std::string Preparado(std::string_view t, bool AJaUtf8) {
  std::string texto;
  if (AJaUtf8)
    texto.assign(SemDeclaracao(t));  // what a declaration said of the bytes no longer holds
  else if (!platform::IsValidUtf8(t) && SemBrancosNasPontas(t).rfind("<?xml", 0) != 0)
    texto = platform::EnsureUtf8(t);
  else
    texto.assign(t);
  return entidades::NormatizarEntidadesTexto(texto);
}

// The document of a text: one element, or several in a row (the notes of a
// list escaped without a root) under a root of their own.
xmlDocPtr LerDocumento(std::string_view t, bool AJaUtf8) {
  const std::string texto = Preparado(t, AJaUtf8);
  if (xmlDocPtr doc = dfe::ParseXmlMemorySafely(texto)) return doc;
  if (!entidades::EhMarcacaoDeElementos(texto)) return nullptr;
  return dfe::ParseXmlMemorySafely("<a>" + std::string(SemDeclaracao(texto)) + "</a>");
}

// Calls fn on every node below ARaiz, ARaiz included, in document order,
// without recursion (a document may nest deep); fn on leaving an element too
// when ASaida is given.
template <class Entrada, class Saida>
void Percorrer(xmlNodePtr ARaiz, Entrada entrada, Saida saida) {
  for (xmlNodePtr n = ARaiz; n;) {
    entrada(n);
    if (n->type == XML_ELEMENT_NODE && n->children) {
      n = n->children;
      continue;
    }
    for (;;) {
      if (n->type == XML_ELEMENT_NODE) saida(n);
      if (n == ARaiz) return;
      if (n->next) {
        n = n->next;
        break;
      }
      n = n->parent;
    }
  }
}

// The text without blanks and line breaks, and without AMarca, the text a
// dialect's clean-up writes in place of a line break (empty: none).
void AcrescentarSemBrancos(std::string& out, const xmlChar* texto, std::string_view AMarca) {
  if (!texto) return;
  std::string_view t(reinterpret_cast<const char*>(texto));
  while (!t.empty()) {
    if (!AMarca.empty() && t.substr(0, AMarca.size()) == AMarca) {
      t.remove_prefix(AMarca.size());
      continue;
    }
    if (!Branco(t.front())) out += t.front();
    t.remove_prefix(1);
  }
}

// What the clean-ups of a reply leave of an element: its local names, its
// attributes' local names and values and its texts, blanks and line breaks
// aside.
std::string Assinatura(xmlNodePtr AElemento, std::string_view AMarca = {}) {
  std::string out;
  Percorrer(
      AElemento,
      [&out, AMarca](xmlNodePtr n) {
        if (n->type == XML_ELEMENT_NODE) {
          out += '<';
          out += reinterpret_cast<const char*>(n->name);
          for (xmlAttrPtr a = n->properties; a; a = a->next) {
            out += ' ';
            out += reinterpret_cast<const char*>(a->name);
            out += '=';
            if (xmlChar* v = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(a))) {
              AcrescentarSemBrancos(out, v, AMarca);
              xmlFree(v);
            }
          }
          out += '>';
        } else if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
          AcrescentarSemBrancos(out, n->content, AMarca);
        }
      },
      [&out](xmlNodePtr) { out += "</>"; });
  return out;
}

// The element as a document of its own: its blanks and line breaks as they
// are, the namespaces it and its attributes use declared on it.
std::string Escrever(xmlNodePtr AElemento) {
  xmlDocPtr doc = xmlNewDoc(BAD_CAST "1.0");
  if (!doc) return {};
  xmlNodePtr copia = xmlDocCopyNode(AElemento, doc, 1);
  std::string out;
  if (copia) {
    xmlDocSetRootElement(doc, copia);
    const auto escrever = [](void* contexto, const char* bytes, int tamanho) {
      static_cast<std::string*>(contexto)->append(bytes, static_cast<std::size_t>(tamanho));
      return tamanho;
    };
    if (xmlOutputBufferPtr saida = xmlOutputBufferCreateIO(escrever, nullptr, &out, nullptr)) {
      xmlNodeDumpOutput(saida, doc, copia, 0, 0, nullptr);
      xmlOutputBufferClose(saida);
    }
  }
  xmlFreeDoc(doc);
  return out;
}

// The local name of the first element of a text ("ns2:CompNfse" gives
// "CompNfse"); empty when it has none.
std::string PrimeiroElemento(std::string_view t) {
  for (std::size_t i = t.find('<'); i != std::string_view::npos; i = t.find('<', i + 1)) {
    if (i + 1 >= t.size() || t[i + 1] == '?' || t[i + 1] == '!' || t[i + 1] == '/') continue;
    std::size_t fim = i + 1;
    while (fim < t.size() && !Branco(t[fim]) && t[fim] != '>' && t[fim] != '/') ++fim;
    std::string_view nome = t.substr(i + 1, fim - i - 1);
    if (const std::size_t dois = nome.rfind(':'); dois != std::string_view::npos) nome.remove_prefix(dois + 1);
    return std::string(nome);
  }
  return {};
}

}  // namespace

// The reply read as documents: the reply itself, and each text in it that
// is markup of its own (an escaped or wrapped answer, the XML strings of a
// JSON reply), down to kNiveisDeEscape levels.
struct TNotasComoVieram::TDocumentos {
  std::vector<xmlDocPtr> Lista;
  ~TDocumentos() {
    for (xmlDocPtr d : Lista) xmlFreeDoc(d);
  }

  explicit TDocumentos(std::string_view ARetorno) {
    std::deque<std::pair<xmlDocPtr, int>> fila;
    auto acrescentar = [&](std::string_view texto, bool jaUtf8, int nivel) {
      if (nivel > kNiveisDeEscape || !PareceMarcacao(texto)) return;
      if (xmlDocPtr d = LerDocumento(texto, jaUtf8)) {
        Lista.push_back(d);
        fila.emplace_back(d, nivel);
      }
    };
    const std::string_view inicio = SemBrancosNasPontas(ARetorno);
    if (!inicio.empty() && (inicio.front() == '{' || inicio.front() == '[')) {
      // Walked level by level: a reply nested deeper than any service's is
      // not walked at all.
      if (platform::AninhamentoJson(inicio) > platform::kMaiorAninhamentoJson) return;
      const auto json = nlohmann::json::parse(inicio, nullptr, false);
      if (!json.is_discarded()) {
        std::function<void(const nlohmann::json&)> strings = [&](const nlohmann::json& j) {
          if (j.is_string()) acrescentar(j.get_ref<const std::string&>(), true, 1);
          else if (j.is_structured())
            for (const auto& filho : j) strings(filho);
        };
        strings(json);
      }
    } else {
      acrescentar(ARetorno, false, 0);
    }
    while (!fila.empty()) {
      xmlDocPtr doc = fila.front().first;
      const int nivel = fila.front().second;
      fila.pop_front();
      xmlNodePtr raiz = xmlDocGetRootElement(doc);
      if (!raiz) continue;
      // An element that holds only text (or CDATA) whose text is markup.
      Percorrer(
          raiz,
          [&](xmlNodePtr n) {
            if (n->type != XML_ELEMENT_NODE || !n->children) return;
            for (xmlNodePtr c = n->children; c; c = c->next)
              if (c->type != XML_TEXT_NODE && c->type != XML_CDATA_SECTION_NODE) return;
            xmlChar* conteudo = xmlNodeGetContent(n);
            if (!conteudo) return;
            acrescentar(reinterpret_cast<const char*>(conteudo), true, nivel + 1);
            xmlFree(conteudo);
          },
          [](xmlNodePtr) {});
    }
  }
};

struct TNotasComoVieram::TIndice {
  std::unordered_multimap<std::size_t, xmlNodePtr> PorAssinatura;
};

TNotasComoVieram::TNotasComoVieram(std::string ARetorno) : FRetorno(std::move(ARetorno)) {}

TNotasComoVieram::~TNotasComoVieram() = default;

const TNotasComoVieram::TIndice& TNotasComoVieram::IndiceDe(const std::string& ANomeLocal) {
  if (auto it = FIndices.find(ANomeLocal); it != FIndices.end()) return *it->second;
  if (!FDocumentos) {
    FDocumentos = std::make_unique<TDocumentos>(FRetorno);
    std::string().swap(FRetorno);  // read: the text is no longer needed
  }
  auto indice = std::make_unique<TIndice>();
  for (xmlDocPtr doc : FDocumentos->Lista)
    if (xmlNodePtr raiz = xmlDocGetRootElement(doc))
      Percorrer(
          raiz,
          [&](xmlNodePtr n) {
            if (n->type == XML_ELEMENT_NODE && ANomeLocal == reinterpret_cast<const char*>(n->name))
              indice->PorAssinatura.emplace(std::hash<std::string>{}(Assinatura(n)), n);
          },
          [](xmlNodePtr) {});
  return *FIndices.emplace(ANomeLocal, std::move(indice)).first->second;
}

std::string TNotasComoVieram::Original(std::string_view ANota, std::string_view AMarcaDeQuebra) {
  const std::string nome = PrimeiroElemento(ANota);
  if (nome.empty()) return {};
  const TIndice& indice = IndiceDe(nome);
  if (indice.PorAssinatura.empty()) return {};
  xmlDocPtr nota = LerDocumento(ANota, false);
  if (!nota) return {};
  xmlNodePtr raiz = xmlDocGetRootElement(nota);
  const auto procurar = [&](std::string_view marca) -> std::string {
    const std::string assinatura = Assinatura(raiz, marca);
    const auto [de, ate] = indice.PorAssinatura.equal_range(std::hash<std::string>{}(assinatura));
    for (auto it = de; it != ate; ++it)
      if (Assinatura(it->second) == assinatura) return Escrever(it->second);
    return {};
  };
  // The note as read; then, where the clean-up wrote a marker in place of
  // each line break, without the marker.
  std::string achado;
  if (raiz) {
    achado = procurar({});
    if (achado.empty() && !AMarcaDeQuebra.empty()) achado = procurar(AMarcaDeQuebra);
  }
  xmlFreeDoc(nota);
  return achado;
}

}  // namespace nfse
