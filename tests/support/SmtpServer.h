#pragma once
// A real SMTP server on loopback for the tests: aiosmtpd (Debian package
// python3-aiosmtpd) run by tests/support/servidor_smtp.py, with a server
// certificate of the test PKI for 127.0.0.1 and localhost, STARTTLS (or TLS
// from the start, or no TLS at all) and AUTH with one user and password.
// Each message received is kept with its envelope and its parts as
// Python's own mail parser reads them. The constructor throws (so the test
// fails) when python3 or aiosmtpd is missing.
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/TempDir.h"

namespace testsupport {

class SmtpServer {
 public:
  enum class Modo { StartTls, TlsImplicito, SemTls };

  explicit SmtpServer(Modo modo = Modo::StartTls, std::string usuario = "cadastro@trelvano.test",
                      std::string senha = "s3nha-smtp");
  ~SmtpServer();
  SmtpServer(const SmtpServer&) = delete;
  SmtpServer& operator=(const SmtpServer&) = delete;

  int port() const { return port_; }
  // PEM file of the authority that issued the server's certificate.
  std::filesystem::path caFile() const { return dir_.path() / "ca.pem"; }
  const std::string& usuario() const { return usuario_; }
  const std::string& senha() const { return senha_; }

  // Writes "email.ini" in `appFolder` pointing at this server (host
  // "localhost"), with the sender, the password and the activation site.
  void EscreveConfiguracao(const std::filesystem::path& appFolder, const std::string& senha,
                           const std::string& site = "https://www.trelvano.test") const;

  // The messages received so far, in order: envelope ("mail_from",
  // "rcpt_tos"), "tls", "login", "headers" (decoded, lower-case names) and
  // "parts" ("type", "params", "text" of text parts, "filename" ...).
  std::vector<nlohmann::json> Mensagens() const;
  // The raw text of message `i` (0-based) as received.
  std::string Bruta(std::size_t i) const;

 private:
  TempDir dir_;
  std::filesystem::path saida_;
  Modo modo_;
  std::string usuario_;
  std::string senha_;
  int pid_ = -1;
  int port_ = 0;
};

}  // namespace testsupport
