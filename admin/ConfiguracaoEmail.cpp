/*
 * Builds the SMTP settings and the activation-site address from the ini file in the application
 * folder, stopping with a message that names any missing or invalid keys. Host, sender and
 * password are required. The security mode picks the default port, the account login falls back to
 * the sender, and a non-positive timeout becomes 10000 ms.
 */
#include "admin/ConfiguracaoEmail.h"

#include <filesystem>

#include "platform/AppFolder.h"
#include "platform/IniFile.h"
#include "platform/Text.h"

namespace admin {

TConfiguracaoEmail LeConfiguracaoEmail() {
  const std::filesystem::path arquivo = platform::AppFolder() / ArquivoConfiguracaoEmail;
  const std::string onde = std::string(" no arquivo ") + ArquivoConfiguracaoEmail + " da pasta do programa.";
  if (!std::filesystem::is_regular_file(arquivo))
    throw EVORuException("O envio de e-mail não está configurado: falta o arquivo " +
                         std::string(ArquivoConfiguracaoEmail) + " na pasta do programa.");
  platform::TMemIniFile ini(arquivo);
  auto le = [&](const char* secao, const char* chave) { return platform::Trim(ini.ReadString(secao, chave)); };

  TConfiguracaoEmail c;
  c.Smtp.host = le("SMTP", "HOST");
  c.EmailRemetente = le("SMTP", "REMETENTE");
  // Only the password is left untrimmed, so blanks at its ends count as part of it.
  c.Smtp.password = ini.ReadString("SMTP", "SENHA");
  std::string faltam;
  // Gathers every empty required key into one message, e.g. an empty host and password give "HOST,
  // SENHA".
  for (auto [valor, nome] : {std::pair{&c.Smtp.host, "HOST"}, std::pair{&c.EmailRemetente, "REMETENTE"},
                             std::pair{&c.Smtp.password, "SENHA"}})
    if (valor->empty()) faltam += (faltam.empty() ? "" : ", ") + std::string(nome);
  if (!faltam.empty())
    throw EVORuException("O envio de e-mail não está configurado: informe " + faltam + " na seção [SMTP]" + onde);

  // Case is ignored, and "SSL" is taken as TLS.
  const std::string seguranca = platform::UpperCase(le("SMTP", "SEGURANCA"));
  if (seguranca.empty() || seguranca == "STARTTLS")
    c.Smtp.security = platform::SmtpSecurity::StartTls;
  else if (seguranca == "TLS" || seguranca == "SSL")
    c.Smtp.security = platform::SmtpSecurity::ImplicitTls;
  else
    throw EVORuException("Valor de SEGURANCA inválido (\"" + seguranca + "\"): use STARTTLS ou TLS" + onde);

  const int padrao = c.Smtp.security == platform::SmtpSecurity::StartTls ? 587 : 465;
  c.Smtp.port = ini.ReadInteger("SMTP", "PORTA", padrao);
  if (c.Smtp.port < 1 || c.Smtp.port > 65535)
    throw EVORuException("Valor de PORTA inválido na seção [SMTP]" + onde);
  c.Smtp.user = le("SMTP", "USUARIO");
  if (c.Smtp.user.empty()) c.Smtp.user = c.EmailRemetente;
  c.Smtp.caFile = le("SMTP", "CA");
  const int tempo = ini.ReadInteger("SMTP", "TIMEOUT", 10000);
  c.Smtp.timeoutMs = tempo > 0 ? tempo : 10000;

  c.EnderecoSite = le("ATIVACAO", "SITE");
  while (!c.EnderecoSite.empty() && c.EnderecoSite.back() == '/') c.EnderecoSite.pop_back();
  return c;
}

}  // namespace admin
