#include "platform/OpenSsl.h"

#include <mutex>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>

namespace platform {

bool EnsureOpenSslProviders() {
  static std::once_flag once;
  static bool legacy = false;
  std::call_once(once, [] {
    // Loading any provider explicitly stops the automatic loading of the
    // default one, so both are loaded here.
    OSSL_PROVIDER_load(nullptr, "default");
    legacy = OSSL_PROVIDER_load(nullptr, "legacy") != nullptr;
    ERR_clear_error();
  });
  return legacy;
}

uint32_t LastOpenSslErrorCode() { return static_cast<uint32_t>(ERR_peek_last_error()); }

std::string LastOpenSslErrorText() {
  unsigned long code = ERR_peek_last_error();
  if (code == 0) return {};
  char buf[256];
  ERR_error_string_n(code, buf, sizeof buf);
  return buf;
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
