#pragma once
// Private keys, message digests and RSA PKCS#1 v1.5 signatures over OpenSSL.
#include <istream>
#include <memory>
#include <string>

#include <openssl/types.h>

#include "platform/OpenSsl.h"
#include "platform/X509Certificate.h"

namespace platform {

enum class DigestKind { MD2, MD4, MD5, SHA1, SHA256, SHA512 };

// "MD2", "MD4", "MD5", "SHA1", "SHA256", "SHA512".
const char* DigestName(DigestKind kind);

// The digest is not offered by the loaded OpenSSL providers.
class EUnsupportedDigest : public ECryptoError {
 public:
  using ECryptoError::ECryptoError;
};

// A private key: in memory (software) or held by a token (hardware), in which
// case it cannot be exported and every signature is made by the token.
class PrivateKey {
 public:
  PrivateKey() = default;
  // `keepAlive` holds whatever must live as long as the key (a token session).
  explicit PrivateKey(EvpPkeyPtr key, bool hardware = false,
                      std::shared_ptr<void> keepAlive = nullptr);
  // A PEM private key (PKCS#8 or traditional, optionally encrypted). Throws
  // ECryptoError.
  static PrivateKey FromPem(const std::string& pem, const std::string& password = {});

  bool IsNull() const { return !key_; }
  EVP_PKEY* Get() const { return key_.get(); }
  bool IsHardware() const { return hardware_; }
  // Unencrypted PKCS#8 PEM; throws ECryptoError for a hardware key.
  std::string Pem() const;
  // The key pairs with the certificate's public key.
  bool Matches(const X509Certificate& cert) const;

 private:
  // Declared first so that it outlives the key it serves.
  std::shared_ptr<void> keepAlive_;
  std::shared_ptr<EVP_PKEY> key_;
  bool hardware_ = false;
};

// All functions read the stream from its start to its end in pieces of 32 KiB.
// They throw EUnsupportedDigest for a digest OpenSSL does not offer and
// ECryptoError for other failures.
std::string Digest(DigestKind kind, std::istream& data);
// The RSA PKCS#1 v1.5 signature of the data's digest; always exactly as long
// as the key's modulus.
std::string Sign(const PrivateKey& key, DigestKind kind, std::istream& data);
// Whether `signature` is the key's signature of the data's digest.
bool Verify(EVP_PKEY* publicKey, DigestKind kind, std::istream& data,
            const std::string& signature);

}  // namespace platform
