#include "central/CentralTls.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "platform/ArquivoSecreto.h"
#include "platform/GravacaoDuravel.h"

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

// ---- The files found at start

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file, bool& present) {
  std::ifstream in(file, std::ios::binary);
  present = static_cast<bool>(in);
  return present ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string();
}

// What to do about a file of the folder that is missing, empty or damaged.
std::string WhatToDo(const fs::path& tlsDir, bool serverFile) {
  const std::string folder = tlsDir.string();
  std::string text = "Restaure a pasta " + folder + " da cópia de segurança (veja \"Cópias de segurança\" no README)";
  if (serverFile)
    return text + "; sem cópia, apague " + (tlsDir / "server.pem").string() + " e " +
           (tlsDir / "server-key.pem").string() +
           " e inicie o servidor de novo: ele faz um certificado novo com a mesma autoridade, em que os programas "
           "continuam confiando.";
  return text + "; sem cópia, apague a pasta " + folder +
         " e inicie o servidor de novo: ele faz uma autoridade nova, e o CA do servidor.ini de cada programa deve "
         "então apontar para o novo " + (tlsDir / "ca.pem").string() + ".";
}

[[noreturn]] void Refuse(const fs::path& tlsDir, const fs::path& file, const std::string& what, bool serverFile) {
  throw std::runtime_error("o arquivo " + file.string() + " " + what + " e o servidor não foi iniciado. " +
                           WhatToDo(tlsDir, serverFile));
}

// The PEM text of a file; empty, with why in `problem`, when it is missing
// or empty.
std::string ReadPem(const fs::path& file, std::string& problem) {
  bool present = false;
  std::string text = ReadAll(file, present);
  if (!present) problem = "não existe";
  else if (text.find_first_not_of(" \t\r\n") == std::string::npos) problem = "está vazio";
  return problem.empty() ? text : std::string();
}

// A certificate or private key read from a PEM file: null, with why in
// `problem`, when the file is missing, empty or holds no such object.
template <typename T>
std::unique_ptr<T, void (*)(T*)> ReadPemObject(const fs::path& file, std::string& problem,
                                               T* (*read)(BIO*, T**, pem_password_cb*, void*), void (*release)(T*),
                                               const char* what) {
  std::unique_ptr<T, void (*)(T*)> object(nullptr, release);
  const std::string text = ReadPem(file, problem);
  if (!problem.empty()) return object;
  std::unique_ptr<BIO, decltype(&BIO_free)> mem(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())), BIO_free);
  if (mem) object.reset(read(mem.get(), nullptr, nullptr, nullptr));
  if (!object) problem = std::string("está danificado (não contém ") + what + ")";
  return object;
}

CertPtr ReadCert(const fs::path& file, std::string& problem) {
  return ReadPemObject(file, problem, PEM_read_bio_X509, X509_free, "um certificado PEM");
}

KeyPtr ReadKey(const fs::path& file, std::string& problem) {
  return ReadPemObject(file, problem, PEM_read_bio_PrivateKey, EVP_PKEY_free, "uma chave privada PEM");
}

// What `read` reads of the file, or the start refused with what to do.
template <typename Ptr>
Ptr LoadOrRefuse(Ptr (*read)(const fs::path&, std::string&), const fs::path& tlsDir, const fs::path& file,
                 bool serverFile) {
  std::string problem;
  Ptr object = read(file, problem);
  if (!object) Refuse(tlsDir, file, problem, serverFile);
  return object;
}

CertPtr NewServerCert(EVP_PKEY* key, X509* ca, EVP_PKEY* caKey) {
  auto server = NewCert(key, "localhost", ca, caKey, 3650, 2);
  AddExt(server.get(), ca, NID_basic_constraints, "critical,CA:FALSE");
  AddExt(server.get(), ca, NID_key_usage, "critical,digitalSignature");
  AddExt(server.get(), ca, NID_ext_key_usage, "serverAuth");
  AddExt(server.get(), ca, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
  Check(X509_sign(server.get(), caKey, EVP_sha256()) > 0, "assinar o certificado do servidor");
  return server;
}

}  // namespace

TlsFiles EnsureServerCertificates(const fs::path& tlsDir) {
  TlsFiles files{tlsDir / "ca.pem", tlsDir / "server.pem", tlsDir / "server-key.pem"};
  const fs::path caKeyFile = tlsDir / "ca-key.pem";
  // Each file is written whole and synced, the keys first and the CA the
  // clients trust last: a start cut anywhere leaves the files of an earlier
  // start, or none of this one under its name but those already complete.
  // A folder without the CA's certificate is new, or one whose first start
  // was cut before it: no client can trust an authority whose certificate
  // was never written, so the four files are made (again). An empty or
  // damaged certificate is another matter: it was written (the writer
  // writes whole files), clients may hold it, and the start refuses below.
  if (!platform::NomeExiste(files.caCert)) {
    const bool again = platform::NomeExiste(caKeyFile) || platform::NomeExiste(files.serverCert) ||
                       platform::NomeExiste(files.serverKey);
    auto caKey = NewTlsKey();
    auto ca = NewCert(caKey.get(), "Trelvano Central CA local", nullptr, nullptr, 3650, 1);
    // Extensions of a CA must be set before signing: re-sign after adding them.
    AddExt(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE");
    AddExt(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    Check(X509_sign(ca.get(), caKey.get(), EVP_sha256()) > 0, "assinar o certificado da CA");
    auto key = NewTlsKey();
    auto server = NewServerCert(key.get(), ca.get(), caKey.get());
    WritePem(caKeyFile, nullptr, caKey.get());
    WritePem(files.serverKey, nullptr, key.get());
    WritePem(files.serverCert, server.get(), nullptr);
    WritePem(files.caCert, ca.get(), nullptr);
    if (again)
      std::cerr << "trelvano-central: a pasta " << tlsDir.string() << " não tinha o certificado da autoridade ("
                << files.caCert.filename().string()
                << "), que um primeiro início interrompido não chegou a gravar: nenhum programa podia confiar "
                   "nessa autoridade, e a autoridade e o certificado do servidor foram feitos de novo. O CA do "
                   "servidor.ini de cada programa aponta para "
                << files.caCert.string() << "." << std::endl;
    return files;
  }
  // Files an earlier start made: each must read as what it is, or the start
  // says which one is not and what to do, instead of serving a TLS that
  // fails every client.
  auto ca = LoadOrRefuse(ReadCert, tlsDir, files.caCert, false);
  if (!platform::NomeExiste(files.serverCert) && !platform::NomeExiste(files.serverKey)) {
    // Removed to be made again, by the same authority.
    auto caKey = LoadOrRefuse(ReadKey, tlsDir, caKeyFile, false);
    if (X509_check_private_key(ca.get(), caKey.get()) != 1)
      Refuse(tlsDir, caKeyFile, "não é a chave da autoridade " + files.caCert.string(), false);
    auto key = NewTlsKey();
    auto server = NewServerCert(key.get(), ca.get(), caKey.get());
    WritePem(files.serverKey, nullptr, key.get());
    WritePem(files.serverCert, server.get(), nullptr);
    return files;
  }
  // The authority's key serves only to make a server certificate again: a
  // start without it serves, and says what it will lack.
  std::string caKeyProblem;
  if (KeyPtr caKey = ReadKey(caKeyFile, caKeyProblem)) {
    if (X509_check_private_key(ca.get(), caKey.get()) != 1)
      Refuse(tlsDir, files.caCert, "não corresponde à chave da autoridade " + caKeyFile.string(), false);
  } else {
    std::cerr << "trelvano-central: aviso: o arquivo " << caKeyFile.string() << " " << caKeyProblem
              << "; sem ele o certificado do servidor não pode ser refeito. Restaure a pasta " << tlsDir.string()
              << " da cópia de segurança." << std::endl;
  }
  auto server = LoadOrRefuse(ReadCert, tlsDir, files.serverCert, true);
  auto key = LoadOrRefuse(ReadKey, tlsDir, files.serverKey, true);
  if (X509_check_private_key(server.get(), key.get()) != 1)
    Refuse(tlsDir, files.serverKey, "não é a chave do certificado " + files.serverCert.string(), true);
  EVP_PKEY* caPublic = X509_get0_pubkey(ca.get());
  if (!caPublic || X509_verify(server.get(), caPublic) != 1)
    Refuse(tlsDir, files.serverCert, "não foi emitido pela autoridade " + files.caCert.string(), true);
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
