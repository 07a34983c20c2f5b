/*
 * Provides the base XML signing strategy, whose Assinar, Validar and VerificarAssinatura always
 * throw EVORuDFeException, plus helpers that map a SignatureMethod algorithm to a digest.
 * ObterAlgoritmoAssinatura scans the raw XML text, while AlgoritmoDoMetodoAssinatura takes an
 * Algorithm identifier directly. Both strip a known namespace, lowercase the remaining name and
 * pass it to DigestDoNome. DigestDoNome accepts only rsa-sha1, rsa-sha256 and rsa-sha512.
 */
#include "dfe/core/DFeSSLXmlSignClass.h"

#include "dfe/core/DFeSSL.h"
#include "dfe/core/Exceptions.h"
#include "platform/Text.h"

namespace dfe {

TDFeSSLXmlSignClass::TDFeSSLXmlSignClass(TDFeSSL& ADFeSSL) : FpDFeSSL(ADFeSSL) {}

TDFeSSLXmlSignClass::~TDFeSSLXmlSignClass() = default;

std::string TDFeSSLXmlSignClass::Assinar(const std::string&, const std::string&, const std::string&,
                                         const std::string&, const std::string&, const std::string&,
                                         const std::string&, const std::string&) {
  throw EVORuDFeException(std::string(ClassName()) + ".Assinar, não implementado");
}

bool TDFeSSLXmlSignClass::Validar(const std::string&, const std::string&, std::string& MsgErro) {
  // MsgErro is emptied before the throw, so a caller that catches the exception sees no stale
  // text.
  MsgErro.clear();
  throw EVORuDFeException(std::string("\"Validar\" não suportado em: ") + ClassName());
}

bool TDFeSSLXmlSignClass::VerificarAssinatura(const std::string&, std::string& MsgErro,
                                              const std::string&, const std::string&,
                                              const std::string&, const std::string&,
                                              const std::string&) {
  MsgErro.clear();
  throw EVORuDFeException(std::string("\"ValidarAssinatura\" não suportado em: ") + ClassName());
}

namespace {

constexpr std::string_view kNsXmlDsig = "http://www.w3.org/2000/09/xmldsig#";
constexpr std::string_view kNsXmlDsigMore = "http://www.w3.org/2001/04/xmldsig-more#";

// The digest of an algorithm name after its namespace ("rsa-sha1").
TSSLDgst DigestDoNome(const std::string& nome) {
  // An empty name means no SignatureMethod with a known namespace was found.
  if (nome.empty()) throw EVORuDFeException("Não foi possivel recuperar o \"Digest Algorithm\" do XML");
  if (nome == "rsa-sha1") return TSSLDgst::dgstSHA1;
  if (nome == "rsa-sha256") return TSSLDgst::dgstSHA256;
  if (nome == "rsa-sha512") return TSSLDgst::dgstSHA512;
  throw EVORuDFeException("Digest Algorithm, \"" + nome + "\" não suportado");
}

}  // namespace

TSSLDgst TDFeSSLXmlSignClass::ObterAlgoritmoAssinatura(const std::string& ConteudoXML) const {
  // This is a plain text search: only the first occurrence counts, and the attribute must read
  // exactly SignatureMethod Algorithm=" followed by the namespace. For example,
  // "…xmldsig-more#RSA-SHA256" fails the first namespace, matches the second, and lowercases to
  // "rsa-sha256", giving dgstSHA256.
  auto find = [&](std::string_view ns) -> std::string {
    const std::string key = "SignatureMethod Algorithm=\"" + std::string(ns);
    auto p = ConteudoXML.find(key);
    if (p == std::string::npos) return {};
    p += key.size();
    auto end = ConteudoXML.find('"', p);
    return platform::LowerCase(ConteudoXML.substr(p, end == std::string::npos ? std::string::npos : end - p));
  };
  std::string nome = find(kNsXmlDsig);
  if (nome.empty()) nome = find(kNsXmlDsigMore);
  return DigestDoNome(nome);
}

TSSLDgst TDFeSSLXmlSignClass::AlgoritmoDoMetodoAssinatura(std::string_view Algorithm) {
  for (std::string_view ns : {kNsXmlDsig, kNsXmlDsigMore})
    if (Algorithm.starts_with(ns)) return DigestDoNome(platform::LowerCase(Algorithm.substr(ns.size())));
  return DigestDoNome(platform::LowerCase(Algorithm));
}

}  // namespace dfe
