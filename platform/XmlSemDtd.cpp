#include "platform/XmlSemDtd.h"

#include <libxml/parser.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

namespace platform {

namespace {

// The parser's report of <!DOCTYPE name ...>, made before the internal
// subset (the entity declarations) is read: the parse ends there.
void RecusarDeclaracao(void* contexto, const xmlChar*, const xmlChar*, const xmlChar*) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(contexto);
  *static_cast<bool*>(ctxt->_private) = true;
  xmlStopParser(ctxt);
}

// From this size on a document is read a piece at a time.
constexpr std::size_t kLeituraEmPartes = 1 << 20;

bool EhEspaco(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Where the next `c` is in `p` from `i` on (p.size() when there is none).
std::size_t Proximo(std::string_view p, std::size_t i, char c) {
  const void* achado = std::memchr(p.data() + i, c, p.size() - i);
  return achado ? static_cast<std::size_t>(static_cast<const char*>(achado) - p.data()) : p.size();
}

}  // namespace

void TVigiaXml::Recusa(std::string motivo) {
  if (motivo_.empty()) motivo_ = std::move(motivo);
}

void TVigiaXml::AbreElemento() {
  atributos_ = 0;
  namespaces_ = 0;
}

void TVigiaXml::FechaElemento() {
  if (abertos_.empty()) return;
  emVigor_ -= abertos_.back();
  abertos_.pop_back();
}

bool TVigiaXml::Ler(std::string_view p) {
  // The end of a start tag that leaves its element open.
  const auto abriu = [this] {
    abertos_.push_back(namespaces_);
    emVigor_ += namespaces_;
    if (static_cast<int>(abertos_.size()) > kMaxNiveisXml)
      Recusa("tem elementos uns dentro dos outros em mais de " + std::to_string(kMaxNiveisXml) +
             " níveis (o máximo aceito)");
  };
  // The end of an attribute's name: a namespace declaration counts along the branch.
  const auto fimDoNome = [this] {
    if (atributo_ != "xmlns" && atributo_ != "xmlns:") return;
    if (emVigor_ + ++namespaces_ > kMaxNamespacesEmVigor)
      Recusa("declara mais de " + std::to_string(kMaxNamespacesEmVigor) +
             " namespaces num elemento e nos que o contêm (o máximo aceito)");
  };
  for (std::size_t i = 0; i < p.size() && motivo_.empty(); ++i) {
    const char c = p[i];
    if (c == '\0') continue;  // the other half of a UTF-16 character
    switch (estado_) {
      case Estado::Texto:
        i = Proximo(p, i, '<');
        if (i < p.size()) estado_ = Estado::Abre;
        break;
      case Estado::Abre:
        if (c == '/') {
          estado_ = Estado::FimTag;
        } else if (c == '!') {
          estado_ = Estado::Marcacao;
          marca_.clear();
        } else if (c == '?') {
          estado_ = Estado::Instrucao;
          fechamento_ = 0;
        } else {
          AbreElemento();
          estado_ = Estado::NomeElemento;
        }
        break;
      case Estado::NomeElemento:
        if (EhEspaco(c)) {
          estado_ = Estado::DentroTag;
        } else if (c == '>') {
          abriu();
          estado_ = Estado::Texto;
        } else if (c == '/') {
          estado_ = Estado::Barra;
        }
        break;
      case Estado::DentroTag:
        if (EhEspaco(c)) break;
        if (c == '>') {
          abriu();
          estado_ = Estado::Texto;
        } else if (c == '/') {
          estado_ = Estado::Barra;
        } else {
          if (++atributos_ > kMaxAtributosPorElemento)
            Recusa("tem um elemento com mais de " + std::to_string(kMaxAtributosPorElemento) +
                   " atributos (o máximo aceito)");
          atributo_.assign(1, c);
          estado_ = Estado::NomeAtributo;
        }
        break;
      case Estado::NomeAtributo:
        if (c == '=' || EhEspaco(c) || c == '>' || c == '/') {
          fimDoNome();
          estado_ = c == '=' ? Estado::AntesValor : Estado::AposNome;
          if (c == '>' || c == '/') --i;  // no value: the tag goes on (or ends) as it says
        } else if (atributo_.size() < 6) {
          atributo_ += c;
        }
        break;
      case Estado::AposNome:
        if (c == '=') {
          estado_ = Estado::AntesValor;
        } else if (!EhEspaco(c)) {
          estado_ = Estado::DentroTag;
          --i;
        }
        break;
      case Estado::AntesValor:
        if (c == '"' || c == '\'') {
          aspas_ = c;
          estado_ = Estado::Valor;
        } else if (!EhEspaco(c)) {
          estado_ = Estado::DentroTag;
          --i;
        }
        break;
      case Estado::Valor:
        i = Proximo(p, i, aspas_);
        if (i < p.size()) estado_ = Estado::DentroTag;
        break;
      case Estado::Barra:
        if (c == '>') {
          estado_ = Estado::Texto;  // an empty element: nothing stays open
        } else {
          estado_ = Estado::DentroTag;
          --i;
        }
        break;
      case Estado::FimTag:
        i = Proximo(p, i, '>');
        if (i < p.size()) {
          FechaElemento();
          estado_ = Estado::Texto;
        }
        break;
      case Estado::Declaracao:
        i = Proximo(p, i, '>');
        if (i < p.size()) estado_ = Estado::Texto;
        break;
      case Estado::Marcacao:
        marca_ += c;
        if (marca_ == "--") {
          estado_ = Estado::Comentario;
          fechamento_ = 0;
        } else if (marca_ == "[CDATA[") {
          estado_ = Estado::Cdata;
          fechamento_ = 0;
        } else if (std::string_view("--").substr(0, marca_.size()) != marca_ &&
                   std::string_view("[CDATA[").substr(0, marca_.size()) != marca_) {
          // A declaration (<!DOCTYPE ...>, which the parser refuses): up to its ">".
          estado_ = c == '>' ? Estado::Texto : Estado::Declaracao;
        }
        break;
      case Estado::Comentario:
      case Estado::Cdata: {
        const char traco = estado_ == Estado::Comentario ? '-' : ']';
        if (c == traco) {
          fechamento_ = std::min(fechamento_ + 1, 2);
        } else if (c == '>' && fechamento_ == 2) {
          estado_ = Estado::Texto;
        } else {
          fechamento_ = 0;
        }
        break;
      }
      case Estado::Instrucao:
        if (c == '>' && fechamento_ == 1) estado_ = Estado::Texto;
        fechamento_ = c == '?' ? 1 : 0;
        break;
    }
  }
  return motivo_.empty();
}

xmlDocPtr LerXmlSemDtd(std::string_view bytes, int opcoes, std::string* recusa) {
  bool dtd = false;
  if (recusa) recusa->clear();
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return nullptr;
  // The markup is looked over first: a document past a bound never reaches the parser.
  TVigiaXml vigia;
  if (!vigia.Ler(bytes)) {
    if (recusa) *recusa = vigia.Motivo();
    return nullptr;
  }
  std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> ctxt(xmlNewParserCtxt(), xmlFreeParserCtxt);
  if (!ctxt || !ctxt->sax) return nullptr;
  ctxt->sax->internalSubset = RecusarDeclaracao;
  ctxt->_private = &dtd;
  xmlDocPtr doc = nullptr;
  if (bytes.size() < kLeituraEmPartes) {
    doc = xmlCtxtReadMemory(ctxt.get(), bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, opcoes);
  } else {
    // A large document is handed to the parser a piece at a time:
    // xmlCtxtReadMemory copies the whole text into a buffer of its own
    // first, as large as the document (a reply of megabytes) beside its tree.
    std::string_view resto = bytes;
    const auto ler = [](void* contexto, char* destino, int tamanho) -> int {
      auto* r = static_cast<std::string_view*>(contexto);
      const std::size_t n = std::min(r->size(), static_cast<std::size_t>(tamanho));
      std::memcpy(destino, r->data(), n);
      r->remove_prefix(n);
      return static_cast<int>(n);
    };
    doc = xmlCtxtReadIO(ctxt.get(), ler, nullptr, &resto, nullptr, nullptr, opcoes);
  }
  if (dtd) {
    if (doc) xmlFreeDoc(doc);
    if (recusa) *recusa = TextoXmlComDtd();
    return nullptr;
  }
  return doc;
}

std::string TextoXmlComDtd() { return "declara DTD ou entidades (<!DOCTYPE>), que não são aceitas"; }

}  // namespace platform
