#pragma once
// The stand-in's own certificates: a local CA and a server certificate for
// 127.0.0.1 and localhost, made with OpenSSL on first start and checked at
// every start.
#include <filesystem>
#include <string>

namespace central {

struct TlsFiles {
  std::filesystem::path caCert;      // ca.pem: what clients trust
  std::filesystem::path serverCert;  // server.pem
  std::filesystem::path serverKey;   // server-key.pem
};

// Creates the CA and the server certificate in `tlsDir` when the CA's
// certificate (ca.pem, written last) is not there: in a new folder, and in
// one whose first start was cut before it, whose other files are then made
// again (saying so in the log): no client can trust an authority whose
// certificate was never written. Each file is written whole and synced. A
// new server certificate of the same authority is made when only the
// server's two files are missing. Files found are checked: each must read
// as the certificate or key it is, the server's key must be its
// certificate's and the certificate the authority's. Throws
// std::runtime_error naming the file that is missing, empty or damaged and
// saying what to do, or when OpenSSL fails or a file cannot be written.
TlsFiles EnsureServerCertificates(const std::filesystem::path& tlsDir);

// A self-signed certificate with its key packed as PKCS#12 (PFX) under
// `password`; the subject's common name is `commonName`, valid `days` days.
std::string MakeTestPfx(const std::string& commonName, const std::string& password, int days);

}  // namespace central
