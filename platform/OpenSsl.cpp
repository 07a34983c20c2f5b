#include "platform/OpenSsl.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>

namespace platform {

bool EnsureOpenSslProviders() {
  static std::once_flag once;
  // The providers stay loaded for the life of the process. Their handles
  // are kept here: the library's cleanup at exit leaves a provider someone
  // still holds, and one held by nothing it can see would then count as a
  // leak of the process (a sanitized build's exit fails on it).
  static OSSL_PROVIDER* carregados[2] = {};  // the default one and the legacy one
  std::call_once(once, [] {
    // Loading any provider explicitly stops the automatic loading of the
    // default one, so both are loaded here.
    carregados[0] = OSSL_PROVIDER_load(nullptr, "default");
    carregados[1] = OSSL_PROVIDER_load(nullptr, "legacy");
    ERR_clear_error();
  });
  return carregados[1] != nullptr;
}

uint32_t LastOpenSslErrorCode() { return static_cast<uint32_t>(ERR_peek_last_error()); }

std::string LastOpenSslErrorText() {
  unsigned long code = ERR_peek_last_error();
  if (code == 0) return {};
  static const std::pair<const char*, const char*> kMotivos[] = {
      {"bad decrypt", "senha incorreta ou dados corrompidos"},
      {"mac verify failure", "senha incorreta ou arquivo corrompido"},
      {"unsupported", "algoritmo não suportado"},
      {"unsupported algorithm", "algoritmo não suportado"},
      {"no start line", "o conteúdo não está no formato PEM"},
      {"bad base64 decode", "conteúdo Base64 inválido"},
      {"wrong tag", "conteúdo em formato inválido"},
      {"nested asn1 error", "conteúdo em formato inválido"},
      {"header too long", "conteúdo em formato inválido"},
      {"too long", "conteúdo em formato inválido"},
      {"not enough data", "conteúdo incompleto"},
      {"key values mismatch", "a chave privada não corresponde ao certificado"},
      {"digest too big for rsa key", "chave RSA pequena demais para o resumo"},
      {"invalid padding", "preenchimento inválido"},
      {"malloc failure", "memória insuficiente"},
  };
  char codigo[48];
  std::snprintf(codigo, sizeof codigo, "código OpenSSL %08lX", code);
  if (const char* motivo = ERR_reason_error_string(code))
    for (const auto& [ingles, portugues] : kMotivos)
      if (std::strcmp(motivo, ingles) == 0) return std::string(portugues) + " (" + codigo + ")";
  return std::string("erro da biblioteca de criptografia (") + codigo + ")";
}

void ClearOpenSslErrors() { ERR_clear_error(); }

void OpenSslFree::operator()(X509* p) const { X509_free(p); }
void OpenSslFree::operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
void OpenSslFree::operator()(BIO* p) const { BIO_free(p); }
void OpenSslFree::operator()(PKCS12* p) const { PKCS12_free(p); }
void OpenSslFree::operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); }
void OpenSslFree::operator()(EVP_MD* p) const { EVP_MD_free(p); }

BioPtr MemoryBio(const std::string& bytes) {
  return BioPtr(BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())));
}

std::string BioContents(BIO* bio) {
  char* data = nullptr;
  long len = BIO_get_mem_data(bio, &data);
  return len > 0 ? std::string(data, static_cast<size_t>(len)) : std::string();
}

}  // namespace platform
