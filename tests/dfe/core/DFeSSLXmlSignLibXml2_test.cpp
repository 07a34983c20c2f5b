#include "dfe/core/DFeSSLXmlSignLibXml2.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>

#include "dfe/core/DFeSSL.h"
#include "fakes/DFeSSLFacade.h"
#include "fakes/TestPki.h"
#include "platform/Base64.h"
#include "platform/Text.h"
#include "support/Files.h"
#include "support/TempDir.h"
#include "support/Messages.h"

namespace {

using namespace dfe;
namespace fs = std::filesystem;

// An NF-e manifest event ("Ciência da Operação") as the public layout
// defines it, on one line.
const std::string kChave = "35261211222333000181550010000012341000012345";
const std::string kId = "ID210210" + kChave + "01";
const std::string kEvento =
    "<evento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><infEvento Id=\"" + kId +
    "\"><cOrgao>91</cOrgao><tpAmb>2</tpAmb><CNPJ>11222333000181</CNPJ><chNFe>" + kChave +
    "</chNFe><dhEvento>2026-12-12T10:00:00-03:00</dhEvento><tpEvento>210210</tpEvento>"
    "<nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\">"
    "<descEvento>Ciencia da Operacao</descEvento></detEvento></infEvento></evento>";

class XmlSign : public ::testing::Test {
 protected:
  std::string AssinarEvento(const std::string& xml = kEvento) { return ssl.Assinar(xml, "evento", "infEvento"); }

  bool Verificar(const std::string& xml, std::string& msg, const std::string& inf = "infEvento") {
    return ssl.VerificarAssinatura(xml, msg, inf);
  }

  // Runs xmlsec1 on the document with the test authority as trusted
  // certificate; its exit code (0: signature valid).
  int Xmlsec1(const std::string& xml) {
    const fs::path doc = dir.path() / "assinado.xml";
    const fs::path ca = dir.path() / "ca.pem";
    testsupport::WriteFileBytes(doc, xml);
    fakes::SharedPki().WriteCaFile(ca.string());
    const std::string cmd = "xmlsec1 --verify --trusted-pem '" + ca.string() +
                            "' --id-attr:Id infEvento '" + doc.string() + "' >/dev/null 2>&1";
    const int r = std::system(cmd.c_str());
    return WIFEXITED(r) ? WEXITSTATUS(r) : -1;
  }

  static bool TemXmlsec1() { return std::system("xmlsec1 --version >/dev/null 2>&1") == 0; }

  testsupport::TempDir dir;
  std::unique_ptr<TDFeSSL> facade = fakes::FacadeWithPfx(fakes::SharedPki().Client());
  TDFeSSL& ssl = *facade;
};

int Ocorrencias(const std::string& s, const std::string& parte) {
  int n = 0;
  for (auto p = s.find(parte); p != std::string::npos; p = s.find(parte, p + 1)) ++n;
  return n;
}

TEST_F(XmlSign, SignsAnEventAndOurCheckerAndXmlsec1AcceptIt) {
  const std::string assinado = AssinarEvento();

  EXPECT_EQ(assinado.find('\n'), std::string::npos);
  EXPECT_EQ(assinado.rfind("<evento", 0), 0u) << "no declaration when the input had none";
  EXPECT_NE(assinado.find("<Reference URI=\"#" + kId + "\">"), std::string::npos);
  // The signature is the last child of evento.
  EXPECT_NE(assinado.find("</infEvento><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">"),
            std::string::npos);
  EXPECT_NE(assinado.find("</Signature></evento>"), std::string::npos);
  EXPECT_NE(assinado.find("<X509Certificate>" + ssl.DadosCertificado().DERBase64 + "</X509Certificate>"),
            std::string::npos);
  EXPECT_NE(assinado.find("http://www.w3.org/2000/09/xmldsig#rsa-sha1"), std::string::npos);

  std::string msg;
  EXPECT_TRUE(Verificar(assinado, msg)) << msg;
  EXPECT_EQ(msg, "");

  if (!TemXmlsec1()) GTEST_SKIP() << "xmlsec1 não instalado";
  EXPECT_EQ(Xmlsec1(assinado), 0);
}

TEST_F(XmlSign, TamperedCopiesFailOurCheckerAndXmlsec1) {
  const std::string assinado = AssinarEvento();
  struct Caso {
    const char* nome;
    std::string de, para;
    bool digest;  // the digest no longer matches
  };
  const Caso casos[] = {
      {"conteúdo assinado", "<tpAmb>2</tpAmb>", "<tpAmb>1</tpAmb>", true},
      {"certificado de outra chave", "<X509Certificate>" + ssl.DadosCertificado().DERBase64,
       "<X509Certificate>" + platform::EncodeBase64(fakes::SharedPki().Ca().certificate.Der()),
       false},
      {"valor da assinatura", "<SignatureValue>", "<SignatureValue>AAAA", false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    ASSERT_NE(assinado.find(c.de), std::string::npos);
    std::string alterado = assinado;
    alterado.replace(alterado.find(c.de), c.de.size(), c.para);
    std::string msg;
    EXPECT_FALSE(Verificar(alterado, msg));
    if (c.digest) {
      EXPECT_EQ(msg, "DigestValue não confere. Conteúdo de \"infEvento\" foi alterado");
    }
    if (TemXmlsec1()) {
      EXPECT_NE(Xmlsec1(alterado), 0);
    }
  }
}

TEST_F(XmlSign, SigningTwiceKeepsOneSignatureAndSha256UsesItsIdentifiers) {
  std::string assinado = AssinarEvento(AssinarEvento());
  EXPECT_EQ(Ocorrencias(assinado, "<Signature "), 1);
  std::string msg;
  EXPECT_TRUE(Verificar(assinado, msg)) << msg;

  ssl.SSLDgst = TSSLDgst::dgstSHA256;
  assinado = AssinarEvento();
  EXPECT_NE(assinado.find("http://www.w3.org/2001/04/xmldsig-more#rsa-sha256"), std::string::npos);
  EXPECT_NE(assinado.find("http://www.w3.org/2001/04/xmlenc#sha256"), std::string::npos);
  const auto ini = assinado.find("<DigestValue>") + 13;
  EXPECT_EQ(assinado.find("</DigestValue>") - ini, 44u) << "Base64 of 32 bytes";
  EXPECT_TRUE(Verificar(assinado, msg)) << msg;
  if (TemXmlsec1()) {
    EXPECT_EQ(Xmlsec1(assinado), 0);
  }
}

TEST_F(XmlSign, DeclarationsAndLineBreaks) {
  // A UTF-8 declaration stays in front; line breaks of the input are gone
  // and the signature still holds.
  const std::string comDeclaracao = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" +
                                    platform::ReplaceAll(kEvento, "<tpAmb>", "\n  <tpAmb>");
  const std::string assinado = AssinarEvento(comDeclaracao);
  EXPECT_EQ(assinado.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?><evento", 0), 0u);
  EXPECT_EQ(assinado.find_first_of("\r\n"), std::string::npos);
  std::string msg;
  EXPECT_TRUE(Verificar(assinado, msg)) << msg;

  // Another declaration is dropped.
  const std::string latin = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + kEvento;
  EXPECT_EQ(AssinarEvento(latin).rfind("<evento", 0), 0u);
}

TEST_F(XmlSign, WholeDocumentWhenDocElementHasNoId) {
  const std::string xml = "<consulta xmlns=\"urn:teste\"><dado>1</dado></consulta>";
  const std::string assinado = ssl.Assinar(xml, "consulta", "");
  EXPECT_NE(assinado.find("<Reference URI=\"\">"), std::string::npos);
  std::string msg;
  EXPECT_TRUE(ssl.VerificarAssinatura(assinado, msg, "")) << msg;
  std::string alterado = platform::ReplaceAll(assinado, "<dado>1</dado>", "<dado>2</dado>");
  EXPECT_FALSE(ssl.VerificarAssinatura(alterado, msg, ""));
}

TEST_F(XmlSign, Failures) {
  EXPECT_EQ(testsupport::MessageOf([&] { ssl.Assinar(kEvento, "naoExiste", "infEvento"); }), "Nenhum elemento encontrado");
  EXPECT_EQ(testsupport::MessageOf([&] { ssl.Assinar(kEvento, "evento", "infOutro"); }),
            "Erro: Falha ao localizar o nó de Assinatura");
  EXPECT_EQ(testsupport::MessageOf([&] { ssl.Assinar("<evento><infEvento Id=\"1\">", "evento", "infEvento"); })
                .rfind("Erro: Falha ao interpretar o XML \"xmlParseDoc\" --> ", 0),
            0u);

  std::string msg;
  EXPECT_FALSE(Verificar("<evento>", msg));
  EXPECT_EQ(msg.rfind("Erro: Falha ao interpretar o XML \"xmlParseDoc\"", 0), 0u);
  EXPECT_FALSE(Verificar(kEvento, msg));
  EXPECT_EQ(msg, "Erro: Falha ao localizar o nó de Assinatura");
  // An element named Signature outside the XML-DSig namespace is no signature.
  const std::string falsa = platform::ReplaceAll(kEvento, "</evento>", "<Signature/></evento>");
  EXPECT_FALSE(Verificar(falsa, msg));
  EXPECT_EQ(msg, "Erro: Falha ao localizar o nó de Assinatura");
}

TEST_F(XmlSign, ExternalEntitiesOfADocumentAreNeverLoaded) {
  const fs::path segredo = dir.path() / "segredo.txt";
  testsupport::WriteFileBytes(segredo, "CONTEUDO-SECRETO");
  const std::string xml = "<!DOCTYPE evento [<!ENTITY x SYSTEM \"file://" + segredo.string() + "\">]>" +
                          platform::ReplaceAll(kEvento, "Ciencia da Operacao", "&x;");
  std::string assinado;
  const std::string erro = testsupport::MessageOf([&] { assinado = AssinarEvento(xml); });
  EXPECT_EQ(assinado.find("CONTEUDO-SECRETO"), std::string::npos);
  EXPECT_EQ(erro.find("CONTEUDO-SECRETO"), std::string::npos);
}

// --- Schema validation ------------------------------------------------------

const char* kSchemaEvento = R"(<?xml version="1.0" encoding="UTF-8"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns="http://www.portalfiscal.inf.br/nfe"
  targetNamespace="http://www.portalfiscal.inf.br/nfe" elementFormDefault="qualified">
  <xs:include schemaLocation="tiposEvento_v1.00.xsd"/>
  <xs:element name="evento">
    <xs:complexType>
      <xs:sequence>
        <xs:element name="infEvento">
          <xs:complexType>
            <xs:sequence>
              <xs:element name="cOrgao" type="TCodUf"/>
              <xs:any processContents="skip" minOccurs="0" maxOccurs="unbounded"/>
            </xs:sequence>
            <xs:attribute name="Id" type="xs:ID" use="required"/>
          </xs:complexType>
        </xs:element>
        <xs:any namespace="http://www.w3.org/2000/09/xmldsig#" processContents="skip" minOccurs="0"/>
      </xs:sequence>
      <xs:attribute name="versao" type="xs:string" use="required"/>
    </xs:complexType>
  </xs:element>
</xs:schema>)";

const char* kTiposEvento = R"(<?xml version="1.0" encoding="UTF-8"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns="http://www.portalfiscal.inf.br/nfe"
  targetNamespace="http://www.portalfiscal.inf.br/nfe" elementFormDefault="qualified">
  <xs:simpleType name="TCodUf"><xs:restriction base="xs:string"><xs:pattern value="[0-9]{2}"/></xs:restriction></xs:simpleType>
</xs:schema>)";

class XmlSchema : public XmlSign {
 protected:
  void SetUp() override {
    XmlSign::SetUp();
    testsupport::WriteFileBytes(dir.path() / "e210210_v1.00.xsd", kSchemaEvento);
    testsupport::WriteFileBytes(dir.path() / "tiposEvento_v1.00.xsd", kTiposEvento);
    schema = (dir.path() / "e210210_v1.00.xsd").string();
  }
  std::string schema;
};

TEST_F(XmlSchema, ValidatesSignedAndPlainDocuments) {
  std::string msg = "x";
  EXPECT_TRUE(ssl.Validar(kEvento, schema, msg)) << msg;
  EXPECT_EQ(msg, "");
  EXPECT_TRUE(ssl.Validar(AssinarEvento(), schema, msg)) << msg;

  const std::string ruim = platform::ReplaceAll(kEvento, "<cOrgao>91</cOrgao>", "<cOrgao>9X</cOrgao>");
  EXPECT_FALSE(ssl.Validar(ruim, schema, msg));
  EXPECT_EQ(msg.rfind(" --> ", 0), 0u) << msg;
  EXPECT_NE(msg.find("cOrgao"), std::string::npos) << msg;
}

TEST_F(XmlSchema, Failures) {
  std::string msg;
  EXPECT_FALSE(ssl.Validar("<evento", schema, msg));
  EXPECT_EQ(msg.rfind("Erro: Falha ao interpretar o XML \"xmlParseDoc\" --> ", 0), 0u) << msg;

  testsupport::WriteFileBytes(dir.path() / "quebrado_v1.00.xsd", "<xs:schema xmlns:xs=\"nada\"/>");
  EXPECT_FALSE(ssl.Validar(kEvento, (dir.path() / "quebrado_v1.00.xsd").string(), msg));
  EXPECT_EQ(msg.rfind("Erro: Schema inválido --> ", 0), 0u) << msg;

  // The strategy itself, given a path that names no file.
  TDFeSSLXmlSignLibXml2 signer(ssl);
  EXPECT_FALSE(signer.Validar(kEvento, (dir.path() / "nenhum.xsd").string(), msg));
  EXPECT_EQ(msg.rfind("Erro: Schema inválido --> ", 0), 0u) << msg;

  // The facade checks the file first.
  EXPECT_EQ(testsupport::MessageOf([&] { ssl.Validar(kEvento, "", msg); }), "Arquivo de Schema não especificado");
}

TEST_F(XmlSchema, AnExternalEntityCannotMakeADocumentValid) {
  const fs::path codigo = dir.path() / "codigo.txt";
  testsupport::WriteFileBytes(codigo, "91");
  const std::string xml = "<!DOCTYPE evento [<!ENTITY c SYSTEM \"file://" + codigo.string() + "\">]>" +
                          platform::ReplaceAll(kEvento, "<cOrgao>91</cOrgao>", "<cOrgao>&c;</cOrgao>");
  std::string msg;
  EXPECT_FALSE(ssl.Validar(xml, schema, msg));
}

}  // namespace
