// The fiscal documents of the demo data: each stored NF-e and CT-e is valid
// against the official layout, carries an XML signature that verifies, and
// agrees with the row that stores it (key, number, issuer, value, items).
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "SeededCentralDatabase.h"
#include "central/DemoSeedDocuments.h"
#include "platform/Base64.h"
#include "server/CNUtils.h"
#include "support/SchemaOficial.h"
#include "support/TempDir.h"
#include "support/Caminhos.h"

namespace {

using nlohmann::json;
namespace ids = central::demo_ids;

std::string Xsd(const char* pasta, const char* arquivo) { return testsupport::SchemaOficial(pasta, arquivo); }
using testsupport::ErrosDeSchema;

// Runs xmlsec1 on the document; its exit code (0: the signature verifies
// with the certificate it carries).
int VerificaAssinatura(const std::string& xml, const char* elemento, std::string& saida) {
  // The document goes to a file because xmlsec1 reads its input from a path; binary mode keeps the
  // signed bytes exactly as stored.
  testsupport::TempDir dir;
  const auto arquivo = dir.path() / "doc.xml";
  std::ofstream(arquivo, std::ios::binary) << xml;
  // --id-attr:Id makes xmlsec1 resolve the signature's reference to the element's Id attribute,
  // and --insecure skips certificate chain checks, so only the signature against its embedded
  // certificate is tested; 2>&1 puts xmlsec1's messages into saida for the failure report.
  const std::string cmd =
      "xmlsec1 --verify --insecure --id-attr:Id " + std::string(elemento) + " '" + arquivo.string() + "' 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  // -1 when the command cannot be started, kept apart from any exit code.
  if (!p) return -1;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) saida += buf;
  const int r = pclose(p);
  // pclose gives a wait status, not an exit code; a process ended by a signal also yields -1.
  return WIFEXITED(r) ? WEXITSTATUS(r) : -1;
}

// Returns the text between the first <tag> at or after de and the next </tag>, or an empty string
// when the opening tag is absent; tags with attributes never match. Example: in
// "<a><nNF>12</nNF>", a is 3 and b is 10, giving substr(8, 2), which is "12". An offset of npos
// from a failed find also yields an empty string.
std::string Entre(const std::string& xml, const std::string& tag, size_t de = 0) {
  const auto a = xml.find("<" + tag + ">", de);
  if (a == std::string::npos) return {};
  const auto b = xml.find("</" + tag + ">", a);
  return xml.substr(a + tag.size() + 2, b - a - tag.size() - 2);
}

size_t Conta(const std::string& texto, const std::string& parte) {
  size_t n = 0;
  // The search resumes one character after each hit, so overlapping matches each count.
  for (size_t p = texto.find(parte); p != std::string::npos; p = texto.find(parte, p + 1)) ++n;
  return n;
}

// Drops '.', '/' and '-' so a stored CNPJ can be compared with the digits inside the key and the
// XML.
std::string Digitos(const std::string& s) { return TCNUtils::RemoveCaracter(s, "./-"); }

// Values in the XML carry exactly two decimals, so 1234.5 becomes "1234.50" before comparison.
std::string Dinheiro(const json& v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v.get<double>());
  return buf;
}

class DemoDocuments : public ::testing::Test {
 protected:
  // One seeded database serves every test of the suite; the tests only read it.
  static void SetUpTestSuite() { db_ = std::make_unique<testcentral::SeededCentralDatabase>(""); }
  static void TearDownTestSuite() { db_.reset(); }
  static json Rows(const std::string& sql) { return db_->Rows(sql); }
  // Blob columns arrive in the JSON rows as base64 text and are decoded back to the XML.
  static std::string Xml(const json& blob) { return platform::DecodeBase64(blob.get<std::string>()); }

  static std::unique_ptr<testcentral::SeededCentralDatabase> db_;
};
std::unique_ptr<testcentral::SeededCentralDatabase> DemoDocuments::db_;

TEST_F(DemoDocuments, ReceivedDocumentsFollowTheLayoutAreSignedAndMatchTheirRows) {
  // Fails at once when xmlsec1 is not on the path, instead of failing every signature check.
  ASSERT_EQ(std::system("xmlsec1 --version >/dev/null 2>&1"), 0) << "xmlsec1 is needed (scripts/install-deps)";
  const auto notas = Rows(
      "SELECT N.NFE_ID, N.NFE_TIPO, N.NFE_NUMERO, N.NFE_CHAVE, N.NFE_VALOR, N.NFE_CNPJ_EMIT, N.NFE_RAZAO_EMIT, "
      "X.NFEXML_ARQUIVO, (SELECT COUNT(*) FROM NFE_PROD P WHERE P.NFPROD_FK_NFE = N.NFE_ID) AS ITENS "
      "FROM NFE N INNER JOIN NFE_XML X ON(X.NFEXML_FK_NFE = N.NFE_ID AND X.NFEXML_TP_ARQUIVO = '1') "
      "WHERE N.NFE_FK_EMPRESA = 2 ORDER BY N.NFE_ID");
  ASSERT_EQ(notas.size(), 10u);  // seven NF-e and three CT-e
  for (const auto& n : notas) {
    const std::string xml = Xml(n["NFEXML_ARQUIVO"]);
    const bool nfe = n["NFE_TIPO"] == "N";
    SCOPED_TRACE("NFE_ID " + n["NFE_ID"].dump());
    const std::string chave = n["NFE_CHAVE"];
    ASSERT_EQ(chave.size(), 44u);
    // The 44th digit is the check digit computed over the first 43.
    EXPECT_EQ(TCNUtils::Modulo11(chave.substr(0, 43)), chave.substr(43));
    // In the access key, positions 6 to 19 hold the issuer's CNPJ and positions 20 and 21 the
    // model, 55 for NF-e and 57 for CT-e.
    EXPECT_EQ(chave.substr(6, 14), Digitos(n["NFE_CNPJ_EMIT"]));
    EXPECT_EQ(chave.substr(20, 2), nfe ? "55" : "57");
    EXPECT_EQ(ErrosDeSchema(xml, nfe ? Xsd("NFe", "procNFe_v4.00.xsd") : Xsd("CTe", "procCTe_v4.00.xsd")), "");
    std::string saida;
    EXPECT_EQ(VerificaAssinatura(xml, nfe ? "infNFe" : "infCte", saida), 0) << saida;
    EXPECT_EQ(Entre(xml, nfe ? "chNFe" : "chCTe"), chave);
    EXPECT_EQ(Entre(xml, nfe ? "nNF" : "nCT"), n["NFE_NUMERO"].get<std::string>());
    EXPECT_EQ(Entre(xml, "CNPJ"), Digitos(n["NFE_CNPJ_EMIT"]));  // the issuer comes first
    EXPECT_EQ(Entre(xml, "xNome"), n["NFE_RAZAO_EMIT"].get<std::string>());
    EXPECT_EQ(Entre(xml, nfe ? "vNF" : "vTPrest"), Dinheiro(n["NFE_VALOR"]));
    // The search starts at the protocol element, so cStat 100 means the authorization protocol and
    // not another status; a missing protocol gives npos and an empty result.
    EXPECT_EQ(Entre(xml, "cStat", xml.find(nfe ? "<protNFe" : "<protCTe")), "100");
    if (nfe) {
      // The company is the recipient, with every item of the note stored.
      EXPECT_EQ(Entre(xml, "CNPJ", xml.find("<dest>")), "11444777000161");
      EXPECT_EQ(Conta(xml, "<det nItem="), n["ITENS"].get<size_t>());
      for (const char* grupo : {"<transp>", "<cobr>", "<pag>", "<ICMSTot>", "<infAdic>", "<Signature"})
        if (n["NFE_ID"] != ids::kNFeRetorno || std::string(grupo) != "<cobr>") {
          EXPECT_NE(xml.find(grupo), std::string::npos) << grupo;
        }
    } else {
      EXPECT_EQ(Entre(xml, "CNPJ", xml.find("<dest>")), "11444777000161");
      // The CT-e must reference exactly one transported NF-e key.
      EXPECT_EQ(Conta(xml, "<infNFe><chave>"), 1u);
    }
  }
  // The return of industrial processing references the issued shipment.
  const auto ref = Rows(
      "SELECT R.NREF_CHAVE_NFE_REF, S.NFSAIDA_ID FROM NFE_REF R INNER JOIN NF_SAIDA S "
      "ON(S.NFSAIDA_CHAVE = R.NREF_CHAVE_NFE_REF) WHERE R.NREF_FK_NFE = " +
      std::to_string(ids::kNFeRetorno));
  ASSERT_EQ(ref.size(), 1u);
  const auto retorno =
      Rows("SELECT NFEXML_ARQUIVO FROM NFE_XML WHERE NFEXML_FK_NFE = " + std::to_string(ids::kNFeRetorno));
  // The refNFe in the return note's XML must be the same key that NFE_REF stores and NF_SAIDA
  // issued.
  EXPECT_EQ(Entre(Xml(retorno[0]["NFEXML_ARQUIVO"]), "refNFe"), ref[0]["NREF_CHAVE_NFE_REF"].get<std::string>());
}

TEST_F(DemoDocuments, IssuedDocumentsFollowTheLayoutAndMatchTheirRows) {
  const auto notas = Rows(
      "SELECT NFSAIDA_NUMERO, NFSAIDA_CHAVE, NFSAIDA_VALOR, NFSAIDA_CNPJ_DEST, "
      "NFSAIDA_XML_AUTORIZADO, (SELECT COUNT(*) FROM NF_SAIDA_PROD WHERE NFSPROD_FK_NFSIDA = "
      "NFSAIDA_ID) AS ITENS FROM NF_SAIDA WHERE NFSAIDA_FK_EMPRESA = 2");
  ASSERT_EQ(notas.size(), 5u);
  for (const auto& n : notas) {
    const std::string xml = Xml(n["NFSAIDA_XML_AUTORIZADO"]);
    SCOPED_TRACE(n["NFSAIDA_NUMERO"].get<std::string>());
    EXPECT_EQ(ErrosDeSchema(xml, Xsd("NFe", "procNFe_v4.00.xsd")), "");
    EXPECT_EQ(Entre(xml, "chNFe"), n["NFSAIDA_CHAVE"].get<std::string>());
    EXPECT_EQ(Entre(xml, "nNF"), n["NFSAIDA_NUMERO"].get<std::string>());
    // The first CNPJ in an issued note is the company itself as issuer.
    EXPECT_EQ(Entre(xml, "CNPJ"), "11444777000161");
    EXPECT_EQ(Entre(xml, "CNPJ", xml.find("<dest>")), n["NFSAIDA_CNPJ_DEST"].get<std::string>());
    EXPECT_EQ(Entre(xml, "vNF"), Dinheiro(n["NFSAIDA_VALOR"]));
    EXPECT_EQ(Conta(xml, "<det nItem="), n["ITENS"].get<size_t>());
  }
  const auto ctes =
      Rows("SELECT CTESAIDA_CHAVE, CTESAIDA_VALOR_TOTAL, CTESAIDA_XML FROM CT_SAIDA WHERE CTESAIDA_FK_EMPRESA = 2");
  ASSERT_EQ(ctes.size(), 2u);
  for (const auto& c : ctes) {
    const std::string xml = Xml(c["CTESAIDA_XML"]);
    EXPECT_EQ(ErrosDeSchema(xml, Xsd("CTe", "procCTe_v4.00.xsd")), "");
    EXPECT_EQ(Entre(xml, "chCTe"), c["CTESAIDA_CHAVE"].get<std::string>());
    EXPECT_EQ(Entre(xml, "vTPrest"), Dinheiro(c["CTESAIDA_VALOR_TOTAL"]));
  }
  // Exactly one repository file, with extension ".xml" and valid as a processed NF-e.
  const auto repo = Rows("SELECT REP_ARQUIVO, REP_NOME_ARQIVO, REP_EXT FROM REPOSITORIO_ARQUIVOS WHERE REP_FK_EMP = 2");
  ASSERT_EQ(repo.size(), 1u);
  EXPECT_EQ(repo[0]["REP_EXT"], ".xml");
  EXPECT_EQ(ErrosDeSchema(Xml(repo[0]["REP_ARQUIVO"]), Xsd("NFe", "procNFe_v4.00.xsd")), "");
}

TEST_F(DemoDocuments, ServiceInvoicesAgreeWithTheirRows) {
  const auto notas = Rows(
      "SELECT T.NFSTM_NUMERO, T.NFSTM_CNPJ_EMIT, T.NFSTM_SITUACAO, X.NFSTMDS_XML_ARQUIVO FROM "
      "NFS_TOMADOS T INNER JOIN NFS_TOMADOS_XML X ON(X.NFSTMDS_XML_FK_NFS = T.NFSTM_ID) "
      "WHERE T.NFSTM_FK_EMPRESA = 2");
  ASSERT_EQ(notas.size(), 3u);
  for (const auto& n : notas) {
    const std::string xml = Xml(n["NFSTMDS_XML_ARQUIVO"]);
    SCOPED_TRACE(n["NFSTM_NUMERO"].get<std::string>());
    // Service invoices get no schema check here, only well-formedness; XML_PARSE_NONET keeps the
    // parser from fetching anything over the network.
    xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "nfse.xml", nullptr, XML_PARSE_NONET);
    EXPECT_NE(doc, nullptr);
    xmlFreeDoc(doc);
    EXPECT_EQ(Entre(xml, "Numero"), n["NFSTM_NUMERO"].get<std::string>());
    EXPECT_EQ(Entre(xml, "Cnpj"), n["NFSTM_CNPJ_EMIT"].get<std::string>());
    // The cancellation element must appear exactly when the row's situation is 'C', and be absent
    // otherwise.
    EXPECT_EQ(xml.find("<NfseCancelamento>") != std::string::npos, n["NFSTM_SITUACAO"] == "C");
  }
}

}  // namespace
