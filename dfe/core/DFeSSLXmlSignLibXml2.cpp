#include "dfe/core/DFeSSLXmlSignLibXml2.h"

#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>
#include <libxml/xmlschemas.h>

#include <algorithm>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "dfe/core/CompilacaoSchema.h"
#include "dfe/core/DFeSSL.h"
#include "dfe/core/DFeUtil.h"
#include "dfe/core/DeclaracaoXml.h"
#include "dfe/core/Exceptions.h"
#include "dfe/core/XmlLibrary.h"
#include "platform/Base64.h"
#include "platform/Text.h"

namespace dfe {

namespace {

constexpr std::string_view kDSigNS = "http://www.w3.org/2000/09/xmldsig#";

struct LiberaDoc {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
struct LiberaSchemaParser {
  void operator()(xmlSchemaParserCtxt* c) const { xmlSchemaFreeParserCtxt(c); }
};
struct LiberaSchema {
  void operator()(xmlSchema* s) const { xmlSchemaFree(s); }
};
struct LiberaSchemaValid {
  void operator()(xmlSchemaValidCtxt* c) const { xmlSchemaFreeValidCtxt(c); }
};
struct LiberaBuffer {
  void operator()(xmlBuffer* b) const { xmlBufferFree(b); }
};
using DocPtr = std::unique_ptr<xmlDoc, LiberaDoc>;

const xmlChar* X(std::string_view s) { return reinterpret_cast<const xmlChar*>(s.data()); }
std::string_view Nome(const xmlChar* s) {
  return s ? std::string_view(reinterpret_cast<const char*>(s)) : std::string_view();
}

// The last error a library context reported to us.
struct ErroCapturado {
  bool tem = false;
  int codigo = 0;
  std::string mensagem;
};

// (The error pointer is const in newer libxml2 versions.)
template <typename Erro>
void Capturar(void* destino, Erro* erro) {
  if (destino == nullptr || erro == nullptr) return;
  auto* e = static_cast<ErroCapturado*>(destino);
  e->tem = true;
  e->codigo = erro->code;
  e->mensagem = erro->message ? platform::Trim(erro->message) : std::string();
}

// The schema parser's errors go to TCompilacaoSchema.
template <typename Erro>
void RegistrarCompilacao(void* destino, Erro* erro) {
  TCompilacaoSchema::Registrar(destino, erro);
}

void SemMensagemGenerica(void*, const char*, ...) {}
template <typename Erro>
void SemMensagemEstruturada(void*, Erro*) {}

// Keeps libxml2 from printing on the standard error stream while an
// operation runs (its errors are read back as the last error); the previous
// handlers of the thread come back at the end.
class SilenciarLibXml2 {
 public:
  SilenciarLibXml2()
      : FGenerico(xmlGenericError),
        FGenericoCtx(xmlGenericErrorContext),
        FEstruturado(xmlStructuredError),
        FEstruturadoCtx(xmlStructuredErrorContext) {
    xmlSetGenericErrorFunc(nullptr, SemMensagemGenerica);
    xmlSetStructuredErrorFunc(nullptr, SemMensagemEstruturada);
  }
  ~SilenciarLibXml2() {
    xmlSetGenericErrorFunc(FGenericoCtx, FGenerico);
    xmlSetStructuredErrorFunc(FEstruturadoCtx, FEstruturado);
  }
  SilenciarLibXml2(const SilenciarLibXml2&) = delete;
  SilenciarLibXml2& operator=(const SilenciarLibXml2&) = delete;

 private:
  xmlGenericErrorFunc FGenerico;
  void* FGenericoCtx;
  xmlStructuredErrorFunc FEstruturado;
  void* FEstruturadoCtx;
};

// prefix + " --> " + code [+ " - " + message]; the prefix alone without an error.
std::string TextoErroLib(const std::string& prefixo, const ErroCapturado* capturado = nullptr) {
  ErroCapturado e;
  if (capturado != nullptr && capturado->tem) {
    e = *capturado;
  } else if (const xmlError* ultimo = xmlGetLastError(); ultimo != nullptr && ultimo->code != 0) {
    e.tem = true;
    e.codigo = ultimo->code;
    e.mensagem = ultimo->message ? platform::Trim(ultimo->message) : std::string();
  }
  if (!e.tem) return prefixo;
  std::string texto = prefixo + " --> " + std::to_string(e.codigo);
  if (!e.mensagem.empty()) texto += " - " + e.mensagem;
  return texto;
}

// A document that did not parse: the library's error, or the reason the
// document was refused before the library read it (a DTD).
std::string FalhaAoInterpretar(const std::string& recusa) {
  const std::string prefixo = "Erro: Falha ao interpretar o XML \"xmlParseDoc\"";
  return recusa.empty() ? TextoErroLib(prefixo) : prefixo + " --> " + recusa;
}

// The name after its prefix and colon.
std::string_view SemPrefixo(std::string_view nome) {
  const auto p = nome.find(':');
  return p == std::string_view::npos ? nome : nome.substr(p + 1);
}

bool EhAssinatura(const xmlNode* n) {
  return n != nullptr && n->type == XML_ELEMENT_NODE && Nome(n->name) == "Signature" && n->ns != nullptr &&
         Nome(n->ns->href) == kDSigNS;
}

// Depth-first search in document order from `inicio` (tested first) for an
// element of that local name.
xmlNodePtr AcharElemento(xmlNodePtr inicio, std::string_view nome) {
  nome = SemPrefixo(nome);
  if (inicio == nullptr || platform::Trim(nome).empty()) return inicio;
  if (inicio->type == XML_ELEMENT_NODE && Nome(inicio->name) == nome) return inicio;
  for (xmlNodePtr filho = inicio->children; filho != nullptr; filho = filho->next) {
    if (filho->type != XML_ELEMENT_NODE) continue;
    if (xmlNodePtr achado = AcharElemento(filho, nome)) return achado;
  }
  return nullptr;
}

// Every element below `inicio` (itself included) that `aceita`, in document
// order.
template <typename Filtro>
void ColetarElementos(xmlNodePtr inicio, const Filtro& aceita, std::vector<xmlNodePtr>& achados) {
  if (inicio == nullptr || inicio->type != XML_ELEMENT_NODE) return;
  if (aceita(inicio)) achados.push_back(inicio);
  for (xmlNodePtr filho = inicio->children; filho != nullptr; filho = filho->next)
    ColetarElementos(filho, aceita, achados);
}

// The first child element of the XML-DSig namespace with that local name.
xmlNodePtr FilhoDSig(xmlNodePtr pai, std::string_view nome) {
  if (pai == nullptr) return nullptr;
  for (xmlNodePtr n = pai->children; n != nullptr; n = n->next)
    if (n->type == XML_ELEMENT_NODE && Nome(n->name) == nome && n->ns != nullptr && Nome(n->ns->href) == kDSigNS)
      return n;
  return nullptr;
}

std::string Atributo(xmlNodePtr no, const char* nome) {
  if (no == nullptr) return {};
  xmlChar* v = xmlGetNoNsProp(no, X(nome));
  std::string s(Nome(v));
  xmlFree(v);
  return s;
}

std::string ConteudoDe(xmlNodePtr no) {
  if (no == nullptr) return {};
  xmlChar* c = xmlNodeGetContent(no);
  std::string s(Nome(c));
  xmlFree(c);
  return s;
}

// An attribute that identifies its element: the caller's identifier
// attribute ("Id" by default), any letter case of "id", or xml:id.
bool EhAtributoId(const xmlAttr* a, std::string_view idAttr) {
  if (a->ns != nullptr) return xmlStrEqual(a->ns->href, XML_XML_NAMESPACE) && Nome(a->name) == "id";
  return Nome(a->name) == idAttr || platform::SameText(Nome(a->name), "id");
}

// The one element whose identifier is `id`. None, or more than one (a
// second element with the same identifier is how a signed element is
// wrapped or replaced), is a failure whose text goes to `erro`.
xmlNodePtr ElementoDoId(xmlDocPtr doc, std::string_view id, const std::string& idAttr, std::string& erro) {
  const std::string_view atributo = idAttr.empty() ? std::string_view("Id") : std::string_view(idAttr);
  std::vector<xmlNodePtr> achados;
  ColetarElementos(
      xmlDocGetRootElement(doc),
      [&](xmlNodePtr n) {
        for (xmlAttrPtr a = n->properties; a != nullptr; a = a->next)
          if (EhAtributoId(a, atributo) && ConteudoDe(reinterpret_cast<xmlNodePtr>(a)) == id) return true;
        return false;
      },
      achados);
  if (achados.size() == 1) return achados.front();
  erro = achados.empty() ? "Erro: nenhum elemento do XML tem o Id \"" + std::string(id) + "\""
                         : "Erro: mais de um elemento do XML tem o Id \"" + std::string(id) +
                               "\"; a assinatura não pode ser conferida";
  return nullptr;
}

// The signature that belongs to the element infElement: among the elements
// after it under the same parent (the last one first), else the root's last
// element when it is a signature.
xmlNodePtr AcharAssinatura(xmlDocPtr doc, const std::string& infElement) {
  xmlNodePtr raiz = xmlDocGetRootElement(doc);
  if (raiz == nullptr) return nullptr;
  if (!infElement.empty()) {
    xmlNodePtr assinado = AcharElemento(raiz, infElement);
    if (assinado != nullptr && assinado->parent != nullptr && assinado->parent->type == XML_ELEMENT_NODE) {
      for (xmlNodePtr n = assinado->parent->last; n != nullptr && n != assinado; n = n->prev)
        if (EhAssinatura(n)) return n;
    } else if (assinado != nullptr) {
      for (xmlNodePtr n = assinado->next; n != nullptr; n = n->next)
        if (EhAssinatura(n)) return n;
    }
  }
  xmlNodePtr ultimo = xmlLastElementChild(raiz);
  return EhAssinatura(ultimo) ? ultimo : nullptr;
}

// What Canonical XML sees of the document: the subtree of `alvo` (the whole
// document when none) without the subtree of `excluido` (the enveloped
// signature, when the reference asks for its removal).
struct Subconjunto {
  xmlNodePtr alvo;
  xmlNodePtr excluido;
};

int NoVisivel(void* dados, xmlNodePtr no, xmlNodePtr pai) {
  const auto* sub = static_cast<const Subconjunto*>(dados);
  // A namespace node comes with the element it belongs to.
  xmlNodePtr n = (no != nullptr && no->type == XML_NAMESPACE_DECL) ? pai : no;
  bool dentro = sub->alvo == nullptr;
  for (; n != nullptr; n = n->parent) {
    if (n == sub->excluido) return 0;
    if (n == sub->alvo) dentro = true;
  }
  return dentro ? 1 : 0;
}

// Canonical XML 1.0 without comments of that part of the document, as a
// document subset: the namespaces in scope and the xml:* attributes
// (xml:lang, xml:space ...) of the ancestors are carried onto its first
// element, as the recommendation asks and as other verifiers compute it.
std::string Canonizar(xmlDocPtr doc, xmlNodePtr alvo, xmlNodePtr excluido = nullptr) {
  if (xmlDocGetRootElement(doc) == nullptr) throw EVORuDFeException("Erro: Falha ao localizar o nó Raiz");
  xmlOutputBufferPtr buf = xmlAllocOutputBuffer(nullptr);
  if (buf == nullptr) throw EVORuDFeException("Erro ao aplicar transformação C14N");
  Subconjunto sub{alvo, excluido};
  const int r = xmlC14NExecute(doc, NoVisivel, &sub, XML_C14N_1_0, nullptr, 0, buf);
  std::string texto;
  if (r >= 0 && xmlOutputBufferGetSize(buf) > 0)
    texto.assign(reinterpret_cast<const char*>(xmlOutputBufferGetContent(buf)), xmlOutputBufferGetSize(buf));
  xmlOutputBufferClose(buf);
  if (texto.empty()) throw EVORuDFeException("Erro ao aplicar transformação C14N");
  return texto;
}

std::string SemQuebrasDeLinha(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s)
    if (c != '\r' && c != '\n') out += c;
  return out;
}

// The document as UTF-8 text with its declaration; empty elements written
// with a start and an end tag.
std::string Serializar(xmlDocPtr doc) {
  std::unique_ptr<xmlBuffer, LiberaBuffer> buf(xmlBufferCreate());
  if (!buf) throw EVORuDFeException("Erro ao serializar o XML assinado");
  xmlSaveCtxtPtr ctxt = xmlSaveToBuffer(buf.get(), "UTF-8", XML_SAVE_NO_EMPTY);
  if (ctxt == nullptr) throw EVORuDFeException("Erro ao serializar o XML assinado");
  const long r = xmlSaveDoc(ctxt, doc);
  xmlSaveClose(ctxt);
  if (r < 0) throw EVORuDFeException(TextoErroLib("Erro ao serializar o XML assinado"));
  return std::string(reinterpret_cast<const char*>(xmlBufferContent(buf.get())), xmlBufferLength(buf.get()));
}

constexpr std::string_view kC14N = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";
constexpr std::string_view kEnveloped = "http://www.w3.org/2000/09/xmldsig#enveloped-signature";

// The digest of a DigestMethod identifier; false for one we do not compute.
bool DigestDoMetodo(std::string_view algoritmo, TSSLDgst& dgst) {
  static constexpr std::pair<std::string_view, TSSLDgst> kMetodos[] = {
      {"http://www.w3.org/2000/09/xmldsig#sha1", TSSLDgst::dgstSHA1},
      {"http://www.w3.org/2001/04/xmlenc#sha256", TSSLDgst::dgstSHA256},
      {"http://www.w3.org/2001/04/xmlenc#sha512", TSSLDgst::dgstSHA512},
  };
  for (const auto& [nome, valor] : kMetodos)
    if (algoritmo == nome) {
      dgst = valor;
      return true;
    }
  return false;
}

constexpr std::string_view kBOM = "\xEF\xBB\xBF";

}  // namespace

TDFeSSLXmlSignLibXml2::TDFeSSLXmlSignLibXml2(TDFeSSL& ADFeSSL) : TDFeSSLXmlSignClass(ADFeSSL) {}

// The library is set up once per process. Entity substitution and DTD
// loading stay off: every document is parsed by ParseXmlMemorySafely.
void TDFeSSLXmlSignLibXml2::Inicializar() {
  if (FLibXml2Inicializada) return;
  try {
    EnsureXmlLibrary();
  } catch (const std::exception&) {
    throw EVORuDFeException("Erro ao inicializar a Biblioteca LibXML2");
  }
  FLibXml2Inicializada = true;
}

void TDFeSSLXmlSignLibXml2::AjustarValoresPadrao(std::string& SignatureNode, std::string& SelectionNamespaces) {
  SignatureNode = "Signature";
  SelectionNamespaces = std::string(kDSigNS);
}

std::string TDFeSSLXmlSignLibXml2::Assinar(const std::string& ConteudoXML, const std::string& docElement,
                                           const std::string& infElement, const std::string& SignatureNode,
                                           const std::string& SelectionNamespaces, const std::string& IdSignature,
                                           const std::string& IdAttr, const std::string& IdSignatureValue) {
  Inicializar();
  SilenciarLibXml2 silencio;
  std::string noAssinatura = SignatureNode, namespaces = SelectionNamespaces;
  AjustarValoresPadrao(noAssinatura, namespaces);

  // A byte-order mark says no more than the UTF-8 declaration that takes
  // its place; left in front of that declaration it would make the text
  // unreadable.
  std::string_view entrada = ConteudoXML;
  if (entrada.starts_with(kBOM)) entrada.remove_prefix(kBOM.size());

  // Line breaks are taken out before the digest, so that the text returned
  // (which carries none) is exactly the text that was signed.
  const bool declaraUTF8 = XmlDeclaraUTF8(entrada);
  const std::string xml = SemQuebrasDeLinha(
      declaraUTF8 ? std::string(entrada) : std::string(kDeclaracaoUTF8) + RemoverPrimeiraInstrucao(entrada));

  const std::string uri = util::ObterURI(xml, docElement, IdAttr);

  std::string recusa;
  DocPtr doc(ParseXmlMemorySafely(xml, &recusa));
  if (!doc) throw EVORuDFeException(FalhaAoInterpretar(recusa));
  xmlNodePtr raiz = xmlDocGetRootElement(doc.get());
  if (raiz == nullptr) throw EVORuDFeException("Erro: Falha ao localizar o nó Raiz");

  if (xmlNodePtr antiga = AcharAssinatura(doc.get(), infElement)) {
    xmlUnlinkNode(antiga);
    xmlFreeNode(antiga);
  }

  // The digest is of the element the reference names: the one whose
  // identifier is the URI, so that any verifier finds what was signed.
  xmlNodePtr assinado = nullptr;
  if (!uri.empty()) {
    if (!SemPrefixo(infElement).empty() && AcharElemento(raiz, infElement) == nullptr)
      throw EVORuDFeException("Erro: Falha ao localizar o nó de Assinatura");
    std::string erro;
    assinado = ElementoDoId(doc.get(), uri, IdAttr, erro);
    if (assinado == nullptr) throw EVORuDFeException(erro);
  }
  const std::string canonico = Canonizar(doc.get(), assinado);

  // The template, parsed inside a wrapper, becomes the last child of docElement.
  const std::string modelo =
      "<a>" + util::MontarTemplateAssinatura(uri, true, IdSignature, FpDFeSSL.SSLDgst, IdSignatureValue) + "</a>";
  DocPtr docModelo(ParseXmlMemorySafely(modelo));
  if (!docModelo || xmlDocGetRootElement(docModelo.get()) == nullptr)
    throw EVORuDFeException(TextoErroLib("Erro: Falha ao interpretar o XML \"xmlParseDoc\""));
  xmlNodePtr destino = docElement.empty() ? raiz : AcharElemento(raiz, docElement);
  if (destino == nullptr) throw EVORuDFeException("Nenhum elemento encontrado");
  xmlNodePtr copia = xmlDocCopyNodeList(doc.get(), xmlDocGetRootElement(docModelo.get())->children);
  if (copia == nullptr) throw EVORuDFeException("Erro ao selecionar os elementos do XML.");
  xmlNodePtr assinatura = xmlAddChildList(destino, copia);

  auto exigir = [assinatura](std::string_view nome) {
    xmlNodePtr no = AcharElemento(assinatura, nome);
    if (no == nullptr) throw EVORuDFeException("Node " + std::string(nome) + " não encontrado");
    return no;
  };
  xmlNodePtr digestValue = exigir("DigestValue");
  const std::string digest =
      FpDFeSSL.CalcHash(canonico, FpDFeSSL.SSLDgst, TSSLHashOutput::outBase64, false);
  xmlNodeSetContent(digestValue, X(digest));

  const std::string signedInfo = Canonizar(doc.get(), exigir("SignedInfo"));
  xmlNodePtr signatureValue = exigir("SignatureValue");
  const std::string valor = FpDFeSSL.CalcHash(signedInfo, FpDFeSSL.SSLDgst, TSSLHashOutput::outBase64, true);
  xmlNodeSetContent(signatureValue, X(valor));

  xmlNodePtr certificado = exigir("X509Certificate");
  xmlNodeSetContent(certificado, X(FpDFeSSL.DadosCertificado().DERBase64));

  std::string saida = Serializar(doc.get());
  if (!declaraUTF8) saida = RemoverPrimeiraInstrucao(saida);
  return SemQuebrasDeLinha(saida);
}

namespace {

// What the references of the signatures checked so far digested: each the
// subtree of its element (the whole document for an empty URI) without its
// enveloped signature.
struct Cobertura {
  std::vector<Subconjunto> partes;

  // Whether all of `no` was digested by one of them.
  bool Cobre(xmlNodePtr no) const {
    return std::any_of(partes.begin(), partes.end(), [no](Subconjunto s) { return NoVisivel(&s, no, nullptr) == 1; });
  }
};

// Checks one Signature element as XML-DSig reads it: every Reference of its
// SignedInfo resolved to the one element its URI names (the whole document
// for an empty URI), transformed as it declares (enveloped signature, then
// Canonical XML 1.0), digested with its DigestMethod and compared with its
// DigestValue for equality; then SignedInfo canonicalised and checked
// against SignatureValue with the key of its certificate. False with the
// reason in MsgErro.
bool ConferirAssinatura(TDFeSSL& ssl, xmlDocPtr doc, xmlNodePtr assinatura, const std::string& infElement,
                        const std::string& IdAttr, std::string& MsgErro, Cobertura& cobertura) {
  xmlNodePtr signedInfo = FilhoDSig(assinatura, "SignedInfo");
  if (signedInfo == nullptr) {
    MsgErro = "Erro: SignedInfo não encontrado na assinatura";
    return false;
  }
  const std::string canonicalizacao = Atributo(FilhoDSig(signedInfo, "CanonicalizationMethod"), "Algorithm");
  if (canonicalizacao != kC14N) {
    MsgErro = "Erro: método de canonicalização não suportado na assinatura: \"" + canonicalizacao + "\"";
    return false;
  }
  const TSSLDgst dgstAssinatura = TDFeSSLXmlSignClass::AlgoritmoDoMetodoAssinatura(
      Atributo(FilhoDSig(signedInfo, "SignatureMethod"), "Algorithm"));

  int referencias = 0;
  for (xmlNodePtr ref = signedInfo->children; ref != nullptr; ref = ref->next) {
    if (ref->type != XML_ELEMENT_NODE || Nome(ref->name) != "Reference" || ref->ns == nullptr ||
        Nome(ref->ns->href) != kDSigNS)
      continue;
    ++referencias;
    if (!xmlHasProp(ref, X("URI"))) {
      MsgErro = "Erro: Reference sem o atributo URI na assinatura";
      return false;
    }
    const std::string uri = Atributo(ref, "URI");
    xmlNodePtr alvo = nullptr;
    if (!uri.empty()) {
      if (uri.front() != '#' || uri.size() == 1 || uri.starts_with("#xpointer(")) {
        MsgErro = "Erro: URI da referência não suportada: \"" + uri + "\"";
        return false;
      }
      alvo = ElementoDoId(doc, std::string_view(uri).substr(1), IdAttr, MsgErro);
      if (alvo == nullptr) return false;
    }

    bool envelopada = false;
    for (xmlNodePtr t = FilhoDSig(FilhoDSig(ref, "Transforms"), "Transform"); t != nullptr; t = t->next) {
      if (t->type != XML_ELEMENT_NODE) continue;
      const std::string algoritmo = Atributo(t, "Algorithm");
      if (algoritmo == kEnveloped) {
        envelopada = true;
      } else if (algoritmo != kC14N) {
        MsgErro = "Erro: transformação não suportada na assinatura: \"" + algoritmo + "\"";
        return false;
      }
    }
    TSSLDgst dgstReferencia;
    const std::string metodoDigest = Atributo(FilhoDSig(ref, "DigestMethod"), "Algorithm");
    if (!DigestDoMetodo(metodoDigest, dgstReferencia)) {
      MsgErro = "Erro: algoritmo de digest não suportado na assinatura: \"" + metodoDigest + "\"";
      return false;
    }

    std::string canonico;
    try {
      canonico = Canonizar(doc, alvo, envelopada ? assinatura : nullptr);
    } catch (const EVORuDFeException& e) {
      MsgErro = e.what();
      return false;
    }
    std::string digestBytes;
    const std::string digestValue = ConteudoDe(FilhoDSig(ref, "DigestValue"));
    if (!platform::TryDecodeBase64(digestValue, digestBytes) || digestBytes.empty() ||
        !ssl.ValidarHash(canonico, dgstReferencia, digestBytes, false)) {
      const std::string conteudo =
          !infElement.empty() ? infElement : std::string(Nome((alvo ? alvo : xmlDocGetRootElement(doc))->name));
      MsgErro = "DigestValue não confere. Conteúdo de \"" + conteudo + "\" foi alterado";
      return false;
    }
    cobertura.partes.push_back({alvo, envelopada ? assinatura : nullptr});
  }
  if (referencias == 0) {
    MsgErro = "Erro: Reference não encontrada na assinatura";
    return false;
  }

  const std::string certificado =
      ConteudoDe(FilhoDSig(FilhoDSig(FilhoDSig(assinatura, "KeyInfo"), "X509Data"), "X509Certificate"));
  if (!ssl.CarregarCertificadoPublico(certificado)) {
    MsgErro = "Erro: Falha ao carregar o certificado da assinatura";
    return false;
  }
  std::string canonicoSignedInfo;
  try {
    canonicoSignedInfo = Canonizar(doc, signedInfo);
  } catch (const EVORuDFeException& e) {
    MsgErro = e.what();
    return false;
  }
  std::string assinaturaBytes;
  if (!platform::TryDecodeBase64(ConteudoDe(FilhoDSig(assinatura, "SignatureValue")), assinaturaBytes) ||
      assinaturaBytes.empty() || !ssl.ValidarHash(canonicoSignedInfo, dgstAssinatura, assinaturaBytes, true)) {
    MsgErro = "Erro: assinatura digital inválida: o SignatureValue não confere com o certificado da assinatura";
    return false;
  }
  return true;
}

}  // namespace

bool TDFeSSLXmlSignLibXml2::VerificarAssinatura(const std::string& ConteudoXML, std::string& MsgErro,
                                                const std::string& infElement, const std::string& SignatureNode,
                                                const std::string& SelectionNamespaces,
                                                const std::string& IdSignature, const std::string& IdAttr) {
  (void)IdSignature;
  Inicializar();
  SilenciarLibXml2 silencio;
  MsgErro.clear();
  std::string noAssinatura = SignatureNode, namespaces = SelectionNamespaces;
  AjustarValoresPadrao(noAssinatura, namespaces);

  struct Descarregar {
    TDFeSSL& ssl;
    ~Descarregar() {
      try {
        ssl.DescarregarCertificado();
      } catch (...) {
      }
    }
  } descarregar{FpDFeSSL};

  std::string recusa;
  DocPtr doc(ParseXmlMemorySafely(ConteudoXML, &recusa));
  if (!doc) {
    MsgErro = FalhaAoInterpretar(recusa);
    return false;
  }
  xmlNodePtr raiz = xmlDocGetRootElement(doc.get());
  if (raiz == nullptr) {
    MsgErro = "Erro: Falha ao localizar o nó Raiz";
    return false;
  }

  // Every signature of the document is checked (a batch of events carries
  // one per event), each read from the parsed tree whatever its prefix and
  // attribute order.
  std::vector<xmlNodePtr> assinaturas;
  ColetarElementos(raiz, [](xmlNodePtr n) { return EhAssinatura(n); }, assinaturas);
  if (assinaturas.empty()) {
    MsgErro = "Erro: Falha ao localizar o nó de Assinatura";
    return false;
  }
  Cobertura cobertura;
  for (xmlNodePtr assinatura : assinaturas)
    if (!ConferirAssinatura(FpDFeSSL, doc.get(), assinatura, infElement, IdAttr, MsgErro, cobertura)) return false;

  // The element the caller asks about is the one its readers read: the
  // first of that name in the document (the whole document when it has
  // none). All of it must be what a signature digested; another element of
  // that name put before the signed one (the signed one moved elsewhere, as
  // a wrapped document has it) is not.
  if (const std::string_view nome = SemPrefixo(infElement); !nome.empty()) {
    const xmlNodePtr lido = AcharElemento(raiz, nome);
    if (!cobertura.Cobre(lido != nullptr ? lido : raiz)) {
      MsgErro = "Erro: a assinatura não se refere ao elemento \"" + std::string(nome) + "\"";
      return false;
    }
  }
  return true;
}

bool TDFeSSLXmlSignLibXml2::Validar(const std::string& ConteudoXML, const std::string& ArqSchema,
                                    std::string& MsgErro) {
  Inicializar();
  SilenciarLibXml2 silencio;
  MsgErro.clear();
  std::string recusa;
  DocPtr doc(ParseXmlMemorySafely(ConteudoXML, &recusa));
  if (!doc || xmlDocGetRootElement(doc.get()) == nullptr) {
    MsgErro = FalhaAoInterpretar(recusa);
    return false;
  }

  ErroCapturado erro;
  xmlResetLastError();
  std::unique_ptr<xmlSchemaParserCtxt, LiberaSchemaParser> parser(xmlSchemaNewParserCtxt(ArqSchema.c_str()));
  if (!parser) {
    MsgErro = TextoErroLib("Error: não foi possivel criar um contexto de validação para o Schema");
    return false;
  }
  // A schema that does not compile is told in Portuguese, naming the file
  // at fault (the schema itself, or a file it includes or imports).
  TCompilacaoSchema compilacao;
  xmlSchemaSetParserStructuredErrors(parser.get(), RegistrarCompilacao, &compilacao);
  std::unique_ptr<xmlSchema, LiberaSchema> schema(xmlSchemaParse(parser.get()));
  if (!schema) {
    MsgErro = "Erro: Schema inválido --> " + compilacao.Texto(ArqSchema);
    return false;
  }
  std::unique_ptr<xmlSchemaValidCtxt, LiberaSchemaValid> validador(xmlSchemaNewValidCtxt(schema.get()));
  if (!validador) {
    MsgErro = TextoErroLib("Erro: Não foi possivel criar um contexto para o Schema");
    return false;
  }
  erro = ErroCapturado{};
  xmlSchemaSetValidStructuredErrors(validador.get(), Capturar, &erro);
  if (xmlSchemaValidateDoc(validador.get(), doc.get()) == 0) return true;
  // The library's detail (English) follows a sentence of ours.
  const std::string detalhe = TextoErroLib("", &erro);
  MsgErro = detalhe.empty() ? "Erro indefinido, ao validar o Documento com o Schema"
                            : "Erro na validação do XML pelo schema" + detalhe;
  return false;
}

}  // namespace dfe
