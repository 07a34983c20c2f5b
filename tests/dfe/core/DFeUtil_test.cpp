/*
 * Tests the DFeUtil XML helpers by calling each one directly on literal inputs and comparing exact
 * strings. The helpers covered are ObterURI (finds the quoted attribute value that a signature
 * reference points to), XmlEstaAssinado (detects a signature element), ExtrairGrupoXml (cuts out
 * one group and renames and re-namespaces it), CalcularHashCSRT and MontarTemplateAssinatura
 * (builds an empty XML-DSig skeleton). ObterURI failures are caught by a local helper and compared
 * by their message text.
 */
#include "dfe/core/DFeUtil.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <string>

#include "dfe/core/Exceptions.h"

namespace core_DFeUtil_test {

using namespace dfe::util;

namespace {

// An event batch whose default-namespaced evento holds an infEvento with an Id attribute, the
// value ObterURI is expected to return.
const std::string kEvento =
    "<envEvento versao=\"1.00\"><idLote>1</idLote>"
    "<evento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\">"
    "<infEvento Id=\"ID2102103524031122233300018155001000000123112345678801\">"
    "<cOrgao>91</cOrgao></infEvento></evento></envEvento>";

// Returns the exception text, or "sem erro" when nothing is thrown, so quote errors can be
// compared as strings; any other exception type escapes and fails the test.
std::string Mensagem(const std::string& xml, const std::string& doc) {
  try {
    ObterURI(xml, doc);
  } catch (const dfe::EVORuDFeException& e) {
    return e.what();
  }
  return "sem erro";
}

}  // namespace

TEST(DFeUtil, ObterURI) {
  EXPECT_EQ(ObterURI(kEvento, "evento"), "ID2102103524031122233300018155001000000123112345678801");
  // An empty document name still finds the Id.
  EXPECT_EQ(ObterURI(kEvento, ""), "ID2102103524031122233300018155001000000123112345678801");
  // A document name that is absent yields an empty string rather than an exception.
  EXPECT_EQ(ObterURI(kEvento, "NFe"), "");
  // Attribute names are matched case-sensitively, so "ID" does not match Id.
  EXPECT_EQ(ObterURI(kEvento, "evento", "ID"), "");
  // The third argument picks another attribute; b lacks Chave, so the value comes from the later c
  // element.
  EXPECT_EQ(ObterURI("<a><b versao=\"1\"/><c Chave=\"X1\"/></a>", "b", "Chave"), "X1");
  // The value in the quotes that open it, single or double.
  EXPECT_EQ(ObterURI("<evento><infEvento Id='ID1'><x a=\"2\"/></infEvento></evento>", "evento"), "ID1");
  // The closing quote must match the opening one, so a single quote inside double quotes stays
  // part of the value.
  EXPECT_EQ(ObterURI("<evento><infEvento Id=\"ID'1\"/></evento>", "evento"), "ID'1");
  // Only the whole attribute name counts.
  EXPECT_EQ(ObterURI("<evento refId=\"R\"><infEvento Id=\"ID2\"/></evento>", "evento"), "ID2");

  // An unquoted value fails on the opening quote.
  EXPECT_EQ(Mensagem("<evento><infEvento Id=ID1></infEvento></evento>", "evento"),
            "Não encontrei inicio do URI: aspas inicial");
  // A value with no matching closing quote fails on the final quote, for both quote kinds.
  EXPECT_EQ(Mensagem("<evento><infEvento Id=\"ID1></infEvento></evento>", "evento"),
            "Não encontrei inicio do URI: aspas final");
  EXPECT_EQ(Mensagem("<evento><infEvento Id='ID1></infEvento></evento>", "evento"),
            "Não encontrei inicio do URI: aspas final");
}

TEST(DFeUtil, XmlEstaAssinado) {
  // The element name is matched with attributes allowed and, as the next line shows, without
  // regard to case.
  EXPECT_TRUE(XmlEstaAssinado("<a><Signature xmlns=\"x\"/></a>"));
  EXPECT_TRUE(XmlEstaAssinado("<a><SIGNATURE/></a>"));
  // A namespace prefix stops the match.
  EXPECT_FALSE(XmlEstaAssinado("<a><ds:Signature/></a>"));
  EXPECT_FALSE(XmlEstaAssinado("<a/>"));
}

TEST(DFeUtil, ExtrairGrupoXml) {
  const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  // The group sits inside a prefixed SOAP body; the result keeps the leading declaration and the
  // element's own xmlns, ignoring the namespace argument.
  const std::string comNs =
      decl + "<soap:Body><retDistDFeInt xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\">"
             "<cStat>138</cStat></retDistDFeInt></soap:Body>";
  EXPECT_EQ(ExtrairGrupoXml(comNs, "retDistDFeInt", "urn:outro"),
            decl + "<retDistDFeInt xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\">"
                   "<cStat>138</cStat></retDistDFeInt>");

  const std::string comPrefixo = "<a><ns2:ResNFe versao=\"1\"><chNFe>1</chNFe></ns2:ResNFe></a>";
  // Here the prefixed, differently cased ns2:ResNFe is matched and rewritten as resNFe; its versao
  // attribute is dropped and it gets the given namespace.
  EXPECT_EQ(ExtrairGrupoXml(comPrefixo, "resNFe", "urn:x"), "<resNFe xmlns=\"urn:x\"><chNFe>1</chNFe></resNFe>");

  // An absent group gives an empty string, without the declaration.
  EXPECT_EQ(ExtrairGrupoXml(decl + "<a><b/></a>", "c", "urn:x"), "");
}

TEST(DFeUtil, CalcularHashCSRT) {
  // Published example of the responsible technician's hash.
  EXPECT_EQ(CalcularHashCSRT("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO", "41180678393592000146558900000006041028190697"),
            "aWv6LeEM4X6u4+qBI2OYZ8grigw=");
}

TEST(DFeUtil, MontarTemplateAssinatura) {
  // The second argument true emits the X509Data block, and "NFe35" becomes the reference "#NFe35".
  const std::string sha1 = MontarTemplateAssinatura("NFe35", true, "", dfe::TSSLDgst::dgstSHA1, "");
  EXPECT_EQ(sha1,
            "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
            "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\" />"
            "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\" />"
            "<Reference URI=\"#NFe35\"><Transforms>"
            "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\" />"
            "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\" /></Transforms>"
            "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\" /><DigestValue></DigestValue>"
            "</Reference></SignedInfo><SignatureValue></SignatureValue>"
            "<KeyInfo><X509Data><X509Certificate></X509Certificate></X509Data></KeyInfo></Signature>");

  // false leaves KeyInfo empty, an empty URI gives URI="", and the two attribute strings are
  // placed on Signature and SignatureValue as given.
  const std::string sha256 =
      MontarTemplateAssinatura("", false, " Id=\"Sig1\"", dfe::TSSLDgst::dgstSHA256, " Id=\"SigVal1\"");
  EXPECT_NE(sha256.find("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\" Id=\"Sig1\">"), std::string::npos);
  EXPECT_NE(sha256.find("<Reference URI=\"\">"), std::string::npos);
  EXPECT_NE(sha256.find("http://www.w3.org/2001/04/xmldsig-more#rsa-sha256"), std::string::npos);
  EXPECT_NE(sha256.find("http://www.w3.org/2001/04/xmlenc#sha256"), std::string::npos);
  EXPECT_NE(sha256.find("<SignatureValue Id=\"SigVal1\"></SignatureValue><KeyInfo></KeyInfo>"), std::string::npos);

  const std::string sha512 = MontarTemplateAssinatura("a", true, "", dfe::TSSLDgst::dgstSHA512, "");
  EXPECT_NE(sha512.find("xmldsig-more#rsa-sha512"), std::string::npos);
  EXPECT_NE(sha512.find("xmlenc#sha512"), std::string::npos);
  // MD5 falls back to the rsa-sha1 signature method.
  EXPECT_NE(MontarTemplateAssinatura("a", true, "", dfe::TSSLDgst::dgstMD5, "").find("xmldsig#rsa-sha1"),
            std::string::npos);

  // Every variant is well-formed XML.
  for (const std::string& t : {sha1, sha256, sha512}) {
    // XML_PARSE_NONET keeps the parser off the network; a null result means the template is not
    // well-formed, and libxml2's xmlFreeDoc accepts null.
    xmlDocPtr doc = xmlReadMemory(t.data(), static_cast<int>(t.size()), "t.xml", nullptr, XML_PARSE_NONET);
    EXPECT_NE(doc, nullptr) << t;
    xmlFreeDoc(doc);
  }
}

}  // namespace core_DFeUtil_test
