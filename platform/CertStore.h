#pragma once
// The certificate store: a folder of certificates with their keys, in place
// of the operating system's store. Each certificate is a file NAME.crt (also
// .cer, .pem or .der; PEM or DER); its key, when it has one, sits beside it as
// NAME.key (a PEM private key) or NAME.p11 (a reference to a key on a PKCS#11
// token, see Pkcs11.h). Entries are listed in file-name order.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/RsaSign.h"
#include "platform/X509Certificate.h"

namespace platform {

struct CertStoreEntry {
  std::filesystem::path certificateFile;
  X509Certificate certificate;
  std::filesystem::path keyFile;  // empty without key
  bool hardwareKey = false;       // the key lives on a token
};

class CertStore {
 public:
  // The folder of a named store: the application folder, "Certificados",
  // "LocalMachine" or "CurrentUser", then the store name.
  static std::filesystem::path FolderFor(const std::string& storeName, bool localMachine);

  // Reads the folder; a folder that does not exist is an empty store. Throws
  // ECryptoError when the path exists but is not a readable folder. Files
  // that are not certificates are skipped.
  explicit CertStore(std::filesystem::path folder);

  const std::filesystem::path& Folder() const { return folder_; }
  const std::vector<CertStoreEntry>& Entries() const { return entries_; }
  // The first entry whose serial number (upper-case hex) equals the text.
  const CertStoreEntry* FindBySerial(const std::string& serialHex) const;

  // The entry's private key; `pin` unlocks a token. Throws ECryptoError (or
  // EPkcs11Error for a token) when there is no key or it cannot be read.
  PrivateKey LoadKey(const CertStoreEntry& entry, const std::string& pin = {}) const;

  // Writes a certificate (PEM) and, when given, its software key or token
  // reference into the folder (created when missing) as NAME.crt and
  // NAME.key / NAME.p11; NAME defaults to the serial number.
  static std::filesystem::path Add(const std::filesystem::path& folder,
                                   const X509Certificate& certificate,
                                   const PrivateKey* key = nullptr,
                                   const std::string& tokenReference = {},
                                   const std::string& name = {});

 private:
  std::filesystem::path folder_;
  std::vector<CertStoreEntry> entries_;
};

}  // namespace platform
