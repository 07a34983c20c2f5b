/*
 * Runs the xmlsec1 program through the shell to verify and sign XML-DSig documents. Each call
 * writes its inputs into a fresh TempDir and builds one command with every path and argument
 * single-quoted. It then reads back the combined output and the exit code. Verification first
 * counts the Signature elements with libxml2 and runs xmlsec1 once per signature. The enveloped
 * signer puts an empty Signature template into the document and hands it to the plain signer.
 */
#include "support/Xmlsec1.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "support/Files.h"
#include "support/TempDir.h"

namespace testsupport {

namespace {

constexpr const char* kNsDSig = "http://www.w3.org/2000/09/xmldsig#";
// The shell's exit code for a command it cannot find.
constexpr int kComandoNaoEncontrado = 127;

// Wraps the string in single quotes and turns each embedded quote into '\'' (close, escaped quote,
// reopen), so the shell reads it as one literal word: it's becomes 'it'\''s'.
std::string Aspas(const std::string& s) {
  std::string r = "'";
  for (char c : s) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return r + "'";
}

struct Execucao {
  int codigo = -1;
  std::string saida;
};

Execucao Executar(const std::string& comando) {
  Execucao e;
  // Appending 2>&1 merges stderr into the pipe, so xmlsec1's error messages end up in saida.
  FILE* p = popen((comando + " 2>&1").c_str(), "r");
  if (p == nullptr) return e;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) e.saida += buf;
  const int r = pclose(p);
  // codigo stays -1 when popen fails or the child did not exit normally. Callers treat it as
  // nonzero, which means failure.
  e.codigo = WIFEXITED(r) ? WEXITSTATUS(r) : -1;
  return e;
}

std::string ArgumentosId(const std::vector<std::string>& elementosId) {
  std::string r;
  // Adds one --id-attr:Id per element name, so the Id attributes of those elements count as
  // identifiers for "#id" references.
  for (const auto& e : elementosId) r += " --id-attr:Id " + Aspas(e);
  return r;
}

int ContarAssinaturas(const std::string& xml) {
  // XML_PARSE_NONET keeps the parser off the network, and the two NO flags silence libxml2's
  // messages. A document that does not parse counts as 0 signatures.
  xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (doc == nullptr) return 0;
  int n = 0;
  // A lambda cannot name itself, so it takes itself as self to recurse. It walks siblings and
  // descends into each element's children, counting only Signature elements in the XML-DSig
  // namespace.
  auto contar = [&n](auto&& self, xmlNodePtr no) -> void {
    for (; no != nullptr; no = no->next) {
      if (no->type != XML_ELEMENT_NODE) continue;
      if (xmlStrEqual(no->name, BAD_CAST "Signature") && no->ns != nullptr &&
          xmlStrEqual(no->ns->href, BAD_CAST kNsDSig))
        ++n;
      self(self, no->children);
    }
  };
  contar(contar, xmlDocGetRootElement(doc));
  xmlFreeDoc(doc);
  return n;
}

}  // namespace

bool Xmlsec1Disponivel() {
  // The function-local static probes only once per process, so an install made after the first
  // call is not seen.
  static const bool disponivel = Executar("xmlsec1 --version").codigo == 0;
  return disponivel;
}

ResultadoXmlsec1 VerificarComXmlsec1(const std::string& xml, const std::string& caPem,
                                     const std::vector<std::string>& elementosId) {
  ResultadoXmlsec1 r;
  if (!Xmlsec1Disponivel()) {
    r.saida = kXmlsec1Ausente;
    return r;
  }
  TempDir dir;
  const auto doc = dir.path() / "documento.xml";
  const auto ca = dir.path() / "ca.pem";
  WriteFileBytes(doc, xml);
  WriteFileBytes(ca, caPem);
  const int assinaturas = ContarAssinaturas(xml);
  // Starts as Valida. The first failing run overwrites the verdict and returns, so saida holds
  // that run's output.
  r.veredicto = VeredictoXmlsec1::Valida;
  // A document without signature still gets one run, which xmlsec1 refuses.
  for (int i = 1; i <= std::max(assinaturas, 1); ++i) {
    // Picks signatures by their 1-based position in document order: with 3 signatures, i = 2
    // selects the second. The XPath is passed only when there is more than one signature.
    const std::string xpath =
        "(//*[local-name()='Signature' and namespace-uri()='" + std::string(kNsDSig) + "'])[" + std::to_string(i) + "]";
    const Execucao e = Executar("xmlsec1 --verify --trusted-pem " + Aspas(ca.string()) + ArgumentosId(elementosId) +
                                (assinaturas > 1 ? " --node-xpath " + Aspas(xpath) : std::string()) + " " +
                                Aspas(doc.string()));
    // Exit code 127 means the shell found no xmlsec1 even though the probe succeeded. It is
    // reported as Ausente, not as an invalid signature.
    if (e.codigo == kComandoNaoEncontrado) {
      r.veredicto = VeredictoXmlsec1::Ausente;
      r.saida = kXmlsec1Ausente;
      return r;
    }
    if (e.codigo != 0) {
      r.veredicto = VeredictoXmlsec1::Invalida;
      r.saida = e.saida;
      return r;
    }
  }
  return r;
}

std::string AssinarComXmlsec1(const std::string& modelo, const std::string& chavePem, const std::string& certPem,
                              const std::vector<std::string>& elementosId) {
  if (!Xmlsec1Disponivel()) throw std::runtime_error(kXmlsec1Ausente);
  TempDir dir;
  const auto entrada = dir.path() / "modelo.xml";
  const auto saida = dir.path() / "assinado.xml";
  const auto chave = dir.path() / "chave.pem";
  const auto cert = dir.path() / "cert.pem";
  WriteFileBytes(entrada, modelo);
  WriteFileBytes(chave, chavePem);
  WriteFileBytes(cert, certPem);
  // The key file and the certificate file go joined by a comma in one quoted argument. The signed
  // document is written to saida and read back only when the exit code is 0.
  const Execucao e = Executar("xmlsec1 --sign --privkey-pem " + Aspas(chave.string() + "," + cert.string()) +
                              ArgumentosId(elementosId) + " --output " + Aspas(saida.string()) + " " +
                              Aspas(entrada.string()));
  if (e.codigo != 0) throw std::runtime_error("xmlsec1 não assinou o modelo: " + e.saida);
  return ReadFileBytes(saida);
}

std::string AssinarEnvelopadoComXmlsec1(const std::string& xml, const std::string& pai, const std::string& elementoId,
                                        const std::string& id, const std::string& chavePem, const std::string& certPem) {
  const std::string ds = "http://www.w3.org/2000/09/xmldsig#";
  const std::string c14n = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";
  // The empty DigestValue, SignatureValue and X509Data are what xmlsec1 fills in. The Reference's
  // "#id" is resolved through the --id-attr given for elementoId.
  const std::string modelo =
      "<Signature xmlns=\"" + ds + "\"><SignedInfo><CanonicalizationMethod Algorithm=\"" + c14n +
      "\"/><SignatureMethod Algorithm=\"" + ds + "rsa-sha1\"/><Reference URI=\"#" + id +
      "\"><Transforms><Transform Algorithm=\"" + ds + "enveloped-signature\"/><Transform Algorithm=\"" + c14n +
      "\"/></Transforms><DigestMethod Algorithm=\"" + ds + "sha1\"/><DigestValue/></Reference></SignedInfo>"
      "<SignatureValue/><KeyInfo><X509Data/></KeyInfo></Signature>";
  // rfind takes the last "</pai>", so the template becomes the last child of the last such
  // element. Only that exact text matches; a closing tag with a prefix or a blank before ">" is
  // not found and throws. Everything else is kept byte for byte.
  const std::size_t fim = xml.rfind("</" + pai + ">");
  if (fim == std::string::npos) throw std::runtime_error("elemento " + pai + " não encontrado no documento");
  return AssinarComXmlsec1(xml.substr(0, fim) + modelo + xml.substr(fim), chavePem, certPem, {elementoId});
}

}  // namespace testsupport
