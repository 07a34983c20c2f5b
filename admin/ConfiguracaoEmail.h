#pragma once
// The mail account the program sends from, read from "email.ini" in the
// application folder (a file of the installation, never part of the
// program):
//
//   [SMTP]
//   HOST=smtp.exemplo.com.br       mail server (required)
//   PORTA=587                      587 with STARTTLS (default), 465 with TLS
//   SEGURANCA=STARTTLS             STARTTLS (default) or TLS (encrypted from the start)
//   REMETENTE=cadastro@exemplo.com.br   sender address (required)
//   USUARIO=                       login of the account (default: REMETENTE)
//   SENHA=                         password of the account (required)
//   CA=                            PEM file of trusted authorities (default: the system's)
//   TIMEOUT=10000                  milliseconds for the connection and each reply
//   [ATIVACAO]
//   SITE=https://www.exemplo.com.br     site holding the activation page /inc/verify.php
#include <string>

#include "platform/SmtpClient.h"

namespace admin {

inline constexpr const char* ArquivoConfiguracaoEmail = "email.ini";

struct TConfiguracaoEmail {
  platform::SmtpSettings Smtp;
  std::string EmailRemetente;
  std::string EnderecoSite;  // without trailing "/"; empty when not configured
};

// Reads the file. Throws EVORuException with a Portuguese text that names
// what is missing when the file is absent or a required value is empty or
// invalid.
TConfiguracaoEmail LeConfiguracaoEmail();

}  // namespace admin
