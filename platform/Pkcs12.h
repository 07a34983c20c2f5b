#pragma once
// PFX (PKCS#12) files: reading with their password and writing.
#include <string>
#include <vector>

#include "platform/RsaSign.h"
#include "platform/X509Certificate.h"

namespace platform {

// A certificate with its private key and the other certificates of its chain.
struct CertificateAndKey {
  X509Certificate certificate;
  PrivateKey key;
  std::vector<X509Certificate> chain;
};

class EPkcs12Error : public ECryptoError {
 public:
  enum class Kind { NotPkcs12, WrongPassword, ImportFailed, NoPrivateKey };
  EPkcs12Error(Kind kind, const std::string& msg, uint32_t code = 0)
      : ECryptoError(msg, code), kind_(kind) {}
  Kind GetKind() const { return kind_; }

 private:
  Kind kind_;
};

// Reads PFX bytes. The password is UTF-8 text; an empty password also tries
// the "no password" form. Files with the older encryptions (RC2-40, 3DES)
// are read too. The certificate returned is the one that pairs with the
// private key; every other certificate goes to the chain. Throws EPkcs12Error:
// NotPkcs12 (bytes are no PFX), WrongPassword (integrity check fails),
// ImportFailed (decryption failed), NoPrivateKey (no certificate with a key).
CertificateAndKey ReadPkcs12(const std::string& pfx, const std::string& password);

enum class Pkcs12Encryption {
  Modern,  // AES-256-CBC with PBKDF2, SHA-256 integrity
  Legacy,  // RC2-40 for certificates, 3DES for the key, SHA-1 integrity
};

// PFX bytes of the certificate, its key (may be null: certificates only) and
// chain. Throws ECryptoError (also for a hardware key, which cannot leave its
// token). iterations: the key derivation's rounds for the encryption and the
// integrity (0: OpenSSL's default; the tests' throwaway PFX takes 1, since
// every load of a PFX pays them again).
std::string WritePkcs12(const CertificateAndKey& item, const std::string& password,
                        Pkcs12Encryption encryption = Pkcs12Encryption::Modern,
                        const std::string& friendlyName = {}, int iterations = 0);

}  // namespace platform
