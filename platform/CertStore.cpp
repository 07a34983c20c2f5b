/*
 * Keeps certificates as files in folders under the application folder. The constructor scans one
 * folder, loads each file with a certificate extension in sorted path order, and pairs it with
 * NAME.key or, failing that, NAME.p11 of the same stem; files that do not parse are dropped.
 * LoadKey reads the paired file only when called. Add writes the files the constructor reads back,
 * with only the software key written as a secret.
 */
#include "platform/CertStore.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/AppFolder.h"
#include "platform/ArquivoSecreto.h"
#include "platform/Pkcs11.h"
#include "platform/Text.h"

namespace platform {
namespace fs = std::filesystem;
namespace {

bool IsCertificateFile(const fs::path& p) {
  std::string ext = LowerCase(p.extension().string());
  // The extension is compared in lower case, so NAME.CRT counts as well.
  return ext == ".crt" || ext == ".cer" || ext == ".pem" || ext == ".der";
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A key file is readable by its owner alone from its first byte.
void WriteFile(const fs::path& p, const std::string& bytes, bool secret) {
  try {
    GravarArquivoInteiro(p, bytes, secret);
  } catch (const EVORuException&) {
    // Every write failure here reaches the caller as ECryptoError.
    throw ECryptoError("Não foi possível gravar " + p.string());
  }
}

}  // namespace

fs::path CertStore::FolderFor(const std::string& storeName, bool localMachine) {
  return AppFolder() / "Certificados" / (localMachine ? "LocalMachine" : "CurrentUser") /
         (storeName.empty() ? std::string("My") : storeName);
}

CertStore::CertStore(fs::path folder) : folder_(std::move(folder)) {
  std::error_code ec;
  // A folder that is missing, or whose existence cannot be checked, leaves the store empty without
  // an error.
  if (!fs::exists(folder_, ec)) return;
  if (!fs::is_directory(folder_, ec)) throw ECryptoError("O repositório não é uma pasta: " + folder_.string());
  std::vector<fs::path> files;
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file() && IsCertificateFile(it->path())) files.push_back(it->path());
  if (ec) throw ECryptoError("Não foi possível ler a pasta " + folder_.string());
  // Sorting makes the entry order, and so FindBySerial's first match, follow the file paths.
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    CertStoreEntry entry;
    try {
      entry.certificate = X509Certificate::FromDerOrPem(ReadFile(file));
    } catch (const ECryptoError&) {
      continue;
    }
    entry.certificateFile = file;
    fs::path key = file, p11 = file;
    key.replace_extension(".key");
    p11.replace_extension(".p11");
    // A .key beside the certificate wins over a .p11 when both exist.
    if (fs::exists(key, ec)) {
      entry.keyFile = key;
    } else if (fs::exists(p11, ec)) {
      entry.keyFile = p11;
      entry.hardwareKey = true;
    }
    entries_.push_back(std::move(entry));
  }
}

const CertStoreEntry* CertStore::FindBySerial(const std::string& serialHex) const {
  for (const auto& e : entries_)
    if (e.certificate.SerialHex() == serialHex) return &e;
  return nullptr;
}

PrivateKey CertStore::LoadKey(const CertStoreEntry& entry, const std::string& pin) const {
  if (entry.keyFile.empty()) throw ECryptoError("O certificado não tem chave privada");
  std::string text = ReadFile(entry.keyFile);
  if (entry.hardwareKey) return LoadPkcs11Key(text, pin);
  PrivateKey key = PrivateKey::FromPem(text);
  // A software key must match the certificate; a token key is returned without this check.
  if (!key.Matches(entry.certificate))
    throw ECryptoError("A chave privada não corresponde ao certificado");
  return key;
}

fs::path CertStore::Add(const fs::path& folder, const X509Certificate& certificate,
                        const PrivateKey* key, const std::string& tokenReference,
                        const std::string& name) {
  // The folder is made, and synced into its parent, by the first write.
  std::string base = name.empty() ? certificate.SerialHex() : name;
  // An existing NAME.crt is replaced whole; with no name, a second certificate with the same
  // serial in the folder overwrites the first.
  fs::path certFile = folder / (base + ".crt");
  WriteFile(certFile, certificate.Pem(), false);
  // A software key goes to NAME.key with mode 0600; the token reference is written only when no
  // usable software key was given, and a hardware key itself is never written.
  if (key && !key->IsNull() && !key->IsHardware())
    WriteFile(folder / (base + ".key"), key->Pem(), true);
  else if (!tokenReference.empty())
    WriteFile(folder / (base + ".p11"), tokenReference, false);
  return certFile;
}

}  // namespace platform
