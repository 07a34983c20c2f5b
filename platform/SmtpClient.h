#pragma once
// Sending one mail message over SMTP (libcurl). The session is always
// encrypted before the password is sent: STARTTLS on a plain connection
// (usually port 587), refused when the server does not offer it, or TLS
// from the first byte (usually port 465). The server's certificate and
// host name are always verified.
#include <string>
#include <vector>

#include "platform/Errors.h"

namespace platform {

// A failed send; the message is Portuguese and says what went wrong.
class SmtpError : public EVORuException {
 public:
  using EVORuException::EVORuException;
};

enum class SmtpSecurity { StartTls, ImplicitTls };

struct SmtpSettings {
  std::string host;
  int port = 587;
  SmtpSecurity security = SmtpSecurity::StartTls;
  std::string user;
  std::string password;
  // PEM file of trusted authorities; empty: the system's authorities.
  std::string caFile;
  // Milliseconds for the connection and for each reply of the server.
  long timeoutMs = 10000;
};

// Sends `message` (the whole RFC 5322 text with CR LF line ends) from
// `sender` to every address of `recipients`. Throws SmtpError on any
// failure.
void SendSmtp(const SmtpSettings& settings, const std::string& sender, const std::vector<std::string>& recipients,
              const std::string& message);

}  // namespace platform
