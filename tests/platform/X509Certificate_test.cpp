/*
 * Checks the certificate wrapper against certificates issued by a shared fake PKI: how subject and
 * issuer names are rendered, how serials are padded, how other names are looked up by OID, and
 * that PEM and DER read back to the same bytes. It also checks that OpenSSL failures are reworded
 * in Portuguese. PKCS#12 reading must sort its failures into kinds and accept empty and accented
 * passwords under both encryptions. A folder-backed certificate store must list only the files it
 * can parse and load keys only for entries saved with one.
 */
#include "platform/X509Certificate.h"

#include <gtest/gtest.h>

#include <fstream>

#include "fakes/TestPki.h"
#include "platform/CertStore.h"
#include "platform/OpenSsl.h"
#include "platform/Pkcs12.h"
#include "support/TempDir.h"

namespace {

using fakes::SharedPki;

TEST(X509Certificate, NamesSerialAndOtherNames) {
  fakes::CertOptions o;
  o.subject = {{"C", "BR"}, {"S", "SP"}, {"O", "Empresa, Filial"}, {"OU", " espaço"}, {"CN", "NOME:11222333000181"},
               {"E", "a@b.com"}};
  o.serialHex = "0102FF";
  o.otherNameCnpj = "11222333000181";
  auto cert = SharedPki().Issue(o).certificate;
  // Values holding a comma or a leading space come back quoted, the colon inside the CN stays
  // bare, and the parts keep the order they were issued in.
  EXPECT_EQ(cert.SubjectText(),
            "C=BR, S=SP, O=\"Empresa, Filial\", OU=\" espaço\", CN=NOME:11222333000181, E=a@b.com");
  EXPECT_EQ(cert.IssuerText(), "C=BR, O=ICP-Brasil, OU=Trelvano Testes, CN=AC TRELVANO TESTE RFB v5");
  EXPECT_EQ(cert.SerialHex(), "0102FF");
  // value_or turns a missing value into "-", so a miss shows up in the failure message. An OID the
  // certificate lacks gives an empty optional, not an empty string.
  EXPECT_EQ(cert.OtherName("2.16.76.1.3.3").value_or("-"), "11222333000181");
  EXPECT_FALSE(cert.OtherName("2.16.76.1.3.1").has_value());
  // FromDerOrPem accepts either encoding, and both inputs must lead to the same DER bytes and
  // fingerprint.
  EXPECT_EQ(platform::X509Certificate::FromDerOrPem(cert.Pem()).Der(), cert.Der());
  EXPECT_EQ(platform::X509Certificate::FromDerOrPem(cert.Der()).Sha1Hex(), cert.Sha1Hex());
  // Four bytes that are not DER make FromDer throw rather than give back a certificate.
  EXPECT_THROW(platform::X509Certificate::FromDer("lixo"), platform::ECryptoError);

  fakes::CertOptions high;
  high.subject = {{"CN", "x"}};
  high.serialHex = "80";
  // A serial whose top bit is set gains a leading zero byte, so "80" reads back as "0080". DER
  // integers are signed, and the zero keeps the value positive.
  EXPECT_EQ(SharedPki().Issue(high).certificate.SerialHex(), "0080");
}

// OpenSSL explains its failures in English: the program says them in
// Portuguese, by their code when it has no words for the reason.
TEST(X509Certificate, OpenSslFailuresAreToldInPortuguese) {
  // Leftover errors are cleared first, so the text read afterwards belongs only to this failed PEM
  // parse.
  platform::ClearOpenSslErrors();
  EXPECT_THROW(platform::X509Certificate::FromPem("isto não é um certificado"), platform::ECryptoError);
  const std::string texto = platform::LastOpenSslErrorText();
  // rfind at position 0 tests a prefix: the text opens with the translated reason and the numeric
  // OpenSSL code, and the English phrase must not leak through.
  EXPECT_EQ(texto.rfind("o conteúdo não está no formato PEM (código OpenSSL ", 0), 0u) << texto;
  EXPECT_EQ(texto.find("start line"), std::string::npos) << texto;
  platform::ClearOpenSslErrors();
  EXPECT_EQ(platform::LastOpenSslErrorText(), "");
}

TEST(Pkcs12, ErrorKinds) {
  using K = platform::EPkcs12Error::Kind;
  // The thrown kind is mapped to an int so it can be compared and printed; -1 means ReadPkcs12 did
  // not throw an EPkcs12Error.
  auto kind = [](const std::string& pfx, const std::string& pass) {
    try {
      platform::ReadPkcs12(pfx, pass);
    } catch (const platform::EPkcs12Error& e) {
      return static_cast<int>(e.GetKind());
    }
    return -1;
  };
  const auto& c = SharedPki().Client();
  EXPECT_EQ(kind("", "x"), static_cast<int>(K::NotPkcs12));
  EXPECT_EQ(kind(SharedPki().Pfx(c, "a"), "b"), static_cast<int>(K::WrongPassword));
  // With its last argument false, Pfx builds a file without the private key. Reading it must be
  // told apart from a wrong password.
  EXPECT_EQ(kind(SharedPki().Pfx(c, "a", platform::Pkcs12Encryption::Legacy, false), "a"),
            static_cast<int>(K::NoPrivateKey));
  // Empty password and a password with accents, both encryptions.
  for (auto enc : {platform::Pkcs12Encryption::Modern, platform::Pkcs12Encryption::Legacy})
    for (std::string pass : {"", "sênha"}) {
      auto item = platform::ReadPkcs12(SharedPki().Pfx(c, pass, enc), pass);
      EXPECT_EQ(item.certificate.SerialHex(), c.certificate.SerialHex());
      // ASSERT stops the test here, so the key check never runs on an empty chain.
      ASSERT_EQ(item.chain.size(), 1u);
      EXPECT_TRUE(item.key.Matches(c.certificate));
    }
}

TEST(CertStore, FolderOfCertificatesWithKeys) {
  testsupport::TempDir dir;
  auto folder = dir.path() / "My";
  EXPECT_TRUE(platform::CertStore(folder).Entries().empty());  // a missing folder is an empty store
  platform::CertStore::Add(folder, SharedPki().Client().certificate, &SharedPki().Client().key);
  // The server certificate is stored with no key, so LoadKey must later fail for it.
  platform::CertStore::Add(folder, SharedPki().Server().certificate, nullptr, {}, "servidor");
  // A .pem that is not a certificate and a file with another extension are dropped into the
  // folder; the store must still list only the two real entries.
  std::ofstream(folder / "leia-me.pem") << "não é certificado";
  std::ofstream(folder / "notas.txt") << "x";
  platform::CertStore store(folder);
  ASSERT_EQ(store.Entries().size(), 2u);
  const auto* e = store.FindBySerial(SharedPki().Client().certificate.SerialHex());
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(store.LoadKey(*e).Matches(SharedPki().Client().certificate));
  const auto* s = store.FindBySerial(SharedPki().Server().certificate.SerialHex());
  ASSERT_NE(s, nullptr);
  // LoadKey on an entry stored without a key throws instead of returning an empty key.
  EXPECT_THROW(store.LoadKey(*s), platform::ECryptoError);
  EXPECT_EQ(store.FindBySerial("00"), nullptr);
  std::ofstream(dir.path() / "arquivo") << "x";
  // A path that is a regular file, unlike a missing folder, makes the constructor throw.
  EXPECT_THROW(platform::CertStore(dir.path() / "arquivo"), platform::ECryptoError);
}

}  // namespace
