#pragma once
// TSendEmail composes one MIME e-mail and sends it over SMTP with the mail
// account of the installation (see ConfiguracaoEmail.h). The program uses it
// for the account-activation e-mail of a newly registered user: an HTML page
// that greets the user, repeats login and name and links to the activation
// page with the address and the account's activation hash. A general body
// (header, text, footer) and file attachments are offered as well.
//
//   TSendEmail email;
//   email.SetNomeDestinatario("MARIA"); email.SetEmailDestinatario("maria@x.com.br");
//   email.SetTituloEmail("..."); email.SetEmailVerificacao(true);
//   email.SetMime(TMime::mmhtml); email.SetHash(hash);
//   email.EnviarEmail();   // raises EVORuException on any failure
#include <string>
#include <vector>

#include "platform/MimeMessage.h"
#include "platform/SmtpClient.h"

namespace admin {

enum class TMime { mmTxt, mmPdf, mmhtml };

using TStringList = std::vector<std::string>;

class TSendEmail {
 public:
  // Takes server, account and sender from the installation's settings; when
  // they are missing or wrong the failure is kept and raised by EnviarEmail.
  TSendEmail();

  void SetServidor(const std::string& v) { FServidor = v; }
  // The lists are the caller's: they must outlive the sending.
  void SetCabecalho(const TStringList* v) { FCabecalho = v; }
  void SetCorpoEmail(const std::string& v) { FCorpoEmail = v; }
  void SetTextPlain(const std::string& v) { FTextPlain = v; }
  void SetAnexos(const TStringList* v) { FAnexos = v; }
  void SetTituloEmail(const std::string& v) { FTituloEmail = v; }
  void SetEmailDestinatario(const std::string& v) { FEmailDestinatario = v; }
  void SetEmailCopiaOculta(const std::string& v) { FEmailCopiaOculta = v; }
  void SetNomeRemetente(const std::string& v) { FNomeRemetente = v; }
  void SetSenha(const std::string& v) { FSenha = v; }
  void SetEmailCopia(const std::string& v) { FEmailCopia = v; }
  void SetEmailRemetente(const std::string& v) { FEmailRemetente = v; }
  void SetRodape(const TStringList* v) { FRodape = v; }
  void SetUsuario(const std::string& v) { FUsuario = v; }
  void SetMime(TMime v) { FMime = v; }
  void SetNomeDestinatario(const std::string& v) { FNomeDestinatario = v; }
  void SetEmailVerificacao(bool v) { FEmailVerificacao = v; }
  void SetHash(const std::string& v) { FHash = v; }

  const std::string& Servidor() const { return FServidor; }
  const std::string& EmailRemetente() const { return FEmailRemetente; }
  const std::string& Usuario() const { return FUsuario; }
  const std::string& NomeRemetente() const { return FNomeRemetente; }
  const std::string& TextPlain() const { return FTextPlain; }
  TMime Mime() const { return FMime; }

  // Builds the message and hands it to the server; true when the server
  // accepted it. Every failure (settings, addresses, connection,
  // authentication, refusal) is raised as EVORuException with a Portuguese
  // message; it never returns false.
  bool EnviarEmail();

  // The lines of the activation page. The name and the address are written
  // as HTML text, the link's values URL-encoded.
  TStringList CorpoEmailVerificacaoRegistro() const;

  // The message EnviarEmail sends (attachments whose file is missing are
  // left out).
  platform::MimeMessage Mensagem() const;

  static std::string MimeType(TMime m);

 private:
  std::string FServidor;
  const TStringList* FCabecalho = nullptr;
  std::string FCorpoEmail;
  std::string FTextPlain;
  const TStringList* FAnexos = nullptr;
  std::string FTituloEmail;
  std::string FEmailDestinatario;
  std::string FEmailCopiaOculta;
  std::string FNomeRemetente;
  std::string FSenha;
  std::string FEmailCopia;
  std::string FEmailRemetente;
  const TStringList* FRodape = nullptr;
  std::string FUsuario;
  TMime FMime = TMime::mmTxt;
  std::string FNomeDestinatario;
  bool FEmailVerificacao = false;
  std::string FHash;

  // Settings of the installation besides the account.
  platform::SmtpSettings FSmtp;
  std::string FEnderecoSite;
  std::string FErroConfiguracao;  // why the settings could not be read
};

// Text for HTML content and attribute values: & < > " ' escaped.
std::string EscapaHtml(const std::string& texto);
// A value for a URL query: every byte but A-Z a-z 0-9 - . _ ~ as %XX.
std::string CodificaUrl(const std::string& valor);

}  // namespace admin
