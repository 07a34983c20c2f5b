#include "central/CentralTls.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "platform/ArquivoSecreto.h"

namespace central {
namespace {

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using CertPtr = std::unique_ptr<X509, decltype(&X509_free)>;

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("falha do OpenSSL ao ") + what);
}

KeyPtr NewKey() {
  KeyPtr key(EVP_RSA_gen(2048), EVP_PKEY_free);
  Check(key != nullptr, "gerar a chave RSA");
  return key;
}

// The keys of the stand-in's own authority and server are elliptic-curve
// keys (P-256): made in well under a millisecond, where an RSA key of equal
// strength takes a good part of a second, and the stand-in makes two at the
// first start of every data folder.
KeyPtr NewTlsKey() {
  KeyPtr key(EVP_EC_gen("P-256"), EVP_PKEY_free);
  Check(key != nullptr, "gerar a chave EC");
  return key;
}

void AddExt(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  Check(ext != nullptr, "montar uma extensão do certificado");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

CertPtr NewCert(EVP_PKEY* key, const std::string& cn, X509* issuer, EVP_PKEY* issuerKey, int days,
                long serial) {
  CertPtr cert(X509_new(), X509_free);
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 60L * 60 * 24 * days);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "C", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("BR"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("Trelvano"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(cn.c_str()), -1, -1, 0);
  X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : name);
  X509* iss = issuer ? issuer : cert.get();
  AddExt(cert.get(), iss, NID_subject_key_identifier, "hash");
  if (issuer) AddExt(cert.get(), iss, NID_authority_key_identifier, "keyid:always");
  Check(X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()) > 0, "assinar o certificado");
  return cert;
}

// A key file is readable by the stand-in's user alone from its first byte.
void WritePem(const std::filesystem::path& file, X509* cert, EVP_PKEY* key) {
  std::unique_ptr<BIO, decltype(&BIO_free)> mem(BIO_new(BIO_s_mem()), BIO_free);
  Check(mem != nullptr, "gravar um arquivo PEM");
  bool ok = cert ? PEM_write_bio_X509(mem.get(), cert) == 1
                 : PEM_write_bio_PrivateKey(mem.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
  Check(ok, "gravar um arquivo PEM");
  char* data = nullptr;
  const long n = BIO_get_mem_data(mem.get(), &data);
  platform::GravarArquivoInteiro(file, std::string_view(data, static_cast<std::size_t>(n)), key != nullptr);
}

}  // namespace

TlsFiles EnsureServerCertificates(const std::filesystem::path& tlsDir) {
  TlsFiles files{tlsDir / "ca.pem", tlsDir / "server.pem", tlsDir / "server-key.pem"};
  if (std::filesystem::exists(files.caCert) && std::filesystem::exists(files.serverCert) &&
      std::filesystem::exists(files.serverKey))
    return files;
  std::filesystem::create_directories(tlsDir);

  auto caKey = NewTlsKey();
  auto ca = NewCert(caKey.get(), "Trelvano Central CA local", nullptr, nullptr, 3650, 1);
  // Extensions of a CA must be set before signing: re-sign after adding them.
  AddExt(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE");
  AddExt(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
  Check(X509_sign(ca.get(), caKey.get(), EVP_sha256()) > 0, "assinar o certificado da CA");

  auto key = NewTlsKey();
  auto server = NewCert(key.get(), "localhost", ca.get(), caKey.get(), 3650, 2);
  AddExt(server.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE");
  AddExt(server.get(), ca.get(), NID_key_usage, "critical,digitalSignature");
  AddExt(server.get(), ca.get(), NID_ext_key_usage, "serverAuth");
  AddExt(server.get(), ca.get(), NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
  Check(X509_sign(server.get(), caKey.get(), EVP_sha256()) > 0, "assinar o certificado do servidor");

  WritePem(tlsDir / "ca-key.pem", nullptr, caKey.get());
  WritePem(files.serverKey, nullptr, key.get());
  WritePem(files.serverCert, server.get(), nullptr);
  WritePem(files.caCert, ca.get(), nullptr);
  return files;
}

std::string MakeTestPfx(const std::string& commonName, const std::string& password, int days) {
  auto key = NewKey();
  auto cert = NewCert(key.get(), commonName, nullptr, nullptr, days, 0x1234ABCD);
  AddExt(cert.get(), cert.get(), NID_key_usage, "critical,digitalSignature,nonRepudiation,keyEncipherment");
  Check(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "assinar o certificado de teste");
  std::unique_ptr<PKCS12, decltype(&PKCS12_free)> p12(
      PKCS12_create(password.c_str(), commonName.c_str(), key.get(), cert.get(), nullptr, 0, 0, 0, 0, 0),
      PKCS12_free);
  Check(p12 != nullptr, "montar o PFX");
  unsigned char* der = nullptr;
  int len = i2d_PKCS12(p12.get(), &der);
  Check(len > 0, "serializar o PFX");
  std::string out(reinterpret_cast<char*>(der), static_cast<size_t>(len));
  OPENSSL_free(der);
  return out;
}

}  // namespace central
