/*
 * Unwraps a request or a bare text into a TMensagemDoServico by recursive descent.
 * MensagemDoServico turns the body, or each form part, into readable text. ExaminarDesembrulho
 * then sends XML-shaped text to libxml2 and JSON-shaped text to the JSON parser. Every string
 * value found goes through ExaminarValorDesembrulho, which may descend again into nested XML or
 * JSON, Base64 or compressed content, up to kNiveisDesembrulho levels. All of these functions
 * append to one shared message whose Falha keeps only the first failure, and the Tem* methods
 * search the collected lists.
 */
#include "MensagemDoServico.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <algorithm>

#include "nfse/framework/JsonNFSe.h"
#include "nfse/nacional/RespostaJsonNacional.h"
#include "platform/Base64.h"
#include "platform/Codepage.h"
#include "platform/Text.h"

namespace testnfse {

namespace {

// Deeper than any carriage nests a document (a SOAP body holding an escaped
// message holding a Base64 one).
constexpr int kNiveisDesembrulho = 6;

std::string_view AparadoDesembrulho(std::string_view s) {
  // A leading UTF-8 byte order mark is dropped before trimming, so a document that starts with one
  // still passes the shape checks.
  if (s.substr(0, 3) == "\xEF\xBB\xBF") s.remove_prefix(3);
  const auto branco = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && branco(s.front())) s.remove_prefix(1);
  while (!s.empty() && branco(s.back())) s.remove_suffix(1);
  return s;
}

bool PareceXmlDesembrulho(std::string_view s) {
  s = AparadoDesembrulho(s);
  // This is only a shape check on the first and last characters; the real parse happens later and
  // can still fail.
  return s.size() > 2 && s.front() == '<' && s.back() == '>';
}

bool PareceJsonDesembrulho(std::string_view s) {
  s = AparadoDesembrulho(s);
  return s.size() > 1 && ((s.front() == '{' && s.back() == '}') || (s.front() == '[' && s.back() == ']'));
}

// A Base64 text long enough to carry a document.
bool PareceBase64Desembrulho(std::string_view s) {
  s = AparadoDesembrulho(s);
  // Shorter strings, such as a short code made only of letters and digits, are never decoded.
  if (s.size() < 24) return false;
  return std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
           c == '=' || c == '\r' || c == '\n';
  });
}

void ExaminarDesembrulho(const std::string& ATexto, TMensagemDoServico& M, int ANivel);

void ExaminarValorDesembrulho(const std::string& AValor, TMensagemDoServico& M, int ANivel) {
  // The value is recorded even when it is unwrapped further, so TemTexto matches both the wrapper
  // and its contents.
  M.Textos.push_back(AValor);
  // At the depth limit the value stays recorded as text but is not opened.
  if (ANivel >= kNiveisDesembrulho) return;
  if (PareceXmlDesembrulho(AValor) || PareceJsonDesembrulho(AValor)) {
    ExaminarDesembrulho(AValor, M, ANivel + 1);
    return;
  }
  if (!PareceBase64Desembrulho(AValor)) return;
  std::string bytes;
  // At least 4 decoded bytes are needed before the magic bytes are tested.
  if (!platform::TryDecodeBase64Skipping(AValor, bytes) || bytes.size() < 4) return;
  const auto b0 = static_cast<unsigned char>(bytes[0]), b1 = static_cast<unsigned char>(bytes[1]);
  // This tests for gzip (1F 8B) or a zlib header, which starts with 0x78 and whose 16-bit value is
  // a multiple of 31; for example 0x78 0x9C gives 30876, which is 31 × 996.
  if ((b0 == 0x1F && b1 == 0x8B) || (b0 == 0x78 && ((b0 << 8) | b1) % 31 == 0)) {
    std::string documento;
    try {
      // The Base64 text itself, not the bytes already decoded, is handed to DecodificarDocumento;
      // a failure records the first Falha and stops this branch.
      documento = nfse::nacional::DecodificarDocumento(AValor);
    } catch (const std::exception& e) {
      if (M.Falha.empty()) M.Falha = std::string("documento compactado ilegível: ") + e.what();
      return;
    }
    ExaminarDesembrulho(documento, M, ANivel + 1);
  } else if (PareceXmlDesembrulho(bytes) || PareceJsonDesembrulho(bytes)) {
    ExaminarDesembrulho(bytes, M, ANivel + 1);
  } else if (platform::IsValidUtf8(bytes)) {
    // A text file carried in Base64 (a positional layout).
    M.Textos.push_back(bytes);
  }
}

std::string NomeLocalDesembrulho(const xmlNode* ANo) {
  // libxml keeps the name without its prefix; a null name yields an empty string.
  return ANo->name ? reinterpret_cast<const char*>(ANo->name) : "";
}

bool DaAssinaturaDesembrulho(const xmlNode* ANo) {
  if (!ANo) return false;
  // A node counts as part of the signature by the xmldsig namespace or, without it, by one of
  // three local names.
  if (ANo->ns && ANo->ns->href &&
      std::string_view(reinterpret_cast<const char*>(ANo->ns->href)) == "http://www.w3.org/2000/09/xmldsig#")
    return true;
  const std::string nome = NomeLocalDesembrulho(ANo);
  return nome == "SignatureValue" || nome == "DigestValue" || nome == "X509Certificate";
}

void PercorrerXmlDesembrulho(const xmlNode* ANo, TMensagemDoServico& M, int ANivel) {
  for (const xmlNode* n = ANo; n; n = n->next) {
    if (n->type == XML_ELEMENT_NODE) {
      for (const xmlAttr* a = n->properties; a; a = a->next) {
        // For an attribute this returns its value with entities decoded; the copy is taken before
        // xmlFree, and attribute values are stored but never unwrapped.
        xmlChar* v = xmlNodeGetContent(reinterpret_cast<const xmlNode*>(a));
        if (v) M.Textos.push_back(reinterpret_cast<const char*>(v));
        xmlFree(v);
      }
      // For each child named Signature, in any namespace, the parent element's local name is
      // recorded.
      for (const xmlNode* f = n->children; f; f = f->next)
        if (f->type == XML_ELEMENT_NODE && NomeLocalDesembrulho(f) == "Signature")
          M.Assinados.push_back(NomeLocalDesembrulho(n));
      // XML nesting keeps the same ANivel; only unwrapping steps count toward the depth limit.
      PercorrerXmlDesembrulho(n->children, M, ANivel);
    } else if ((n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) && n->content) {
      const std::string valor = reinterpret_cast<const char*>(n->content);
      // Whitespace-only text, such as indentation between elements, is skipped.
      if (AparadoDesembrulho(valor).empty()) continue;
      // The signature's values (digest, signature, certificate) are opaque
      // bytes: one may start like a compressed stream by chance.
      if (DaAssinaturaDesembrulho(n->parent)) {
        M.Textos.push_back(valor);
        continue;
      }
      ExaminarValorDesembrulho(valor, M, ANivel);
    }
  }
}

xmlDocPtr LerXmlDesembrulho(const std::string& ATexto) {
  // NONET stops fetches over the network; NOERROR and NOWARNING keep libxml quiet while the error
  // stays readable through xmlGetLastError.
  return xmlReadMemory(ATexto.data(), static_cast<int>(ATexto.size()), "mensagem.xml", nullptr,
                       XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
}

// Several elements one after the other (the RPS a layout joins into its
// message), read under a root of the test's own; nullptr when that is no
// well-formed fragment either.
xmlDocPtr LerFragmentoDesembrulho(std::string_view ATexto) {
  ATexto = AparadoDesembrulho(ATexto);
  // An XML declaration cannot sit inside the wrapping root, so it is removed through its closing
  // "?>".
  if (ATexto.substr(0, 5) == "<?xml") ATexto.remove_prefix(std::min(ATexto.size(), ATexto.find("?>") + 2));
  return LerXmlDesembrulho("<fragmento>" + std::string(ATexto) + "</fragmento>");
}

void ExaminarXmlDesembrulho(const std::string& ATexto, TMensagemDoServico& M, int ANivel) {
  // The reset makes sure the error read below belongs to this parse.
  xmlResetLastError();
  xmlDocPtr d = LerXmlDesembrulho(ATexto);
  bool fragmento = false;
  if (!d) {
    const xmlError* e = xmlGetLastError();
    // The message is captured now because the fragment attempt would replace the last error.
    const std::string falha = e && e->message ? e->message : "?";
    d = LerFragmentoDesembrulho(ATexto);
    fragmento = d != nullptr;
    if (!d && M.Falha.empty()) {
      M.Falha = "documento XML mal formado (" + falha + "): " + ATexto.substr(0, 300);
      while (!M.Falha.empty() && (M.Falha.back() == '\n')) M.Falha.pop_back();
    }
  }
  if (!d) return;
  M.Documentos.push_back(ATexto);
  const xmlNode* raiz = xmlDocGetRootElement(d);
  if (fragmento) {
    // A fragment has one root per top-level element; the test's own wrapper root is never
    // recorded.
    for (const xmlNode* n = raiz ? raiz->children : nullptr; n; n = n->next)
      if (n->type == XML_ELEMENT_NODE) M.Raizes.push_back(NomeLocalDesembrulho(n));
    PercorrerXmlDesembrulho(raiz ? raiz->children : nullptr, M, ANivel);
  } else {
    M.Raizes.push_back(raiz ? NomeLocalDesembrulho(raiz) : std::string());
    PercorrerXmlDesembrulho(raiz, M, ANivel);
  }
  // Every value has already been copied into strings, so the tree can be freed here.
  xmlFreeDoc(d);
}

void PercorrerJsonDesembrulho(const nfse::json::TJson& J, TMensagemDoServico& M, int ANivel) {
  if (J.is_string()) {
    // Only strings are examined; numbers, booleans and null add nothing.
    ExaminarValorDesembrulho(J.get<std::string>(), M, ANivel);
  } else if (J.is_structured()) {
    // Object values and array items are walked; object keys are not examined.
    for (const auto& v : J) PercorrerJsonDesembrulho(v, M, ANivel);
  }
}

void ExaminarDesembrulho(const std::string& ATexto, TMensagemDoServico& M, int ANivel) {
  if (PareceXmlDesembrulho(ATexto)) {
    ExaminarXmlDesembrulho(ATexto, M, ANivel);
  } else if (PareceJsonDesembrulho(ATexto)) {
    // With exceptions turned off, invalid JSON yields a discarded value instead of throwing.
    const nfse::json::TJson j = nfse::json::TJson::parse(ATexto, nullptr, false);
    if (j.is_discarded()) {
      if (M.Falha.empty()) M.Falha = "JSON inválido: " + ATexto.substr(0, 300);
      return;
    }
    PercorrerJsonDesembrulho(j, M, ANivel);
  } else {
    // Text that is neither XML nor JSON is kept whole as one value.
    M.Textos.push_back(ATexto);
  }
}

// The bytes of a request as the service reads them: the REST and form
// transports send the message in the ANSI code page (Windows-1252); an XML
// document that declares its own encoding is read by that declaration.
std::string TextoDoFioDesembrulho(const std::string& ABytes) {
  // Valid UTF-8 is returned unchanged, so it is never converted twice.
  if (platform::IsValidUtf8(ABytes)) return ABytes;
  const std::string_view inicio = std::string_view(ABytes).substr(0, 100);
  const std::size_t enc = inicio.find("encoding=");
  // The 16 characters from "encoding=" are checked; for encoding="ISO-8859-1" they contain no
  // "utf-8", so the bytes are left for the parser to read by that declaration.
  if (enc != std::string_view::npos &&
      platform::LowerCase(std::string(inicio.substr(enc, 16))).find("utf-8") == std::string::npos)
    return ABytes;
  return platform::Cp1252ToUtf8(ABytes);
}

}  // namespace

bool TMensagemDoServico::TemTexto(const std::string& ATexto) const {
  // This is a substring match: any collected text that contains ATexto counts.
  return std::any_of(Textos.begin(), Textos.end(),
                     [&](const std::string& t) { return t.find(ATexto) != std::string::npos; });
}
bool TMensagemDoServico::TemAssinado(const std::string& AElemento) const {
  // Unlike TemTexto, signed elements and roots must match exactly.
  return std::find(Assinados.begin(), Assinados.end(), AElemento) != Assinados.end();
}
bool TMensagemDoServico::TemRaiz(const std::string& ARaiz) const {
  return std::find(Raizes.begin(), Raizes.end(), ARaiz) != Raizes.end();
}

TMensagemDoServico MensagemDoTexto(const std::string& ATexto) {
  TMensagemDoServico m;
  // Input that is only whitespace or a BOM fails without being examined.
  if (AparadoDesembrulho(ATexto).empty())
    m.Falha = "mensagem vazia";
  else
    ExaminarDesembrulho(ATexto, m, 0);
  return m;
}

TMensagemDoServico MensagemDoServico(const fakes::RequisicaoNFSe& ARequisicao) {
  // A request without parts carries its message in the body.
  if (ARequisicao.partes.empty()) return MensagemDoTexto(TextoDoFioDesembrulho(ARequisicao.body));
  // A form carries its message as a file (the other fields are the
  // credentials); without a file, every field is the message.
  const bool comArquivo = std::any_of(ARequisicao.partes.begin(), ARequisicao.partes.end(),
                                      [](const fakes::RequestPart& p) { return !p.filename.empty(); });
  TMensagemDoServico m;
  for (const fakes::RequestPart& p : ARequisicao.partes) {
    if (comArquivo && p.filename.empty()) continue;
    // An empty part records a failure, but the remaining parts are still examined.
    if (AparadoDesembrulho(p.content).empty()) {
      if (m.Falha.empty()) m.Falha = "parte \"" + p.name + "\" do formulário vazia";
      continue;
    }
    // Every part is examined at level 0 into the same message, so its lists collect the contents
    // of all parts.
    ExaminarDesembrulho(TextoDoFioDesembrulho(p.content), m, 0);
  }
  return m;
}

}  // namespace testnfse
