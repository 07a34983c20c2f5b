#pragma once
// Process-wide OpenSSL set-up and error helpers shared by the certificate,
// signing and HTTPS code.
#include <cstdint>
#include <memory>
#include <string>

#include <openssl/pkcs12.h>
#include <openssl/types.h>

namespace platform {

// Loads OpenSSL's "default" and "legacy" providers once per process, so PFX
// files made with the older encryptions (RC2-40, 3DES) and the MD4 digest can
// be read. Safe to call from any thread, any number of times. Returns false
// when the legacy provider is not available (modern files still work).
bool EnsureOpenSslProviders();

// The code of the most recent error in OpenSSL's queue of this thread (0 when
// none), and its text in Portuguese (OpenSSL's own is English): the reasons
// met in practice translated, any other named by its code. Neither clears
// the queue.
uint32_t LastOpenSslErrorCode();
std::string LastOpenSslErrorText();
// Empties this thread's OpenSSL error queue.
void ClearOpenSslErrors();

// Owning pointers for the OpenSSL objects used across the platform.
struct OpenSslFree {
  void operator()(X509* p) const;
  void operator()(EVP_PKEY* p) const;
  void operator()(BIO* p) const;
  void operator()(PKCS12* p) const;
  void operator()(EVP_MD_CTX* p) const;
  void operator()(EVP_MD* p) const;
};
using X509Ptr = std::unique_ptr<X509, OpenSslFree>;
using EvpPkeyPtr = std::unique_ptr<EVP_PKEY, OpenSslFree>;
using BioPtr = std::unique_ptr<BIO, OpenSslFree>;
using Pkcs12Ptr = std::unique_ptr<PKCS12, OpenSslFree>;
using EvpMdCtxPtr = std::unique_ptr<EVP_MD_CTX, OpenSslFree>;
using EvpMdPtr = std::unique_ptr<EVP_MD, OpenSslFree>;

// A read-only memory BIO over bytes that outlive it.
BioPtr MemoryBio(const std::string& bytes);
// Everything written to a memory BIO.
std::string BioContents(BIO* bio);

}  // namespace platform
