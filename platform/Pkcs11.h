#pragma once
// Keys on PKCS#11 tokens (smart cards and USB tokens, "A3" certificates),
// reached through libp11. A key is named by a small reference text, one
// "name=value" per line:
//   module=/usr/lib/softhsm/libsofthsm2.so   (the token's PKCS#11 library)
//   token=LABEL                              (token label; first token when absent)
//   id=HEX                                   (object id of the key) or label=TEXT
#include <string>

#include "platform/RsaSign.h"
#include "platform/X509Certificate.h"

namespace platform {

class EPkcs11Error : public ECryptoError {
 public:
  enum class Kind { BadReference, ModuleNotLoaded, NoToken, WrongPin, PinBlocked, NoKey, Other };
  EPkcs11Error(Kind kind, const std::string& msg, uint32_t code = 0)
      : ECryptoError(msg, code), kind_(kind) {}
  Kind GetKind() const { return kind_; }

 private:
  Kind kind_;
};

// Logs in with the PIN (no log-in when the PIN is empty and the token allows
// reading the key without one) and returns the key; signatures made with it
// run on the token. Throws EPkcs11Error.
PrivateKey LoadPkcs11Key(const std::string& reference, const std::string& pin);

// Logs the token of the reference out (forgets the PIN given to it). Errors
// are ignored.
void LogoutPkcs11(const std::string& reference);

}  // namespace platform
