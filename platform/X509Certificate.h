#pragma once
// An X.509 certificate over OpenSSL, with the readings the certificate data of
// the DF-e core needs: serial number, SHA-1 thumbprint, names as X.500 text,
// validity and the "other name" entries of the subject alternative names.
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include <openssl/types.h>

#include "platform/Errors.h"

namespace platform {

// A certificate, key or PFX operation of OpenSSL failed. `Code()` is
// OpenSSL's error code (0 when the failure was found by our own checks).
class ECryptoError : public EVORuException {
 public:
  explicit ECryptoError(const std::string& msg, uint32_t code = 0)
      : EVORuException(msg), code_(code) {}
  uint32_t Code() const { return code_; }

 private:
  uint32_t code_;
};

class X509Certificate {
 public:
  X509Certificate() = default;
  // Takes one reference of the certificate (the caller keeps its own).
  explicit X509Certificate(X509* cert);

  // DER bytes; PEM text; either of them. Throw ECryptoError.
  static X509Certificate FromDer(const std::string& der);
  static X509Certificate FromPem(const std::string& pem);
  static X509Certificate FromDerOrPem(const std::string& bytes);

  bool IsNull() const { return !cert_; }
  X509* Get() const { return cert_.get(); }

  std::string Der() const;
  std::string Pem() const;

  // The serial number's bytes as encoded (a leading zero that keeps the
  // number positive included), most significant first, upper-case hex.
  std::string SerialHex() const;
  // SHA-1 of the DER encoding, upper-case hex.
  std::string Sha1Hex() const;
  // Names as X.500 text: the relative names in encoded order, "KEY=value"
  // joined by ", " (C, S, L, O, OU, CN, E, ... or "OID.n.n" for the rest);
  // a value holding , + = " < > # ; a line end or outer blanks is quoted.
  std::string SubjectText() const;
  std::string IssuerText() const;
  // Validity in seconds since 1970 (UTC).
  std::time_t NotBefore() const;
  std::time_t NotAfter() const;
  // The value of the first "other name" with this object identifier among
  // the subject alternative names, as its string bytes; nothing when absent.
  std::optional<std::string> OtherName(const std::string& oid) const;
  // The certificate's public key (owned by the certificate).
  EVP_PKEY* PublicKey() const;
  // Subject and issuer are the same name.
  bool IsSelfIssued() const;

 private:
  std::shared_ptr<X509> cert_;
};

}  // namespace platform
