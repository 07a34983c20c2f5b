/*
 * Implements the request readers shared by the fakes over libxml2 nodes. Each accessor takes a
 * null node and returns an empty result, so Filho lookups can be chained without checks.
 * LerCNPJouCPF combines the caller's field lookup with Digitos to read a request's author.
 */
#include "fakes/SoapXml.h"

namespace fakes::soapxml {

std::string AcaoSoap(const std::string& contentType, const std::string& soapActionHeader) {
  std::string acao;
  // 8 is the length of action=" with its quote. For `application/soap+xml; action="urn:X"` this
  // gives "urn:X"; with no closing quote it takes the rest of the content type.
  if (const auto a = contentType.find("action=\""); a != std::string::npos) {
    const auto fim = contentType.find('"', a + 8);
    acao = contentType.substr(a + 8, fim == std::string::npos ? std::string::npos : fim - a - 8);
  }
  if (acao.empty()) {
    acao = soapActionHeader;
    // Quotes are stripped only when both ends have one; a lone quote stays.
    if (acao.size() >= 2 && acao.front() == '"' && acao.back() == '"') acao = acao.substr(1, acao.size() - 2);
  }
  return acao;
}

std::vector<xmlNodePtr> Filhos(xmlNodePtr no) {
  std::vector<xmlNodePtr> r;
  for (xmlNodePtr c = no ? no->children : nullptr; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE) r.push_back(c);
  return r;
}

xmlNodePtr Filho(xmlNodePtr no, const std::string& nome) {
  for (xmlNodePtr c : Filhos(no))
    if (Nome(c) == nome) return c;
  return nullptr;
}

std::string Nome(xmlNodePtr no) { return no ? reinterpret_cast<const char*>(no->name) : ""; }

std::string Ns(xmlNodePtr no) {
  return no && no->ns && no->ns->href ? reinterpret_cast<const char*>(no->ns->href) : "";
}

std::string Prefixo(xmlNodePtr no) {
  return no && no->ns && no->ns->prefix ? reinterpret_cast<const char*>(no->ns->prefix) : "";
}

std::string Conteudo(xmlNodePtr no) {
  if (!no) return {};
  // xmlNodeGetContent returns the text of all descendants as a copy owned by the caller, which is
  // freed once it has been copied into the std::string.
  xmlChar* c = xmlNodeGetContent(no);
  std::string r = c ? reinterpret_cast<const char*>(c) : "";
  xmlFree(c);
  return r;
}

std::string Atributo(xmlNodePtr no, const char* nome) {
  xmlChar* v = no ? xmlGetProp(no, BAD_CAST nome) : nullptr;
  std::string r = v ? reinterpret_cast<const char*>(v) : "";
  xmlFree(v);
  return r;
}

bool Digitos(const std::string& s, std::size_t min, std::size_t max) {
  if (s.size() < min || s.size() > max) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

void LerCNPJouCPF(const std::function<xmlNodePtr(const std::string&)>& proximo, std::string& CNPJ, std::string& CPF,
                  const std::function<void(std::string)>& erro) {
  // CNPJ is tried before CPF, so proximo is asked for "CPF" only when it gave null for "CNPJ". A
  // value of the wrong length is still stored before erro is told.
  if (xmlNodePtr c = proximo("CNPJ")) {
    CNPJ = Conteudo(c);
    if (!Digitos(CNPJ, 14, 14)) erro("CNPJ: " + CNPJ);
  } else if (xmlNodePtr c2 = proximo("CPF")) {
    CPF = Conteudo(c2);
    if (!Digitos(CPF, 11, 11)) erro("CPF: " + CPF);
  } else {
    erro("CNPJ/CPF ausente");
  }
}

}  // namespace fakes::soapxml
