/*
 * Checks private keys held in a software PKCS#11 token: a key imported into the token loads with
 * the token's PIN, signs there and refuses to give out its PEM, while a wrong PIN, a label with no
 * key and a malformed reference each fail with their own EPkcs11Error kind. Every test needs the
 * token installed, and each ends by logging out the reference it opened.
 */
#include "platform/Pkcs11.h"

#include <gtest/gtest.h>

#include <sstream>

#include "fakes/SoftToken.h"
#include "fakes/TestPki.h"

namespace {

using platform::EPkcs11Error;

class Pkcs11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fakes::SoftToken::Available()) << "SoftHSM2 não está instalado (scripts/install-deps)";
  }
};

TEST_F(Pkcs11Test, SignsOnTheTokenWithTheRightPin) {
  auto& token = fakes::SoftToken::Instance();
  static fakes::TestPki pki;
  std::string ref = token.Import(pki.Client().key, "A1");
  platform::PrivateKey key = platform::LoadPkcs11Key(ref, token.Pin());
  EXPECT_TRUE(key.IsHardware());
  // A hardware key stays inside the token, so asking for its PEM throws instead of returning text.
  EXPECT_THROW(key.Pem(), platform::ECryptoError);
  std::istringstream data("conteúdo");
  std::string sig = platform::Sign(key, platform::DigestKind::SHA256, data);
  EXPECT_EQ(sig.size(), 256u);
  EXPECT_TRUE(platform::Verify(pki.Client().certificate.PublicKey(), platform::DigestKind::SHA256, data, sig));
  platform::LogoutPkcs11(ref);
}

TEST_F(Pkcs11Test, WrongPinAndMissingKey) {
  auto& token = fakes::SoftToken::Instance();
  std::string ref = token.Import(fakes::TestKey(2), "B2");
  try {
    platform::LoadPkcs11Key(ref, "0000");
    FAIL() << "sem exceção";
  } catch (const EPkcs11Error& e) {
    EXPECT_EQ(e.GetKind(), EPkcs11Error::Kind::WrongPin);
  }
  try {
    platform::LoadPkcs11Key(token.Reference("FF"), token.Pin());
    FAIL() << "sem exceção";
  } catch (const EPkcs11Error& e) {
    EXPECT_EQ(e.GetKind(), EPkcs11Error::Kind::NoKey);
  }
  platform::LogoutPkcs11(ref);
  try {
    platform::LoadPkcs11Key("token=x", "1");
    FAIL() << "sem exceção";
  } catch (const EPkcs11Error& e) {
    EXPECT_EQ(e.GetKind(), EPkcs11Error::Kind::BadReference);
  }
}

}  // namespace
