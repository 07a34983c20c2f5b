// The activation e-mail through a real SMTP server on loopback (aiosmtpd with
// STARTTLS and AUTH), read back with Python's own mail parser.
#include "admin/SendEmail.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/SmtpServer.h"
#include "support/TempDir.h"

namespace {

using admin::TMime;
using admin::TSendEmail;
using testsupport::SmtpServer;

// Placed verbatim in the activation link, so the tests can search for the exact href.
const char* const kHash = "0123456789ABCDEF0123456789ABCDEF";

// Returns the EVORuException text or "enviado", so the message of each failing configuration can
// be compared as a plain string.
std::string Falha(TSendEmail& email) {
  try {
    email.EnviarEmail();
  } catch (const EVORuException& e) {
    return e.what();
  }
  return "enviado";
}

void Ativacao(TSendEmail& email, const std::string& nome, const std::string& endereco) {
  email.SetNomeDestinatario(nome);
  email.SetEmailDestinatario(endereco);
  email.SetTituloEmail("Trelvano - Brudeck.");
  email.SetEmailVerificacao(true);
  email.SetMime(TMime::mmhtml);
  email.SetHash(kHash);
}

TEST(EmailAtivacao, ChegaAoServidorComCabecalhosLinkCodificadoENomeEscapado) {
  testsupport::ScopedAppHome home;
  SmtpServer servidor;
  // Writes email.ini into the program's home with the account's password and the site whose
  // address prefixes the link, the stylesheet and the logo.
  servidor.EscreveConfiguracao(home.path(), servidor.senha(), "https://www.trelvano.test/");
  TSendEmail email;
  EXPECT_EQ(email.TextPlain(), "E-mail formatado em html");
  EXPECT_EQ(email.NomeRemetente(), "Trelvano - Registro de verificação.");
  EXPECT_EQ(email.Servidor(), "localhost");
  EXPECT_EQ(email.Usuario(), servidor.usuario());  // the sender's account logs in
  // The name carries every HTML-special character to check escaping, and the address carries + and
  // @ to check URL encoding.
  Ativacao(email, "JOSÉ <b>D'ÁVILA</b> & \"FILHOS\"", "jose+teste@cliente.test");
  ASSERT_TRUE(email.EnviarEmail());

  const auto recebidas = servidor.Mensagens();
  ASSERT_EQ(recebidas.size(), 1u);
  const auto& m = recebidas[0];
  // The session was upgraded to TLS before login, and both the login and the envelope sender are
  // the configured account.
  EXPECT_TRUE(m["tls"].get<bool>());
  EXPECT_EQ(m["login"], servidor.usuario());
  EXPECT_EQ(m["mail_from"], servidor.usuario());
  EXPECT_EQ(m["rcpt_tos"], nlohmann::json::array({"jose+teste@cliente.test"}));
  EXPECT_EQ(m["headers"]["from"], "Trelvano - Registro de verificação. <" + servidor.usuario() + ">");
  EXPECT_EQ(m["headers"]["to"], "jose+teste@cliente.test");
  EXPECT_EQ(m["headers"]["subject"], "Trelvano - Brudeck.");
  EXPECT_EQ(m["headers"]["mime-version"], "1.0");

  // Exactly multipart/alternative with text/plain and text/html, no attachment.
  const auto& p = m["parts"];
  // With no attachment set, the outer multipart/mixed still wraps the alternative pair, which
  // gives four parts.
  ASSERT_EQ(p.size(), 4u);
  EXPECT_EQ(p[0]["type"], "multipart/mixed");
  EXPECT_EQ(p[1]["type"], "multipart/alternative");
  EXPECT_EQ(p[2]["type"], "text/plain");
  EXPECT_EQ(p[2]["text"], "E-mail formatado em html");
  EXPECT_EQ(p[3]["type"], "text/html");
  const std::string html = p[3]["text"];

  // The name is HTML text in the greeting and in the account lines, never markup.
  const std::string nomeEscapado = "JOSÉ &lt;b&gt;D&#39;ÁVILA&lt;/b&gt; &amp; &quot;FILHOS&quot;";
  // Escaping maps < to &lt;, ' to &#39;, & to &amp; and " to &quot;.
  EXPECT_NE(html.find("<h1><small>" + nomeEscapado + ", obrigado por se cadastrar!</small></h1>"), std::string::npos);
  EXPECT_NE(html.find("Nome: " + nomeEscapado + ".<br>"), std::string::npos);
  EXPECT_EQ(html.find("<b>"), std::string::npos);
  EXPECT_NE(html.find("Usuário:jose+teste@cliente.test.<br>"), std::string::npos);
  // The link's values are URL-encoded, in the order email, hash.
  EXPECT_NE(html.find("<a href=\"https://www.trelvano.test/inc/verify.php?email=jose%2Bteste%40cliente.test&amp;hash=" +
                      std::string(kHash) + "\">Ativar minha conta!</a>"),
            std::string::npos);
  EXPECT_NE(html.find("<img src=\"https://www.trelvano.test/img/trelvano.png\">"), std::string::npos);
  EXPECT_NE(html.find("<html lang=\"pt-BR\">"), std::string::npos);
  // The account's password travels only inside the TLS session.
  EXPECT_EQ(servidor.Bruta(0).find(servidor.senha()), std::string::npos);
}

TEST(EmailAtivacao, PaginaDeAtivacaoLinhaALinha) {
  testsupport::ScopedAppHome home;
  // A hand-written minimal email.ini is enough here: the body is only built, never sent, so HOST
  // is never contacted.
  std::ofstream(home.path() / "email.ini") << "[SMTP]\nHOST=h\nREMETENTE=r@x.test\nSENHA=s\n[ATIVACAO]\nSITE=https://s.test\n";
  TSendEmail email;
  Ativacao(email, "ANA", "ana@x.test");
  const auto linhas = email.CorpoEmailVerificacaoRegistro();
  ASSERT_EQ(linhas.size(), 37u);
  EXPECT_EQ(linhas[0], "<!DOCTYPE html>");
  EXPECT_EQ(linhas[5], " <link rel=\"stylesheet\" href=\"https://s.test/bootstrap3/css/bootstrap.min.css\">");
  EXPECT_EQ(linhas[19], "                  <h1><small>ANA, obrigado por se cadastrar!</small></h1> ");
  EXPECT_EQ(linhas[27], "                    Usuário:ana@x.test.<br>");
  EXPECT_EQ(linhas[28], "                    Nome: ANA.<br>");
  EXPECT_EQ(linhas[31], std::string(18, ' ') + "<p> <a href=\"https://s.test/inc/verify.php?email=ana%40x.test&amp;hash=" +
                            kHash + "\">Ativar minha conta!</a> </p> ");
  EXPECT_EQ(linhas[36], "            </html>");
  EXPECT_EQ(TSendEmail::MimeType(TMime::mmTxt), "text/plain");
  EXPECT_EQ(TSendEmail::MimeType(TMime::mmPdf), "application/pdf");
  EXPECT_EQ(TSendEmail::MimeType(TMime::mmhtml), "text/html");
}

TEST(EmailAtivacao, SemConfiguracaoOuComServidorRecusandoFalhaComMensagemClara) {
  testsupport::ScopedAppHome home;
  {
    TSendEmail email;
    Ativacao(email, "ANA", "ana@x.test");
    EXPECT_EQ(Falha(email), "O envio de e-mail não está configurado: falta o arquivo email.ini na pasta do programa.");
  }
  // With only HOST present, the message names the missing keys REMETENTE and SENHA.
  std::ofstream(home.path() / "email.ini") << "[SMTP]\nHOST=localhost\n";
  {
    TSendEmail email;
    Ativacao(email, "ANA", "ana@x.test");
    EXPECT_EQ(Falha(email), "O envio de e-mail não está configurado: informe REMETENTE, SENHA na seção [SMTP] no "
                            "arquivo email.ini da pasta do programa.");
  }
  SmtpServer servidor;
  // An empty site leaves SITE blank, so sending fails even though the SMTP section is complete.
  servidor.EscreveConfiguracao(home.path(), servidor.senha(), "");
  {
    TSendEmail email;
    Ativacao(email, "ANA", "ana@x.test");
    EXPECT_EQ(Falha(email), "O envio de e-mail não está configurado: informe SITE na seção [ATIVACAO] do arquivo "
                            "email.ini da pasta do programa.");
  }
  // The two-argument form writes a wrong password, so the server refuses AUTH.
  servidor.EscreveConfiguracao(home.path(), "senha-errada");
  {
    TSendEmail email;
    Ativacao(email, "ANA", "ana@x.test");
    EXPECT_EQ(Falha(email), "O servidor de e-mail recusou o usuário ou a senha configurados.");
  }
  servidor.EscreveConfiguracao(home.path(), servidor.senha());
  {
    TSendEmail email;
    Ativacao(email, "ANA", "");
    EXPECT_EQ(Falha(email), "Nenhum destinatário informado para o e-mail.");
  }
  EXPECT_TRUE(servidor.Mensagens().empty());

  // Against a server that offers no STARTTLS, the send fails instead of going on without
  // encryption.
  SmtpServer semTls(SmtpServer::Modo::SemTls);
  semTls.EscreveConfiguracao(home.path(), semTls.senha());
  TSendEmail email;
  Ativacao(email, "ANA", "ana@x.test");
  EXPECT_NE(Falha(email).find("não oferece conexão segura (STARTTLS)"), std::string::npos);
  EXPECT_TRUE(semTls.Mensagens().empty());
}

// Covers the general mail to an implicit-TLS server: the header lines, body and footer lines make
// the HTML, and of the two attachment paths only the existing one is attached.
TEST(EmailAtivacao, CorpoGeralEAnexosExistentes) {
  testsupport::ScopedAppHome home;
  SmtpServer servidor(SmtpServer::Modo::TlsImplicito);
  servidor.EscreveConfiguracao(home.path(), servidor.senha());
  const auto pdf = home.path() / "nota fiscal.pdf";
  std::ofstream(pdf, std::ios::binary) << "%PDF-1.4 teste";
  const admin::TStringList cabecalho{"<h1>Cabeçalho</h1>"}, rodape{"<p>Rodapé</p>"};
  const admin::TStringList anexos{(home.path() / "nao-existe.pdf").string(), pdf.string()};
  TSendEmail email;
  email.SetEmailDestinatario("a@x.test; b@x.test");
  email.SetEmailCopia("c@x.test");
  email.SetEmailCopiaOculta("d@x.test");
  email.SetTituloEmail("Relatório");
  email.SetCabecalho(&cabecalho);
  email.SetCorpoEmail("<p>Corpo</p>");
  email.SetRodape(&rodape);
  email.SetAnexos(&anexos);
  email.SetMime(TMime::mmPdf);
  ASSERT_TRUE(email.EnviarEmail());
  const auto m = servidor.Mensagens().at(0);
  EXPECT_TRUE(m["tls"].get<bool>());
  EXPECT_EQ(m["rcpt_tos"], nlohmann::json::array({"a@x.test", "b@x.test", "c@x.test", "d@x.test"}));
  EXPECT_FALSE(m["headers"].contains("bcc"));
  const auto& p = m["parts"];
  ASSERT_EQ(p.size(), 5u);  // one attachment: the missing file is skipped
  // The header lines end in CRLF, then the body follows as is, then the footer lines, each ending
  // in CRLF.
  EXPECT_EQ(p[3]["text"], "<h1>Cabeçalho</h1>\r\n<p>Corpo</p><p>Rodapé</p>\r\n");
  EXPECT_EQ(p[4]["type"], "application/pdf");
  EXPECT_EQ(p[4]["params"]["name"], "nota fiscal.pdf");
  EXPECT_EQ(p[4]["filename"], "nota fiscal.pdf");
  EXPECT_EQ(p[4]["description"], "Arquivo Anexo: nota fiscal.pdf");
  // 14 is the byte length of "%PDF-1.4 teste": 8 + 1 + 5.
  EXPECT_EQ(p[4]["size"], 14);
}

}  // namespace
