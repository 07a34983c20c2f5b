#pragma once
// A small public-key infrastructure made by the tests: a certificate
// authority, server and client certificates (valid, expired, with the
// holder's CNPJ in the common name or in the subject alternative name) and
// PFX files in the modern and the older encryption.
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "platform/Pkcs12.h"

namespace fakes {

struct CertOptions {
  // Relative names in encoded order, e.g. {{"C","BR"},{"O","ICP-Brasil"},{"CN","X:123"}}.
  std::vector<std::pair<std::string, std::string>> subject;
  // ICP-Brasil "other names" of the subject alternative name (stored as
  // OCTET STRING): 2.16.76.1.3.3 (CNPJ) and 2.16.76.1.3.1 (natural person:
  // birth date ddmmyyyy, CPF, ...).
  std::string otherNameCnpj;
  std::string otherNamePessoaFisica;
  std::vector<std::string> dnsNames;
  std::vector<std::string> ipAddresses;
  // Validity relative to now, in days.
  int notBeforeDays = -1;
  int notAfterDays = 365;
  bool serverAuth = false;
  bool clientAuth = true;
  bool isCa = false;
  // Serial number bytes as hex (most significant first); empty: random
  // 16 bytes with the top bit set, so the encoding carries a leading zero.
  std::string serialHex;
};

struct TestCert {
  platform::X509Certificate certificate;
  platform::PrivateKey key;
  // The certificate with its key and the authority as chain.
  platform::CertificateAndKey WithChain() const;
};

class TestPki {
 public:
  // Creates the authority "AC TRELVANO TESTE RFB v5" (or the given CN).
  explicit TestPki(const std::string& caCommonName = "AC TRELVANO TESTE RFB v5");

  const TestCert& Ca() const { return ca_; }
  std::string CaPem() const { return ca_.certificate.Pem(); }
  // Writes the authority's certificate as PEM to `path`.
  void WriteCaFile(const std::string& path) const;

  // A certificate issued by this authority.
  TestCert Issue(const CertOptions& options) const;
  // Server certificate for 127.0.0.1 and localhost.
  const TestCert& Server() const { return server_; }
  // Client certificate of "EMPRESA TESTE LTDA:11222333000181".
  const TestCert& Client() const { return client_; }
  // A client certificate with that common name (and default O, OU, C).
  TestCert IssueClient(const std::string& commonName, int notAfterDays = 365) const;
  // A server certificate for that host name alone (its common name too),
  // valid from and until those days relative to now: a server that presents
  // it for another address is refused.
  TestCert IssueServer(const std::string& dnsName, int notBeforeDays = -1, int notAfterDays = 365) const;

  // PFX bytes of the certificate, with its key unless `withKey` is false,
  // and the authority in the chain.
  std::string Pfx(const TestCert& cert, const std::string& password,
                  platform::Pkcs12Encryption encryption = platform::Pkcs12Encryption::Modern,
                  bool withKey = true) const;

 private:
  TestCert ca_;
  TestCert server_;
  TestCert client_;
};

// One authority shared by every test of the process (its keys and
// certificates are made once).
TestPki& SharedPki();

// An RSA key of 2048 bits. Keys are drawn from a small pool made once and
// kept in a folder shared by the test processes (the tests need many
// certificates, not many keys; see TestPki.cpp).
platform::PrivateKey TestKey(int index = 0);

}  // namespace fakes
