/*
 * Derives the display fields of a certificate from its subject and issuer text, and keeps
 * certificate data in a list that owns its items. SetSubjectName and SetIssuerName store the raw
 * name and recompute RazaoSocial, CNPJ and Certificadora from it, so the derived fields follow
 * each assignment.
 */
#include "dfe/core/DadosCertificado.h"

#include <stdexcept>

#include "dfe/core/ValidadoresFiscais.h"
#include "platform/Text.h"

namespace dfe {
namespace {

// Keeps only ASCII digits: "12.345/0001" gives "123450001".
std::string OnlyDigits(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c >= '0' && c <= '9') out += c;
  return out;
}

}  // namespace

const char* NomeDgst(TSSLDgst dgst) {
  switch (dgst) {
    case TSSLDgst::dgstMD2: return "dgstMD2";
    case TSSLDgst::dgstMD4: return "dgstMD4";
    case TSSLDgst::dgstMD5: return "dgstMD5";
    case TSSLDgst::dgstRMD160: return "dgstRMD160";
    case TSSLDgst::dgstSHA: return "dgstSHA";
    case TSSLDgst::dgstSHA1: return "dgstSHA1";
    case TSSLDgst::dgstSHA256: return "dgstSHA256";
    case TSSLDgst::dgstSHA512: return "dgstSHA512";
  }
  // Reached only for a value outside the enum's listed cases.
  return "";
}

// The text after "CN=" up to the first ':' (or, if none, the next ','): "CN=EMPRESA
// X:12345678000195, OU=Y" gives "EMPRESA X".
std::string TDadosCertificado::GetRazaoSocialFromSubjectName(const std::string& subjectName) {
  auto p = subjectName.find("CN=");
  if (p == std::string::npos) return {};
  p += 3;
  auto end = subjectName.find(':', p);
  if (end == std::string::npos) end = subjectName.find(',', p);
  return subjectName.substr(p, end == std::string::npos ? std::string::npos : end - p);
}

std::string TDadosCertificado::GetCNPJFromSubjectName(const std::string& subjectName) {
  auto p = subjectName.find("CN=");
  if (p == std::string::npos) return {};
  auto colon = subjectName.find(':', p + 3);
  if (colon == std::string::npos) return {};
  // Takes up to 14 characters after the colon and keeps their digits; 14 digits are checked as
  // CNPJ and 11 as CPF, and any other count or a rejected number gives empty. For example,
  // ":12345678901, O=" yields 11 digits, checked as CPF.
  std::string doc = OnlyDigits(subjectName.substr(colon + 1, 14));
  if (doc.size() == 14 && util::CNPJValido(doc)) return doc;
  if (doc.size() == 11 && util::CPFValido(doc)) return doc;
  return {};
}

std::string TDadosCertificado::GetCertificadoraFromIssuerName(const std::string& issuerName) {
  auto p = issuerName.find("CN=");
  if (p == std::string::npos) return {};
  p += 3;
  // The issuer CN up to "RFB" or the next comma, trimmed: "CN=AC Exemplo RFB v5, O=X" gives "AC
  // Exemplo".
  auto end = issuerName.find("RFB", p);
  if (end == std::string::npos) end = issuerName.find(',', p);
  return platform::Trim(
      issuerName.substr(p, end == std::string::npos ? std::string::npos : end - p));
}

void TDadosCertificado::SetSubjectName(const std::string& value) {
  FSubjectName = value;
  RazaoSocial = GetRazaoSocialFromSubjectName(value);
  CNPJ = GetCNPJFromSubjectName(value);
}

void TDadosCertificado::SetIssuerName(const std::string& value) {
  FIssuerName = value;
  Certificadora = GetCertificadoraFromIssuerName(value);
}

// Assigning a default object resets every field, the stored names included.
void TDadosCertificado::Clear() {
  *this = TDadosCertificado();
}

TDadosCertificado& TListaCertificados::New() {
  FItems.push_back(std::make_unique<TDadosCertificado>());
  return *FItems.back();
}

// Returns the index of the appended item, Count() - 1.
int TListaCertificados::Add(std::unique_ptr<TDadosCertificado> item) {
  FItems.push_back(std::move(item));
  return Count() - 1;
}

TDadosCertificado& TListaCertificados::GetObject(int index) const {
  if (index < 0 || index >= Count())
    throw std::out_of_range("Índice fora dos limites (" + std::to_string(index) + ")");
  return *FItems[static_cast<size_t>(index)];
}

void TListaCertificados::SetObject(int index, std::unique_ptr<TDadosCertificado> item) {
  // Called for its range check, which throws std::out_of_range before the old item is replaced and
  // destroyed.
  GetObject(index);
  FItems[static_cast<size_t>(index)] = std::move(item);
}

}  // namespace dfe
