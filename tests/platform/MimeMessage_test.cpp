/*
 * Unit tests for the platform MIME helpers: splitting and checking address lists, encoding header
 * text, and assembling a whole message. Each test feeds fixed inputs and checks outputs. The
 * header test decodes every encoded word through DecodeBase64 to prove the round trip. The
 * structure test builds one message, then alters copies of it to check that bad input is refused.
 */
#include "platform/MimeMessage.h"

#include <gtest/gtest.h>

#include "platform/Base64.h"

using namespace platform;

TEST(MimeMessage, ListasDeEnderecos) {
  struct {
    const char* lista;
    std::vector<std::string> esperado;
  } casos[] = {
      {"", {}},
      {"a@x.com", {"a@x.com"}},
      {" a@x.com , b@y.com;c@z.com ;", {"a@x.com", "b@y.com", "c@z.com"}},
      {"Maria <maria@x.com>, \"Silva, João\" <joao@y.com>", {"maria@x.com", "joao@y.com"}},
  };
  // The list is streamed on failure so the failing case is named. Empty input gives an empty
  // vector, and trailing separators add no empty entry.
  for (const auto& c : casos) EXPECT_EQ(ParseAddressList(c.lista), c.esperado) << c.lista;

  for (const char* bom : {"a@x.com", "jose+teste@cliente.test", "A.B@sub.dominio.com.br"})
    EXPECT_TRUE(IsMailAddress(bom)) << bom;
  // Rejected forms include a CR LF that smuggles in a second header, an address still in angle
  // brackets, and a comma in the domain.
  for (const char* ruim : {"", "semarroba", "@x.com", "a@", "a@@x.com", "a b@x.com", "a@x.com\r\nBcc: c@d",
                           "<a@x.com>", "a@x,com"})
    EXPECT_FALSE(IsMailAddress(ruim)) << ruim;
}

TEST(MimeMessage, CabecalhosCodificadosSemQuebraDeLinhaInjetada) {
  EXPECT_EQ(EncodeHeaderText("Trelvano - Brudeck."), "Trelvano - Brudeck.");
  // A line break in a value never starts a header of its own.
  EXPECT_EQ(EncodeHeaderText("Assunto\r\nBcc: x@y.com"), "Assunto  Bcc: x@y.com");

  const std::string acentos = "Trelvano - Registro de verificação. Ação, João, Júlia e Conceição — çãõéíú";
  const std::string codificado = EncodeHeaderText(acentos);
  std::string decodificado;
  size_t pos = 0;
  // The Base64 text of each encoded word sits between the 10-character prefix and "?=". Text
  // outside encoded words is skipped here, so the equality below only holds if all of the input is
  // inside encoded words.
  while ((pos = codificado.find("=?UTF-8?B?", pos)) != std::string::npos) {
    const size_t fim = codificado.find("?=", pos + 10);
    ASSERT_NE(fim, std::string::npos);
    // fim + 2 - pos counts from the prefix's '=' through the closing "?=".
    ASSERT_LE(fim + 2 - pos, 75u);  // an encoded word is at most 75 characters
    decodificado += DecodeBase64(codificado.substr(pos + 10, fim - pos - 10));
    pos = fim + 2;
  }
  EXPECT_EQ(decodificado, acentos);
  // Every output byte must be ASCII.
  for (char c : codificado) EXPECT_LT(static_cast<unsigned char>(c), 128);
}

TEST(MimeMessage, EstruturaERecusas) {
  MimeMessage m;
  m.fromAddress = "cadastro@trelvano.test";
  m.fromName = "Trelvano \"Cadastro\"";
  m.to = {"a@x.com"};
  m.bcc = {"oculto@x.com"};
  m.subject = "Olá";
  m.textPlain = "texto";
  m.html = "<p>olá</p>";
  const std::string texto = BuildMimeMessage(m);
  // Quotes in the display name are backslash-escaped and the whole name is quoted.
  EXPECT_NE(texto.find("From: \"Trelvano \\\"Cadastro\\\"\" <cadastro@trelvano.test>\r\n"), std::string::npos);
  EXPECT_NE(texto.find("To: a@x.com\r\n"), std::string::npos);
  EXPECT_EQ(texto.find("oculto@x.com"), std::string::npos);  // blind copies stay in the envelope
  EXPECT_NE(texto.find("Content-Type: multipart/mixed;"), std::string::npos);
  EXPECT_NE(texto.find("Content-Type: multipart/alternative;"), std::string::npos);
  EXPECT_NE(texto.find("MIME-Version: 1.0\r\n"), std::string::npos);
  // Every line ends with CR LF and none is longer than 998 characters.
  for (size_t i = 0, inicio = 0; i < texto.size(); ++i) {
    if (texto[i] == '\n') {
      ASSERT_GT(i, 0u);
      EXPECT_EQ(texto[i - 1], '\r');
      // i - inicio counts a line's text plus its CR, so 999 allows 998 characters of text.
      EXPECT_LE(i - inicio, 999u);
      inicio = i + 1;
    }
  }
  // Envelope order puts To entries before Bcc entries.
  EXPECT_EQ(EnvelopeRecipients(m), (std::vector<std::string>{"a@x.com", "oculto@x.com"}));

  MimeMessage semDestino = m;
  semDestino.to.clear();
  semDestino.bcc.clear();
  // EMimeError is thrown for a message with no recipient, a To entry carrying an injected header,
  // or a sender with no '@'.
  EXPECT_THROW(BuildMimeMessage(semDestino), EMimeError);
  MimeMessage injetado = m;
  injetado.to = {"a@x.com>\r\nBcc: b@y.com"};
  EXPECT_THROW(BuildMimeMessage(injetado), EMimeError);
  MimeMessage remetente = m;
  remetente.fromAddress = "sem-arroba";
  EXPECT_THROW(BuildMimeMessage(remetente), EMimeError);
}
