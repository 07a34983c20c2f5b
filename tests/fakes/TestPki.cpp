/*
 * Builds a test certificate authority and its server and client certificates with OpenSSL, and
 * packs them into PFX bytes. Make does all of the certificate building. It fills the serial,
 * subject, issuer, validity, extensions and subject alternative name from a CertOptions, then
 * signs with the issuer's key, or with the certificate's own key when there is no issuer. Keys
 * come from TestKey, a process-wide pool backed by PEM files in a folder shared between processes.
 * TestPki creates the authority first, since every later Issue call signs with the authority's
 * key.
 */
#include "fakes/TestPki.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <stdexcept>
#include <unistd.h>

#include <openssl/asn1.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "platform/Hash.h"

namespace fakes {
namespace {

// Turns an OpenSSL failure into an exception whose message starts with "TestPki: ", so the test
// stops at the step named by `what`.
void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("TestPki: ") + what);
}

// Builds the extension from OpenSSL's configuration text (e.g. "critical,CA:TRUE") in a context
// that knows both the issuer and the subject certificate, and appends it to the end of the
// extension list. The "hash" subject key identifier reads the public key of `cert`, so that key
// must already be set.
void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  Check(ext != nullptr, "extension");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// Wraps the value as raw bytes in an OCTET STRING under an OID given in dotted form; the argument
// 1 to OBJ_txt2obj accepts numbers only. The set calls hand the string to the ASN1_TYPE and the
// type to the name, so freeing the returned name frees them all.
GENERAL_NAME* OtherName(const std::string& oid, const std::string& value) {
  ASN1_OCTET_STRING* os = ASN1_OCTET_STRING_new();
  ASN1_OCTET_STRING_set(os, reinterpret_cast<const unsigned char*>(value.data()),
                        static_cast<int>(value.size()));
  ASN1_TYPE* type = ASN1_TYPE_new();
  ASN1_TYPE_set(type, V_ASN1_OCTET_STRING, os);
  GENERAL_NAME* gn = GENERAL_NAME_new();
  Check(GENERAL_NAME_set0_othername(gn, OBJ_txt2obj(oid.c_str(), 1), type) == 1, "other name");
  return gn;
}

// When `issuer` is null the certificate is self-signed: the issuer name equals its own subject and
// `key` signs it. Otherwise the issuer's subject becomes the issuer name and issuer->key signs.
TestCert Make(const CertOptions& o, const platform::PrivateKey& key, const TestCert* issuer) {
  platform::X509Ptr cert(X509_new());
  // The version field is zero-based: 2 means an X.509 v3 certificate, which the extensions below
  // require.
  X509_set_version(cert.get(), 2);

  std::string serial = o.serialHex;
  if (serial.empty()) {
    std::random_device rd;
    std::string bytes(16, '\0');
    for (auto& b : bytes) b = static_cast<char>(rd() & 0xFF);
    // Setting the top bit keeps all 16 bytes significant. A DER integer with that bit set needs a
    // leading zero byte to stay positive, so the encoded serial is 17 bytes.
    bytes[0] = static_cast<char>(static_cast<unsigned char>(bytes[0]) | 0x80);
    serial = platform::ToHex(bytes, true);
  }
  BIGNUM* bn = nullptr;
  // The hex text becomes a BIGNUM, which is then written into the serial field the certificate
  // already holds.
  BN_hex2bn(&bn, serial.c_str());
  BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
  BN_free(bn);

  X509_NAME* name = X509_get_subject_name(cert.get());
  for (const auto& [k, v] : o.subject) {
    // The short names "S" and "E" are mapped to names OpenSSL knows, and any other key passes as
    // given. Each entry is appended at position -1, so the encoded order is the order of
    // `subject`.
    std::string field = k == "S" ? "ST" : (k == "E" ? "emailAddress" : k);
    Check(X509_NAME_add_entry_by_txt(name, field.c_str(), MBSTRING_UTF8,
                                     reinterpret_cast<const unsigned char*>(v.c_str()), -1, -1, 0) == 1,
          "subject");
  }
  X509* issuerCert = issuer ? issuer->certificate.Get() : cert.get();
  X509_set_issuer_name(cert.get(), X509_get_subject_name(issuerCert));
  // Offsets are in seconds from now. For example, notBeforeDays -1 gives -86400 (one day ago) and
  // notAfterDays 365 gives 31536000.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), static_cast<long>(o.notBeforeDays) * 86400);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), static_cast<long>(o.notAfterDays) * 86400);
  X509_set_pubkey(cert.get(), key.Get());

  // An authority gets CA:TRUE with certificate and CRL signing. An end certificate gets CA:FALSE,
  // signature and key-encipherment usages, and extended usages taken from the flags.
  if (o.isCa) {
    AddExtension(cert.get(), issuerCert, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(cert.get(), issuerCert, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    AddExtension(cert.get(), issuerCert, NID_basic_constraints, "CA:FALSE");
    AddExtension(cert.get(), issuerCert, NID_key_usage, "critical,digitalSignature,keyEncipherment");
    std::string eku;
    if (o.serverAuth) eku = "serverAuth";
    // Both flags give "serverAuth,clientAuth"; clientAuth alone gives "clientAuth"; with neither
    // flag the extension is left out.
    if (o.clientAuth) eku += eku.empty() ? "clientAuth" : ",clientAuth";
    if (!eku.empty()) AddExtension(cert.get(), issuerCert, NID_ext_key_usage, eku.c_str());
  }
  AddExtension(cert.get(), issuerCert, NID_subject_key_identifier, "hash");

  // Names are pushed in a fixed order: natural-person other name, CNPJ other name, DNS names, then
  // IP addresses.
  GENERAL_NAMES* san = sk_GENERAL_NAME_new_null();
  if (!o.otherNamePessoaFisica.empty())
    sk_GENERAL_NAME_push(san, OtherName("2.16.76.1.3.1", o.otherNamePessoaFisica));
  if (!o.otherNameCnpj.empty()) sk_GENERAL_NAME_push(san, OtherName("2.16.76.1.3.3", o.otherNameCnpj));
  for (const auto& dns : o.dnsNames) {
    GENERAL_NAME* gn = GENERAL_NAME_new();
    ASN1_IA5STRING* s = ASN1_IA5STRING_new();
    ASN1_STRING_set(s, dns.c_str(), -1);
    GENERAL_NAME_set0_value(gn, GEN_DNS, s);
    sk_GENERAL_NAME_push(san, gn);
  }
  for (const auto& ip : o.ipAddresses) {
    // Accepts IPv4 or IPv6 text and returns its address bytes; text that does not parse throws.
    ASN1_OCTET_STRING* addr = a2i_IPADDRESS(ip.c_str());
    Check(addr != nullptr, "ip address");
    GENERAL_NAME* gn = GENERAL_NAME_new();
    GENERAL_NAME_set0_value(gn, GEN_IPADD, addr);
    sk_GENERAL_NAME_push(san, gn);
  }
  // X509_add1_ext_i2d encodes the stack into the certificate, so the stack can be freed right
  // after. With no names, no extension is added.
  if (sk_GENERAL_NAME_num(san) > 0) X509_add1_ext_i2d(cert.get(), NID_subject_alt_name, san, 0, 0);
  GENERAL_NAMES_free(san);

  const platform::PrivateKey& signer = issuer ? issuer->key : key;
  Check(X509_sign(cert.get(), signer.Get(), EVP_sha256()) > 0, "sign");
  TestCert out;
  out.certificate = platform::X509Certificate(cert.get());
  out.key = key;
  return out;
}

}  // namespace

namespace {

// The folder where the keys of the pool are kept between the test
// processes of one build (every test runs in a process of its own, and
// making RSA keys was most of the processor time of a short test):
// TRELVANO_CHAVES_TESTE, else a folder below the system's temporary one
// named by the user. The keys are made by the tests themselves, never
// committed, and a key that does not read is made again.
std::filesystem::path PastaDasChaves() {
  // An empty variable counts as unset. The user id in the fallback name gives each user a folder
  // of their own.
  if (const char* p = std::getenv("TRELVANO_CHAVES_TESTE"); p && *p) return p;
  return std::filesystem::temp_directory_path() / ("trelvano-chaves-teste-" + std::to_string(getuid()));
}

EVP_PKEY* LerChave(const std::filesystem::path& arquivo) {
  FILE* f = std::fopen(arquivo.c_str(), "rb");
  if (!f) return nullptr;
  EVP_PKEY* key = PEM_read_PrivateKey(f, nullptr, nullptr, nullptr);
  std::fclose(f);
  // A file holding another kind of key, or an RSA key of another size, is treated like a missing
  // file, so the caller makes and writes a new key.
  if (key && (EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA || EVP_PKEY_get_bits(key) != 2048)) {
    EVP_PKEY_free(key);
    return nullptr;
  }
  return key;
}

// Written under a name of this process, then renamed: a process reading at
// the same time sees the whole file or none.
void GravarChave(const std::filesystem::path& arquivo, EVP_PKEY* key) {
  std::error_code ec;
  std::filesystem::create_directories(arquivo.parent_path(), ec);
  const auto temporario = arquivo.string() + "." + std::to_string(getpid());
  FILE* f = std::fopen(temporario.c_str(), "wb");
  // Write failures are silent: the caller still uses the key in memory, and a later process makes
  // its own.
  if (!f) return;
  const bool ok = PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
  std::fclose(f);
  if (ok) std::filesystem::rename(temporario, arquivo, ec);
  // A failed write or rename leaves no temporary file behind. Errors go to `ec`, so nothing here
  // throws.
  if (!ok || ec) std::filesystem::remove(temporario, ec);
}

}  // namespace

// Grows the pool up to `index`, filling slot N from chave-N.pem or making a key and saving it
// there. The mutex makes each slot get made once per process even with concurrent callers. For
// example, the first TestKey(1) of a process fills slots 0 and 1.
platform::PrivateKey TestKey(int index) {
  static std::mutex mutex;
  static std::vector<platform::PrivateKey> pool;
  std::lock_guard lock(mutex);
  while (static_cast<int>(pool.size()) <= index) {
    const auto arquivo = PastaDasChaves() / ("chave-" + std::to_string(pool.size()) + ".pem");
    EVP_PKEY* key = LerChave(arquivo);
    if (!key) {
      key = EVP_RSA_gen(2048);
      Check(key != nullptr, "key");
      GravarChave(arquivo, key);
    }
    pool.emplace_back(platform::EvpPkeyPtr(key));
  }
  return pool[static_cast<size_t>(index)];
}

TestPki& SharedPki() {
  // Built on the first call; C++ runs that initialisation once even when several threads call at
  // the same time.
  static TestPki pki;
  return pki;
}

platform::CertificateAndKey TestCert::WithChain() const {
  platform::CertificateAndKey out;
  out.certificate = certificate;
  out.key = key;
  return out;
}

// The authority takes pool key 0 and must exist before the server and client certificates, because
// Issue signs them with its key.
TestPki::TestPki(const std::string& caCommonName) {
  CertOptions ca;
  ca.subject = {{"C", "BR"}, {"O", "ICP-Brasil"}, {"OU", "Trelvano Testes"}, {"CN", caCommonName}};
  ca.isCa = true;
  // Valid from 30 days ago for about ten years, so certificates issued with the default dates (-1
  // and 365) fall inside its validity.
  ca.notBeforeDays = -30;
  ca.notAfterDays = 3650;
  ca_ = Make(ca, TestKey(0), nullptr);

  CertOptions server;
  server.subject = {{"C", "BR"}, {"O", "Trelvano Testes"}, {"CN", "127.0.0.1"}};
  server.dnsNames = {"localhost"};
  server.ipAddresses = {"127.0.0.1"};
  server.serverAuth = true;
  server.clientAuth = false;
  server_ = Issue(server);
  client_ = IssueClient("EMPRESA TESTE LTDA:11222333000181");
}

void TestPki::WriteCaFile(const std::string& path) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << CaPem();
}

// Every issued certificate gets pool key 1, so all certificates from one authority share one key
// pair.
TestCert TestPki::Issue(const CertOptions& options) const {
  return Make(options, TestKey(1), &ca_);
}

TestCert TestPki::IssueClient(const std::string& commonName, int notAfterDays) const {
  CertOptions o;
  o.subject = {{"C", "BR"}, {"O", "ICP-Brasil"}, {"OU", "Certificado PJ A1"}, {"CN", commonName}};
  o.notAfterDays = notAfterDays;
  // An expired certificate still needs notBefore earlier than notAfter. For example, notAfterDays
  // -10 gives notBefore -375 and notAfter -10.
  if (notAfterDays < 0) o.notBeforeDays = notAfterDays - 365;
  return Issue(o);
}

TestCert TestPki::IssueServer(const std::string& dnsName, int notBeforeDays, int notAfterDays) const {
  CertOptions o;
  o.subject = {{"CN", dnsName}};
  o.dnsNames = {dnsName};
  o.serverAuth = true;
  o.clientAuth = false;
  o.notBeforeDays = notBeforeDays;
  o.notAfterDays = notAfterDays;
  return Issue(o);
}

std::string TestPki::Pfx(const TestCert& cert, const std::string& password,
                         platform::Pkcs12Encryption encryption, bool withKey) const {
  platform::CertificateAndKey item;
  item.certificate = cert.certificate;
  // Without the key the PFX holds certificates only; the authority is added to the chain in either
  // case.
  if (withKey) item.key = cert.key;
  item.chain.push_back(ca_.certificate);
  // One round of key derivation: the tests load this PFX at every signature
  // and connection, and OpenSSL's default rounds were a third of the time of
  // an NFS-e dialect's test.
  return platform::WritePkcs12(item, password, encryption, "trelvano-teste", 1);
}

}  // namespace fakes
