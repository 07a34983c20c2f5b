// Sending over a real SMTP server on loopback (aiosmtpd), read back with
// Python's own mail parser.
#include "platform/SmtpClient.h"

#include <gtest/gtest.h>

#include "platform/MimeMessage.h"
#include "fakes/TestPki.h"
#include "support/SmtpServer.h"

using namespace platform;
using testsupport::SmtpServer;

namespace {

// Builds settings that reach the given loopback server with its own user, password and CA file, so
// a test changes only the field it is about; the 10 s timeout keeps a stalled handshake from
// hanging the test.
SmtpSettings Configuracao(const SmtpServer& s, SmtpSecurity seg = SmtpSecurity::StartTls) {
  SmtpSettings c;
  c.host = "localhost";
  c.port = s.port();
  c.security = seg;
  c.user = s.usuario();
  c.password = s.senha();
  c.caFile = s.caFile().string();
  c.timeoutMs = 10000;
  return c;
}

// A message with every recipient kind, non-ASCII text in the sender name and subject, and a 6-byte
// attachment holding a NUL and 0xFF, so header encoding and binary-safe transfer are both
// exercised.
MimeMessage Mensagem() {
  MimeMessage m;
  m.fromAddress = "cadastro@trelvano.test";
  m.fromName = "Trelvano - Registro de verificação.";
  m.to = {"maria@cliente.test"};
  m.cc = {"copia@cliente.test"};
  m.bcc = {"oculta@cliente.test"};
  m.subject = "Relatório de ação";
  m.textPlain = "E-mail formatado em html";
  m.html = "<p>Olá, Conceição!</p>";
  m.attachments.push_back({"relatório.pdf", "application/pdf", "Arquivo Anexo: relatório.pdf", std::string("%PDF\0\xff", 6)});
  return m;
}

}  // namespace

TEST(SmtpClient, EnviaPorStartTlsOuTlsDesdeOInicio) {
  // Each mode gets a fresh server, so its Mensagens list holds only this one send.
  for (auto modo : {SmtpServer::Modo::StartTls, SmtpServer::Modo::TlsImplicito}) {
    SmtpServer servidor(modo);
    const MimeMessage m = Mensagem();
    // The envelope recipients include the bcc address while the built message's headers must not,
    // as the checks below show.
    SendSmtp(Configuracao(servidor, modo == SmtpServer::Modo::StartTls ? SmtpSecurity::StartTls
                                                                        : SmtpSecurity::ImplicitTls),
             m.fromAddress, EnvelopeRecipients(m), BuildMimeMessage(m));
    const auto recebidas = servidor.Mensagens();
    ASSERT_EQ(recebidas.size(), 1u);
    const auto& r = recebidas[0];
    EXPECT_TRUE(r["tls"].get<bool>());
    EXPECT_EQ(r["login"], servidor.usuario());
    EXPECT_EQ(r["mail_from"], "cadastro@trelvano.test");
    EXPECT_EQ(r["rcpt_tos"], (nlohmann::json{"maria@cliente.test", "copia@cliente.test", "oculta@cliente.test"}));
    EXPECT_EQ(r["headers"]["subject"], "Relatório de ação");
    EXPECT_EQ(r["headers"]["from"], "Trelvano - Registro de verificação. <cadastro@trelvano.test>");
    EXPECT_EQ(r["headers"]["to"], "maria@cliente.test");
    EXPECT_EQ(r["headers"]["cc"], "copia@cliente.test");
    EXPECT_FALSE(r["headers"].contains("bcc"));
    EXPECT_TRUE(r["headers"].contains("date"));
    EXPECT_TRUE(r["headers"].contains("message-id"));
    const auto& p = r["parts"];
    // The parsed tree, walked in order, is mixed holding alternative (plain then html) and then
    // the attachment, five parts in all.
    ASSERT_EQ(p.size(), 5u);
    EXPECT_EQ(p[0]["type"], "multipart/mixed");
    EXPECT_EQ(p[1]["type"], "multipart/alternative");
    EXPECT_EQ(p[2]["type"], "text/plain");
    EXPECT_EQ(p[2]["text"], "E-mail formatado em html");
    EXPECT_EQ(p[3]["type"], "text/html");
    EXPECT_EQ(p[3]["text"], "<p>Olá, Conceição!</p>");
    EXPECT_EQ(p[4]["type"], "application/pdf");
    EXPECT_EQ(p[4]["filename"], "relatório.pdf");
    EXPECT_EQ(p[4]["description"], "Arquivo Anexo: relatório.pdf");
    EXPECT_EQ(p[4]["size"], 6);
    // The raw text the server kept for the first message must not contain the password.
    EXPECT_EQ(servidor.Bruta(0).find(servidor.senha()), std::string::npos);
  }
}

TEST(SmtpClient, FalhasComMensagensEmPortugues) {
  SmtpServer semTls(SmtpServer::Modo::SemTls);
  SmtpServer comTls;
  const MimeMessage m = Mensagem();
  const std::string texto = BuildMimeMessage(m);
  auto falha = [&](SmtpSettings c) {
    try {
      // Sends to m.to only; the recipients do not matter, since each case fails at connect, TLS or
      // login, before any message data.
      SendSmtp(c, m.fromAddress, m.to, texto);
    } catch (const SmtpError& e) {
      return std::string(e.what());
    }
    return std::string("enviado");
  };

  // A server without STARTTLS never gets the password.
  EXPECT_NE(falha(Configuracao(semTls)).find("não oferece conexão segura (STARTTLS)"), std::string::npos);
  // Nothing was accepted, so the refusal came before the message was sent.
  EXPECT_TRUE(semTls.Mensagens().empty());

  auto senhaErrada = Configuracao(comTls);
  senhaErrada.password = "outra";
  EXPECT_EQ(falha(senhaErrada), "O servidor de e-mail recusou o usuário ou a senha configurados.");

  // A server whose certificate comes from an authority the client does not trust.
  testsupport::TempDir pasta;
  // A second PKI whose CA file replaces the server's, so the client's check of the server
  // certificate chain fails.
  fakes::TestPki outra("OUTRA AC DE TESTE");
  outra.WriteCaFile((pasta.path() / "outra.pem").string());
  auto semConfianca = Configuracao(comTls);
  semConfianca.caFile = (pasta.path() / "outra.pem").string();
  EXPECT_EQ(falha(semConfianca), "O certificado do servidor de e-mail localhost:" + std::to_string(comTls.port()) +
                                     " não é confiável.");

  auto outraPorta = Configuracao(comTls);
  // Nothing is expected to listen on port 1 of loopback, which gives the connect failure text
  // naming host and port.
  outraPorta.port = 1;
  EXPECT_EQ(falha(outraPorta), "Não foi possível conectar ao servidor de e-mail localhost:1.");
  // None of the failing cases against the TLS server delivered a message.
  EXPECT_TRUE(comTls.Mensagens().empty());
}
