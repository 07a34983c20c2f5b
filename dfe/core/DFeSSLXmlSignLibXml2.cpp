#include "dfe/core/DFeSSLXmlSignLibXml2.h"

#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>
#include <libxml/xmlschemas.h>

#include <memory>
#include <string_view>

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
// element of that local name (exact, or ignoring letter case).
xmlNodePtr AcharElemento(xmlNodePtr inicio, std::string_view nome, bool ignorarCaixa = false) {
  nome = SemPrefixo(nome);
  if (inicio == nullptr || platform::Trim(nome).empty()) return inicio;
  if (inicio->type == XML_ELEMENT_NODE &&
      (ignorarCaixa ? platform::SameText(Nome(inicio->name), nome) : Nome(inicio->name) == nome))
    return inicio;
  for (xmlNodePtr filho = inicio->children; filho != nullptr; filho = filho->next) {
    if (filho->type != XML_ELEMENT_NODE) continue;
    if (xmlNodePtr achado = AcharElemento(filho, nome, ignorarCaixa)) return achado;
  }
  return nullptr;
}

// The first element whose attribute `atributo` holds `valor`.
xmlNodePtr AcharPorAtributo(xmlNodePtr inicio, const std::string& atributo, const std::string& valor) {
  if (inicio == nullptr || inicio->type != XML_ELEMENT_NODE) return nullptr;
  if (xmlChar* v = xmlGetProp(inicio, X(atributo))) {
    const bool igual = Nome(v) == valor;
    xmlFree(v);
    if (igual) return inicio;
  }
  for (xmlNodePtr filho = inicio->children; filho != nullptr; filho = filho->next)
    if (xmlNodePtr achado = AcharPorAtributo(filho, atributo, valor)) return achado;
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

// Canonical XML 1.0 without comments of a whole document.
std::string C14NDocumento(xmlDocPtr doc) {
  xmlOutputBufferPtr buf = xmlAllocOutputBuffer(nullptr);
  if (buf == nullptr) throw EVORuDFeException("Erro ao aplicar transformação C14N");
  const int r = xmlC14NDocSaveTo(doc, nullptr, XML_C14N_1_0, nullptr, 0, buf);
  std::string texto;
  if (r >= 0 && xmlOutputBufferGetSize(buf) > 0)
    texto.assign(reinterpret_cast<const char*>(xmlOutputBufferGetContent(buf)), xmlOutputBufferGetSize(buf));
  xmlOutputBufferClose(buf);
  if (texto.empty()) throw EVORuDFeException("Erro ao aplicar transformação C14N");
  return texto;
}

bool DeclaraPrefixo(const xmlNode* n, const xmlChar* prefixo) {
  for (const xmlNs* ns = n->nsDef; ns != nullptr; ns = ns->next)
    if (xmlStrEqual(ns->prefix, prefixo)) return true;
  return false;
}

// The canonical form of a node as a document of its own: the node is copied
// into a new document and every namespace in scope where it stands is
// declared on the copy, as Canonical XML does for a document subset. The
// root (or no node) gives the whole document.
std::string Canonizar(xmlDocPtr doc, xmlNodePtr no) {
  xmlNodePtr raiz = xmlDocGetRootElement(doc);
  if (raiz == nullptr) throw EVORuDFeException("Erro: Falha ao localizar o nó Raiz");
  if (no == nullptr || no == raiz) return C14NDocumento(doc);
  DocPtr novo(xmlNewDoc(X("1.0")));
  xmlNodePtr copia = novo ? xmlDocCopyNode(no, novo.get(), 1) : nullptr;
  if (copia == nullptr) throw EVORuDFeException("Erro ao selecionar os elementos do XML.");
  xmlDocSetRootElement(novo.get(), copia);
  if (xmlNsPtr* emEscopo = xmlGetNsList(doc, no)) {
    for (xmlNsPtr* ns = emEscopo; *ns != nullptr; ++ns)
      if ((*ns)->href != nullptr && (*ns)->href[0] != 0 && !DeclaraPrefixo(copia, (*ns)->prefix))
        xmlNewNs(copia, (*ns)->href, (*ns)->prefix);
    xmlFree(emEscopo);
  }
  return C14NDocumento(novo.get());
}

// The element a signature refers to: infElement by name; without a name,
// the element whose identifier attribute the URI names; none (the whole
// document) without either.
xmlNodePtr ElementoAssinado(xmlDocPtr doc, const std::string& infElement, const std::string& uri,
                            const std::string& idAttr) {
  xmlNodePtr raiz = xmlDocGetRootElement(doc);
  if (raiz == nullptr) throw EVORuDFeException("Erro: Falha ao localizar o nó Raiz");
  xmlNodePtr no = nullptr;
  if (!SemPrefixo(infElement).empty())
    no = AcharElemento(raiz, infElement);
  else if (!uri.empty())
    no = AcharPorAtributo(raiz, idAttr.empty() ? "Id" : idAttr, uri.front() == '#' ? uri.substr(1) : uri);
  else
    return nullptr;
  if (no == nullptr) throw EVORuDFeException("Erro: Falha ao localizar o nó de Assinatura");
  return no;
}

std::string ConteudoDe(xmlNodePtr no) {
  if (no == nullptr) return {};
  xmlChar* c = xmlNodeGetContent(no);
  std::string s(Nome(c));
  xmlFree(c);
  return s;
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

std::string SerializarNo(xmlDocPtr doc, xmlNodePtr no) {
  std::unique_ptr<xmlBuffer, LiberaBuffer> buf(xmlBufferCreate());
  if (!buf || xmlNodeDump(buf.get(), doc, no, 0, 0) < 0) return {};
  return std::string(reinterpret_cast<const char*>(xmlBufferContent(buf.get())), xmlBufferLength(buf.get()));
}

// The value of the URI of "<Reference URI=\"...\">" as written in the text.
std::string UriDaReferencia(const std::string& assinatura) {
  static constexpr std::string_view kInicio = "<Reference URI=\"";
  const auto p = assinatura.find(kInicio);
  if (p == std::string::npos) return {};
  const auto inicio = p + kInicio.size();
  const auto fim = assinatura.find("\">", inicio);
  return fim == std::string::npos ? std::string() : assinatura.substr(inicio, fim - inicio);
}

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

  // Line breaks are taken out before the digest, so that the text returned
  // (which carries none) is exactly the text that was signed.
  const bool declaraUTF8 = XmlDeclaraUTF8(ConteudoXML);
  const std::string xml = SemQuebrasDeLinha(
      declaraUTF8 ? ConteudoXML : std::string(kDeclaracaoUTF8) + RemoverPrimeiraInstrucao(ConteudoXML));

  const std::string uri = util::ObterURI(xml, docElement, IdAttr);

  DocPtr doc(ParseXmlMemorySafely(xml));
  if (!doc) throw EVORuDFeException(TextoErroLib("Erro: Falha ao interpretar o XML \"xmlParseDoc\""));

  if (xmlNodePtr antiga = AcharAssinatura(doc.get(), infElement)) {
    xmlUnlinkNode(antiga);
    xmlFreeNode(antiga);
  }

  const std::string canonico =
      Canonizar(doc.get(), uri.empty() ? nullptr : ElementoAssinado(doc.get(), infElement, uri, IdAttr));

  // The template, parsed inside a wrapper, becomes the last child of docElement.
  const std::string modelo =
      "<a>" + util::MontarTemplateAssinatura(uri, true, IdSignature, FpDFeSSL.SSLDgst, IdSignatureValue) + "</a>";
  DocPtr docModelo(ParseXmlMemorySafely(modelo));
  if (!docModelo || xmlDocGetRootElement(docModelo.get()) == nullptr)
    throw EVORuDFeException(TextoErroLib("Erro: Falha ao interpretar o XML \"xmlParseDoc\""));
  xmlNodePtr raiz = xmlDocGetRootElement(doc.get());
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

  DocPtr doc(ParseXmlMemorySafely(ConteudoXML));
  if (!doc) {
    MsgErro = TextoErroLib("Erro: Falha ao interpretar o XML \"xmlParseDoc\"");
    return false;
  }
  xmlNodePtr raiz = xmlDocGetRootElement(doc.get());
  if (raiz == nullptr) {
    MsgErro = "Erro: Falha ao localizar o nó Raiz";
    return false;
  }
  xmlNodePtr assinatura = AcharAssinatura(doc.get(), infElement);
  if (assinatura == nullptr) {
    MsgErro = "Erro: Falha ao localizar o nó de Assinatura";
    return false;
  }

  const std::string textoAssinatura = SerializarNo(doc.get(), assinatura);
  const std::string uri = UriDaReferencia(textoAssinatura);
  const std::string digestValue = platform::Trim(ConteudoDe(AcharElemento(assinatura, "DigestValue", true)));
  const std::string certificado = platform::Trim(ConteudoDe(AcharElemento(assinatura, "X509Certificate", true)));
  const std::string signatureValue = platform::Trim(ConteudoDe(AcharElemento(assinatura, "SignatureValue", true)));
  const TSSLDgst dgst = ObterAlgoritmoAssinatura(textoAssinatura);

  std::string canonico;
  try {
    if (!uri.empty()) {
      canonico = Canonizar(doc.get(), ElementoAssinado(doc.get(), infElement, uri, IdAttr));
    } else {
      // Enveloped signature over the whole document: digested without it.
      xmlNodePtr pai = assinatura->parent;
      xmlNodePtr seguinte = assinatura->next;
      xmlUnlinkNode(assinatura);
      try {
        canonico = Canonizar(doc.get(), nullptr);
      } catch (...) {
        seguinte ? xmlAddPrevSibling(seguinte, assinatura) : xmlAddChild(pai, assinatura);
        throw;
      }
      seguinte ? xmlAddPrevSibling(seguinte, assinatura) : xmlAddChild(pai, assinatura);
    }
  } catch (const EVORuDFeException& e) {
    MsgErro = e.what();
    return false;
  }

  std::string digestBytes;
  if (!platform::TryDecodeBase64(digestValue, digestBytes) || digestBytes.empty() ||
      !FpDFeSSL.ValidarHash(canonico, dgst, digestBytes, false)) {
    MsgErro = "DigestValue não confere. Conteúdo de \"" + infElement + "\" foi alterado";
    return false;
  }

  if (!FpDFeSSL.CarregarCertificadoPublico(certificado)) {
    MsgErro = "Erro: Falha ao carregar o certificado da assinatura";
    return false;
  }
  std::string signedInfo;
  try {
    signedInfo = Canonizar(doc.get(), AcharElemento(assinatura, "SignedInfo"));
  } catch (const EVORuDFeException& e) {
    MsgErro = e.what();
    return false;
  }
  std::string assinaturaBytes;
  if (!platform::TryDecodeBase64(signatureValue, assinaturaBytes) || assinaturaBytes.empty()) return false;
  return FpDFeSSL.ValidarHash(signedInfo, dgst, assinaturaBytes, true);
}

bool TDFeSSLXmlSignLibXml2::Validar(const std::string& ConteudoXML, const std::string& ArqSchema,
                                    std::string& MsgErro) {
  Inicializar();
  SilenciarLibXml2 silencio;
  MsgErro.clear();
  DocPtr doc(ParseXmlMemorySafely(ConteudoXML));
  if (!doc || xmlDocGetRootElement(doc.get()) == nullptr) {
    MsgErro = TextoErroLib("Erro: Falha ao interpretar o XML \"xmlParseDoc\"");
    return false;
  }

  ErroCapturado erro;
  xmlResetLastError();
  std::unique_ptr<xmlSchemaParserCtxt, LiberaSchemaParser> parser(xmlSchemaNewParserCtxt(ArqSchema.c_str()));
  if (!parser) {
    MsgErro = TextoErroLib("Error: não foi possivel criar um contexto de validação para o Schema");
    return false;
  }
  xmlSchemaSetParserStructuredErrors(parser.get(), Capturar, &erro);
  std::unique_ptr<xmlSchema, LiberaSchema> schema(xmlSchemaParse(parser.get()));
  if (!schema) {
    MsgErro = TextoErroLib("Erro: Schema inválido", &erro);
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
  MsgErro = TextoErroLib("", &erro);
  if (MsgErro.empty()) MsgErro = "Erro indefinido, ao validar o Documento com o Schema";
  return false;
}

}  // namespace dfe
