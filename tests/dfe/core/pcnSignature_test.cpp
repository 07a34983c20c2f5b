/*
 * Tests for TSignature, which holds the four XML-DSig values (URI, digest, signature value and
 * certificate) and writes them through its own writer, Gerador(), into an enveloped-signature
 * skeleton. GerarXML fills ArquivoFormatoXML and returns false while the writer's alert list is
 * not empty. The tests compare the output with a template and parse it back with libxml2 and
 * TLeitor. They also check the length alert, indentation, and that Assign copies the values but
 * not the writer.
 */
#include "dfe/core/pcnSignature.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <map>
#include <memory>
#include <sstream>

#include "dfe/core/pcnLeitor.h"

using namespace dfe;

namespace {

// Expected output with %URI%, %DV%, %SV% and %X509% placeholders; only these values change between
// tests.
constexpr const char* kEsqueleto =
    "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
    "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
    "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/>"
    "<Reference URI=\"%URI%\"><Transforms>"
    "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
    "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/></Transforms>"
    "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/>"
    "<DigestValue>%DV%</DigestValue></Reference></SignedInfo>"
    "<SignatureValue>%SV%</SignatureValue>"
    "<KeyInfo><X509Data><X509Certificate>%X509%</X509Certificate></X509Data></KeyInfo></Signature>";

std::string Esperado(const std::string& uri, const std::string& dv, const std::string& sv, const std::string& x509) {
  std::string s = kEsqueleto;
  // Each placeholder appears once, so replacing its first occurrence fills it.
  auto trocar = [&](const std::string& de, const std::string& para) { s.replace(s.find(de), de.size(), para); };
  trocar("%URI%", uri);
  trocar("%DV%", dv);
  trocar("%SV%", sv);
  trocar("%X509%", x509);
  return s;
}

TSignature Preenchida() {
  TSignature s;
  s.SetURI("#NFe35240511222333000181550010000001231123456785");
  s.SetDigestValue("q1w2e3r4t5y6u7i8o9p0=");
  s.SetSignatureValue("c2lnbmF0dXJl");
  s.SetX509Certificate("Y2VydGlmaWNhZG8=");
  return s;
}

}  // namespace

TEST(TSignature, ClearedRecordWritesTheSkeleton) {
  TSignature s;
  EXPECT_TRUE(s.GerarXML());
  EXPECT_EQ(s.Gerador().ArquivoFormatoXML, Esperado("", "", "", ""));
  EXPECT_TRUE(s.Gerador().ListaDeAlertas.empty());
}

TEST(TSignature, WritesItsValuesAsWellFormedXmlDsig) {
  TSignature s = Preenchida();
  ASSERT_TRUE(s.GerarXML());
  const std::string& xml = s.Gerador().ArquivoFormatoXML;
  EXPECT_EQ(xml, Esperado(s.URI(), s.DigestValue(), s.SignatureValue(), s.X509Certificate()));

  // libxml2 reads it as a Signature in the XML-DSig namespace.
  std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
      xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, XML_PARSE_NONET), xmlFreeDoc);
  ASSERT_NE(doc, nullptr);
  const xmlNode* raiz = xmlDocGetRootElement(doc.get());
  ASSERT_NE(raiz, nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(raiz->name), "Signature");
  ASSERT_NE(raiz->ns, nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(raiz->ns->href), "http://www.w3.org/2000/09/xmldsig#");

  // And the string reader gets the values back.
  TLeitor l;
  l.Arquivo = xml;
  // rExtrai puts the Signature block into Grupo, so the fields below are read from it. Reference
  // is then extracted so that rAtributo can read its URI.
  ASSERT_FALSE(l.rExtrai(1, "Signature").empty());
  EXPECT_EQ(l.rCampo(TpcnTipoCampo::tcStr, "SignatureValue").AsString(), s.SignatureValue());
  EXPECT_EQ(l.rCampo(TpcnTipoCampo::tcStr, "X509Certificate").AsString(), s.X509Certificate());
  ASSERT_FALSE(l.rExtrai(2, "Reference").empty());
  EXPECT_EQ(l.rAtributo("URI", "Reference"), s.URI());
  EXPECT_EQ(l.rCampo(TpcnTipoCampo::tcStr, "DigestValue").AsString(), s.DigestValue());
}

TEST(TSignature, ValuesAreWrittenWithoutTheTextFilter) {
  TSignature s;
  s.SetDigestValue("a&b");
  EXPECT_TRUE(s.GerarXML());
  // The value is written as given: "a&b" appears unescaped.
  EXPECT_NE(s.Gerador().ArquivoFormatoXML.find("<DigestValue>a&b</DigestValue>"), std::string::npos);
}

TEST(TSignature, ALongCertificateIsWrittenInFullAndReported) {
  TSignature s = Preenchida();
  // At 1500 characters the certificate is over its maximum length. GerarXML still writes the whole
  // value, but returns false and records one alert.
  const std::string certificado(1500, 'A');
  s.SetX509Certificate(certificado);
  EXPECT_FALSE(s.GerarXML());
  EXPECT_NE(s.Gerador().ArquivoFormatoXML.find("<X509Certificate>" + certificado + "</X509Certificate>"),
            std::string::npos);
  ASSERT_EQ(s.Gerador().ListaDeAlertas.size(), 1u);
  EXPECT_NE(s.Gerador().ListaDeAlertas[0].find("ID:XS21/X509Certificate(X509 Certificate) - Tamanho maior que o "
                                               "máximo permitido ["),
            std::string::npos);

  // The alert list is not emptied by a later call.
  s.SetX509Certificate("curto");
  EXPECT_FALSE(s.GerarXML());
  // Only clearing ListaDeAlertas by hand lets GerarXML succeed again.
  s.Gerador().ListaDeAlertas.clear();
  EXPECT_TRUE(s.GerarXML());
}

TEST(TSignature, IndentedOutputKeepsOpeningAndClosingTagsAligned) {
  TSignature s = Preenchida();
  s.Gerador().Opcoes.IdentarXML = true;
  s.GerarXML();
  std::istringstream linhas(s.Gerador().ArquivoFormatoXML);
  std::map<std::string, std::size_t> abertura;
  std::string linha;
  int fechamentos = 0;
  // getline strips the "\n", so a trailing "\r" shows that lines end in CRLF. Each opening tag
  // records its indent, each closing tag must sit at the same indent, and self-closing lines are
  // skipped.
  while (std::getline(linhas, linha)) {
    ASSERT_TRUE(linha.ends_with("\r")) << linha;
    const std::size_t recuo = linha.find('<');
    // The name runs from after '<' to the first space or '>', so a leading '/' marks a closing
    // tag.
    const std::string tag = linha.substr(recuo + 1, linha.find_first_of(" >", recuo) - recuo - 1);
    if (tag[0] == '/') {
      EXPECT_EQ(recuo, abertura[tag.substr(1)]) << tag;
      ++fechamentos;
    } else if (!linha.ends_with("/>\r")) {
      abertura[tag] = recuo;
    }
  }
  // Six containers close on their own line: Signature, SignedInfo, Reference, Transforms, KeyInfo
  // and X509Data. Leaf elements open and close on one line. SignedInfo, one level in, is indented
  // by three spaces.
  EXPECT_EQ(fechamentos, 6);
  EXPECT_EQ(abertura["Signature"], 0u);
  EXPECT_EQ(abertura["SignedInfo"], 3u);
}

TEST(TSignature, AssignAndClear) {
  const TSignature origem = Preenchida();
  TSignature destino;
  destino.Gerador().Prefixo = "ds:";
  // Assign copies the four values only; the destination keeps its own writer settings, such as
  // Prefixo.
  destino.Assign(origem);
  EXPECT_EQ(destino.URI(), origem.URI());
  EXPECT_EQ(destino.DigestValue(), origem.DigestValue());
  EXPECT_EQ(destino.SignatureValue(), origem.SignatureValue());
  EXPECT_EQ(destino.X509Certificate(), origem.X509Certificate());
  EXPECT_EQ(destino.Gerador().Prefixo, "ds:");  // the writer is left alone

  TSignature copia = origem;
  EXPECT_EQ(copia.URI(), origem.URI());

  destino.Clear();
  EXPECT_EQ(destino.URI(), "");
  EXPECT_EQ(destino.DigestValue(), "");
  EXPECT_EQ(destino.SignatureValue(), "");
  EXPECT_EQ(destino.X509Certificate(), "");
}
