/*
 * Composes a MIME e-mail from the fields the setters fill and sends it over SMTP. The constructor
 * copies server, account, sender and site from the installation's settings. If reading them fails,
 * it stores the error text instead of throwing. Mensagem turns the fields into a
 * platform::MimeMessage, taking the body from either the activation page or header, body and
 * footer, and reading each attachment from disk. EnviarEmail checks the stored error and the
 * required values, serializes the message and passes it to SendSmtp. Because server, user and
 * password are read there, setters called after construction override the settings.
 */
#include "admin/SendEmail.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "admin/ConfiguracaoEmail.h"
#include "platform/Errors.h"
#include "platform/Text.h"

namespace admin {
namespace {

// Reads the whole file as raw bytes. A file that cannot be opened yields an empty string.
std::string LeArquivo(const std::filesystem::path& caminho) {
  std::ifstream in(caminho, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A null list gives an empty string; otherwise every line, the last included, ends in CRLF.
std::string Junta(const TStringList* lista) {
  std::string out;
  if (lista)
    for (const auto& l : *lista) out += l + "\r\n";
  return out;
}

}  // namespace

// Works byte by byte, so UTF-8 sequences pass through unchanged. For example, `a<b & "c"` becomes
// `a&lt;b &amp; &quot;c&quot;`.
std::string EscapaHtml(const std::string& texto) {
  std::string out;
  for (char c : texto) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string CodificaUrl(const std::string& valor) { return platform::PercentEncode(valor); }

// The server, account and sender fields are copied apart from FSmtp so the setters can replace
// them. Only std::exception from the settings read is caught; its text makes every later
// EnviarEmail raise.
TSendEmail::TSendEmail() {
  FTextPlain = "E-mail formatado em html";
  FNomeRemetente = "Trelvano - Registro de verificação.";
  FMime = TMime::mmTxt;
  try {
    const TConfiguracaoEmail c = LeConfiguracaoEmail();
    FSmtp = c.Smtp;
    FServidor = c.Smtp.host;
    FSenha = c.Smtp.password;
    FUsuario = c.Smtp.user;
    FEmailRemetente = c.EmailRemetente;
    FEnderecoSite = c.EnderecoSite;
  } catch (const std::exception& e) {
    FErroConfiguracao = e.what();
  }
}

std::string TSendEmail::MimeType(TMime m) {
  switch (m) {
    case TMime::mmTxt: return "text/plain";
    case TMime::mmPdf: return "application/pdf";
    case TMime::mmhtml: return "text/html";
  }
  // Reached only by a value outside the three enumerators.
  return "text/plain";
}

// The link is URL-encoded first and HTML-escaped as a whole afterwards. So the "&" between hash
// and email becomes "&amp;" in the href, which the mail reader turns back into "&". For example,
// the address a+b@x is sent as a%2Bb%40x.
TStringList TSendEmail::CorpoEmailVerificacaoRegistro() const {
  const std::string site = EscapaHtml(FEnderecoSite);
  const std::string nome = EscapaHtml(FNomeDestinatario);
  const std::string link = EscapaHtml(FEnderecoSite + "/inc/verify.php?email=" + CodificaUrl(FEmailDestinatario) +
                                      "&hash=" + CodificaUrl(FHash));
  return {
      "<!DOCTYPE html>",
      "<html lang=\"pt-BR\">",
      "<head>",
      "<meta http-equiv=\"X-UA-Compatible\" content=\"IE=edge\"> ",
      "<meta charset=\"utf-8\" name=\"viewport\" content=\"width=device-width, initial-scale=1\">",
      " <link rel=\"stylesheet\" href=\"" + site + "/bootstrap3/css/bootstrap.min.css\">",
      "<style>",
      "body {color: #959595;} h1 {color: #FFF !important; font-size:45px !important;}",
      "</style>",
      "</head>",
      "<body>",
      "<div class=\"jumbotron\">",
      "<div class=\"container\">",
      "<img src=\"" + site + "/img/trelvano.png\">",
      "</div>",
      "</div>",
      "<div class=\"container\">",
      "<div class=\"row\">",
      "<div class=\"col-lg-12\">",
      "                  <h1><small>" + nome + ", obrigado por se cadastrar!</small></h1> ",
      "                  <p>Sua conta foi criada, Você pode se logar com suas credenciais depois de você ativar sua "
      "conta clicando no link abaixo.</p>",
      "</div>",
      "</div>",
      "<div class=\"row\">",
      "<div class=\"col-lg-12\">",
      "<h3>Dados da sua conta:</a></h3>",
      "                 <p> ------------------------------------<br>",
      "                    Usuário:" + EscapaHtml(FEmailDestinatario) + ".<br>",
      "                    Nome: " + nome + ".<br>",
      "                     ------------------------------------<br>",
      "                  </p>",
      std::string(18, ' ') + "<p> <a href=\"" + link + "\">Ativar minha conta!</a> </p> ",
      "                </div>",
      "              </div>",
      "            </div>",
      "</body>",
      "            </html>",
  };
}

// The recipient strings are parsed into address lists here, so an empty string gives an empty
// list. A single FMime type labels every attachment.
platform::MimeMessage TSendEmail::Mensagem() const {
  platform::MimeMessage m;
  m.fromAddress = FEmailRemetente;
  m.fromName = FNomeRemetente;
  m.to = platform::ParseAddressList(FEmailDestinatario);
  m.cc = platform::ParseAddressList(FEmailCopia);
  m.bcc = platform::ParseAddressList(FEmailCopiaOculta);
  m.subject = FTituloEmail;
  m.textPlain = FTextPlain;
  if (FEmailVerificacao) {
    for (const auto& linha : CorpoEmailVerificacaoRegistro()) m.html += linha + "\r\n";
  } else {
    m.html = Junta(FCabecalho) + FCorpoEmail + Junta(FRodape);
  }
  if (FAnexos) {
    for (const auto& caminho : *FAnexos) {
      std::error_code ec;
      // The error_code overload keeps a missing or unreadable path from throwing; such a path, or
      // one that is not a regular file, is skipped without notice.
      if (!std::filesystem::is_regular_file(caminho, ec)) continue;
      const std::string nome = std::filesystem::path(caminho).filename().string();
      m.attachments.push_back({nome, MimeType(FMime), "Arquivo Anexo: " + nome, LeArquivo(caminho)});
    }
  }
  return m;
}

// The checks run in order: settings error, site missing for an activation mail, then no recipient
// in to, cc or bcc. The message is built only after the first two checks pass.
bool TSendEmail::EnviarEmail() {
  if (!FErroConfiguracao.empty()) throw EVORuException(FErroConfiguracao);
  if (FEmailVerificacao && FEnderecoSite.empty())
    throw EVORuException(std::string("O envio de e-mail não está configurado: informe SITE na seção [ATIVACAO] do "
                                     "arquivo ") +
                         ArquivoConfiguracaoEmail + " da pasta do programa.");
  const platform::MimeMessage m = Mensagem();
  if (m.to.empty() && m.cc.empty() && m.bcc.empty())
    throw EVORuException("Nenhum destinatário informado para o e-mail.");
  const std::string texto = platform::BuildMimeMessage(m);
  // FSmtp keeps the other connection settings from the installation, while host and account come
  // from the fields the setters may have changed.
  platform::SmtpSettings smtp = FSmtp;
  smtp.host = FServidor;
  smtp.user = FUsuario;
  smtp.password = FSenha;
  platform::SendSmtp(smtp, FEmailRemetente, platform::EnvelopeRecipients(m), texto);
  return true;
}

}  // namespace admin
