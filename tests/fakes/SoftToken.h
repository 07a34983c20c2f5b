#pragma once
// A software PKCS#11 token (SoftHSM2) for the tests of hardware (A3) keys:
// one token per test process, in a temporary folder, with the keys the test
// imports. The first use points SOFTHSM2_CONF at the token's folder, before
// the PKCS#11 library is loaded.
#include <memory>
#include <string>

#include "platform/RsaSign.h"

namespace fakes {

class SoftToken {
 public:
  static constexpr const char* kModule = "/usr/lib/softhsm/libsofthsm2.so";

  // Whether SoftHSM2 and its tool are installed.
  static bool Available();
  // The process' token, created on first use with this label, user PIN and
  // security officer PIN. Throws std::runtime_error when it cannot be made.
  static SoftToken& Instance();

  const std::string& Label() const { return label_; }
  const std::string& Pin() const { return pin_; }
  // Imports the key under the object id (hex) and returns the reference
  // text of platform::LoadPkcs11Key for it.
  std::string Import(const platform::PrivateKey& key, const std::string& idHex);
  // A reference to the key with that id on this token.
  std::string Reference(const std::string& idHex) const;

  ~SoftToken();

 private:
  SoftToken();
  std::string dir_;
  std::string label_ = "trelvano";
  std::string pin_ = "1234";
  std::string soPin_ = "87654321";
};

}  // namespace fakes
