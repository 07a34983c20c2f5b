/*
 * Reads and writes PFX files with OpenSSL. ReadPkcs12 decodes the DER, checks the integrity MAC to
 * find which form of the password works, decrypts the contents, and then splits the certificates
 * into the one that pairs with the key and the chain. WritePkcs12 builds a PKCS12 with the chosen
 * algorithms, replaces its MAC using the chosen digest, and encodes it back to DER. Both functions
 * first make sure the providers are loaded, so that legacy algorithms are available.
 */
#include "platform/Pkcs12.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

namespace platform {
namespace {

// Pops each certificate and drops its reference, then frees the stack itself.
struct X509StackFree {
  void operator()(STACK_OF(X509) * s) const { sk_X509_pop_free(s, X509_free); }
};
using X509Stack = std::unique_ptr<STACK_OF(X509), X509StackFree>;

}  // namespace

CertificateAndKey ReadPkcs12(const std::string& pfx, const std::string& password) {
  EnsureOpenSslProviders();
  ClearOpenSslErrors();
  const unsigned char* p = reinterpret_cast<const unsigned char*>(pfx.data());
  // Empty input never reaches the decoder and is reported as NotPkcs12.
  Pkcs12Ptr p12(pfx.empty() ? nullptr : d2i_PKCS12(nullptr, &p, static_cast<long>(pfx.size())));
  if (!p12) {
    ClearOpenSslErrors();
    throw EPkcs12Error(EPkcs12Error::Kind::NotPkcs12, "Os dados não são um arquivo PFX");
  }
  // Which form of the password the file was protected with: the text itself
  // or, for an empty password, also the absent password.
  const char* pass = password.c_str();
  // A file without a MAC skips this check. Its password is then only tested when PKCS12_parse
  // decrypts, so a wrong password there shows up as ImportFailed.
  if (PKCS12_mac_present(p12.get())) {
    if (PKCS12_verify_mac(p12.get(), pass, static_cast<int>(password.size())) != 1) {
      // For an empty password, the zero-length text is tried first and then the absent password;
      // whichever one verifies is the one used for decryption.
      if (password.empty() && PKCS12_verify_mac(p12.get(), nullptr, 0) == 1) {
        pass = nullptr;
      } else {
        ClearOpenSslErrors();
        throw EPkcs12Error(EPkcs12Error::Kind::WrongPassword, "Senha do PFX incorreta");
      }
    }
  }
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  STACK_OF(X509)* ca = nullptr;
  if (PKCS12_parse(p12.get(), pass, &key, &cert, &ca) != 1) {
    uint32_t code = LastOpenSslErrorCode();
    ClearOpenSslErrors();
    throw EPkcs12Error(EPkcs12Error::Kind::ImportFailed, "Falha ao importar o PFX", code);
  }
  // Ownership is taken right after a successful parse, so the NoPrivateKey throws below still free
  // the key and the certificates.
  EvpPkeyPtr keyPtr(key);
  X509Ptr certPtr(cert);
  X509Stack caPtr(ca);

  CertificateAndKey out;
  std::vector<X509Certificate> all;
  // The leaf comes first and the CA certificates follow in stack order, so the leaf is the first
  // candidate checked against the key.
  if (certPtr) all.emplace_back(certPtr.get());
  if (caPtr)
    for (int i = 0; i < sk_X509_num(caPtr.get()); ++i) all.emplace_back(sk_X509_value(caPtr.get(), i));
  if (!keyPtr)
    throw EPkcs12Error(EPkcs12Error::Kind::NoPrivateKey, "O PFX não contém chave privada");
  out.key = PrivateKey(std::move(keyPtr));
  for (auto& c : all) {
    // Only the first certificate that pairs with the key is taken; any later match, even a
    // duplicate, goes into the chain.
    if (out.certificate.IsNull() && out.key.Matches(c))
      out.certificate = c;
    else
      out.chain.push_back(c);
  }
  if (out.certificate.IsNull())
    throw EPkcs12Error(EPkcs12Error::Kind::NoPrivateKey,
                       "O PFX não contém o certificado da chave privada");
  return out;
}

std::string WritePkcs12(const CertificateAndKey& item, const std::string& password,
                        Pkcs12Encryption encryption, const std::string& friendlyName, int iterations) {
  EnsureOpenSslProviders();
  if (!item.key.IsNull() && item.key.IsHardware())
    throw ECryptoError("A chave privada está em um dispositivo e não pode ser exportada");
  // Each chain certificate gets an extra reference, because the stack's deleter drops one
  // reference per element.
  X509Stack ca(sk_X509_new_null());
  for (const auto& c : item.chain) {
    X509_up_ref(c.Get());
    sk_X509_push(ca.get(), c.Get());
  }
  int certNid = 0, keyNid = 0;
  const int iter = iterations > 0 ? iterations : PKCS12_DEFAULT_ITER;
  int macMd = 0;
  if (encryption == Pkcs12Encryption::Legacy) {
    certNid = NID_pbe_WithSHA1And40BitRC2_CBC;
    keyNid = NID_pbe_WithSHA1And3_Key_TripleDES_CBC;
    macMd = NID_sha1;
  } else {
    certNid = NID_aes_256_cbc;
    keyNid = NID_aes_256_cbc;
    macMd = NID_sha256;
  }
  X509* cert = item.certificate.IsNull() ? nullptr : item.certificate.Get();
  // Certificates only: the leaf goes with the others.
  if (item.key.IsNull() && cert) {
    X509_up_ref(cert);
    sk_X509_insert(ca.get(), cert, 0);
    cert = nullptr;
  }
  // A MAC round count of -1 leaves the file without a MAC here, so that PKCS12_set_mac below can
  // add one with the chosen digest.
  Pkcs12Ptr p12(PKCS12_create(password.c_str(), friendlyName.empty() ? nullptr : friendlyName.c_str(),
                              item.key.Get(), cert, ca.get(), certNid, keyNid, iter, -1, 0));
  if (!p12) {
    uint32_t code = LastOpenSslErrorCode();
    std::string detail = LastOpenSslErrorText();
    ClearOpenSslErrors();
    throw ECryptoError("Falha ao gerar o PFX: " + detail, code);
  }
  // Integrity with the chosen digest (PKCS12_create's own MAC is SHA-1).
  const EVP_MD* md = EVP_get_digestbynid(macMd);
  // A password length of -1 makes OpenSSL measure the text, and the null salt lets OpenSSL choose
  // one.
  if (PKCS12_set_mac(p12.get(), password.c_str(), -1, nullptr, 0, iter,
                     md) != 1) {
    uint32_t code = LastOpenSslErrorCode();
    ClearOpenSslErrors();
    throw ECryptoError("Falha ao proteger o PFX", code);
  }
  unsigned char* buf = nullptr;
  // The encoder allocates buf. A failed encoding gives an empty string, and freeing a null buf is
  // harmless.
  int len = i2d_PKCS12(p12.get(), &buf);
  std::string out = len > 0 ? std::string(reinterpret_cast<char*>(buf), len) : std::string();
  OPENSSL_free(buf);
  return out;
}

}  // namespace platform
