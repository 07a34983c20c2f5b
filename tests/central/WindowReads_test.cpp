// The reads that the document, item, register and NFS-e windows send, taken
// from a fixture of ours, escaped as the windows escape them, served by the
// stand-in on the demo database, and checked against the rows a person
// expects from the demo data. Beside them: the empty-template reply, the
// constructs the translator refuses, and reads that try to write.
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "central/CentralDatabase.h"
#include "central/CentralService.h"
#include "central/DemoSeed.h"
#include "central/SqlTranslator.h"
#include "platform/MemTable.h"
#include "platform/MemTableJson.h"
#include "server/CNUtils.h"
#include "support/TempDir.h"
#include "support/Caminhos.h"

#include "LeiturasDaFixture.h"

namespace {

using nlohmann::json;
using testcentral::LeFixture;
using testcentral::Substitui;

// The demo database and the service over it, shared by the suite (reads only).
class WindowReads : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::make_unique<testsupport::TempDir>();
    db_ = std::make_unique<central::CentralDatabase>(dir_->path() / "central.db");
    central::SeedDemoData(*db_);
    service_ = std::make_unique<central::CentralService>(*db_, dir_->path());
  }
  static void TearDownTestSuite() {
    service_.reset();
    db_.reset();
    dir_.reset();
  }

  // A read as a window sends it: escaped for the address, GET on the table path.
  static central::CentralReply Get(const std::string& sql) {
    return service_->Handle("GET", "TDSViewTrelvano/Trelvano/" + TCNUtils::adjustParameter(sql), "");
  }

  static std::unique_ptr<testsupport::TempDir> dir_;
  static std::unique_ptr<central::CentralDatabase> db_;
  static std::unique_ptr<central::CentralService> service_;
};
std::unique_ptr<testsupport::TempDir> WindowReads::dir_;
std::unique_ptr<central::CentralDatabase> WindowReads::db_;
std::unique_ptr<central::CentralService> WindowReads::service_;

std::string DataSql(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%d.%m.%Y", &tm);
  return buf;
}

// The first day of the previous month, as the management window's period starts.
std::time_t InicioMesAnterior() {
  std::time_t agora = std::time(nullptr);
  std::tm tm{};
  localtime_r(&agora, &tm);
  tm.tm_mday = 1;
  tm.tm_mon -= 1;
  tm.tm_hour = 12;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

TEST_F(WindowReads, EveryReadOfTheWindowsGivesTheRowsOfTheDemoData) {
  const auto chave = db_->Query("SELECT NFSAIDA_CHAVE AS K FROM NF_SAIDA WHERE NFSAIDA_ID = 9001");
  ASSERT_EQ(chave.size(), 1u);
  const std::string marcadores[][2] = {
      {"{DE}", DataSql(InicioMesAnterior())},
      {"{ATE}", DataSql(std::time(nullptr))},
      {"{D30}", DataSql(std::time(nullptr) - 30 * 86400)},
      {"{CHAVE_SAIDA_9001}", chave[0]["K"].get<std::string>()},
  };
  const auto leituras = LeFixture(std::string(TRELVANO_SOURCE_DIR) + "/tests/central/fixtures/window-reads.txt");
  ASSERT_GT(leituras.size(), 150u);
  for (auto l : leituras) {
    for (const auto& [de, para] : marcadores) {
      Substitui(l.sql, de, para);
      for (auto& [campo, valor] : l.primeira.items())
        if (valor.is_string()) {
          auto t = valor.get<std::string>();
          Substitui(t, de, para);
          valor = t;
        }
    }
    SCOPED_TRACE("window-reads.txt:" + std::to_string(l.linha) + ": " + l.sql);
    const auto r = Get(l.sql);
    ASSERT_EQ(r.status, 200) << r.body;
    const auto linhas = json::parse(r.body);
    ASSERT_TRUE(linhas.is_array());
    EXPECT_EQ(linhas.size(), l.linhas);
    if (linhas.empty()) continue;
    for (const auto& [campo, valor] : l.primeira.items()) {
      ASSERT_TRUE(linhas[0].contains(campo)) << campo << " is not a column of the reply";
      EXPECT_EQ(linhas[0][campo], valor) << campo;
    }
  }
}

TEST_F(WindowReads, EmptyTemplateKeepsItsColumnListAndAnswersAnEmptyList) {
  // A template whose column list names a column the table lacks is refused:
  // the column list is checked even though no row comes back.
  const auto ruim = Get("SELECT U.USUEMP_ID,U.USUEMP_NAO_EXISTE FROM dbo.USUARIO_EMPRESA U WHERE 1=2");
  EXPECT_EQ(ruim.status, 400);
  EXPECT_NE(ruim.body.find("USUEMP_NAO_EXISTE"), std::string::npos) << ruim.body;

  for (const char* sql : {"SELECT * FROM dbo.REPOSITORIO_ARQUIVOS WHERE 1=2",
                          "SELECT U.USUEMP_ID,U.USUEMP_FK_USUARIO,U.USUEMP_FK_EMPRESA,U.USUEMP_PERMISSAO_ACESSO "
                          "FROM dbo.USUARIO_EMPRESA U WHERE 1=2",
                          "SELECT     NFENI_ID, NFENI_FK_EMPRESA,     NFENI_DE, NFENI_ATE, NFENI_SERIE,     "
                          "NFENI_FK_USUARIO, NFENI_DATA_HORA,     NFENI_INTEGRADO FROM     "
                          "dbo.NFE_NUMERACAO_INUTILIZADA N WHERE     N.NFENI_FK_EMPRESA = 2 AND     N.NFENI_DE = "
                          "'1' AND     N.NFENI_ATE = '2' AND     N.NFENI_SERIE = '9'"}) {
    SCOPED_TRACE(sql);
    const auto r = Get(sql);
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.body, "[]");
    // The window's table without declared fields gets the single column
    // "JSONNull", which the voided-range entry takes for "no row".
    platform::TMemTable livre;
    platform::MemTableFromJson(livre, r.body);
    ASSERT_EQ(livre.FieldCount(), 1u);
    EXPECT_EQ(livre.Fields(0).FieldName(), "JSONNull");
    EXPECT_EQ(livre.RecordCount(), 0);
  }
  // A table with declared fields stays open and empty with them.
  platform::TMemTable declarada;
  declarada.FieldDefs().Add("REP_ID", platform::TFieldType::ftInteger);
  declarada.FieldDefs().Add("REP_NOME_ARQIVO", platform::TFieldType::ftString, 150);
  platform::MemTableFromJson(declarada, Get("SELECT * FROM dbo.REPOSITORIO_ARQUIVOS WHERE 1=2").body);
  EXPECT_EQ(declarada.FieldCount(), 2u);
  EXPECT_EQ(declarada.RecordCount(), 0);
}

// Texts that must never reach the database as anything but a read.
TEST_F(WindowReads, ReadsThatWouldWriteAreRefusedAndChangeNothing) {
  const std::string antes = Get("SELECT COUNT(*) AS N FROM CATEGORIA").body;
  const char* escritas[] = {
      "DELETE FROM CATEGORIA",
      "UPDATE NFE SET NFE_FK_CATEGORIA = NULL",
      "INSERT INTO CATEGORIA (CAT_ID) VALUES (1)",
      "SELECT * FROM CATEGORIA; DELETE FROM CATEGORIA",
      "SELECT * FROM CATEGORIA WHERE CAT_ID = 1; UPDATE CATEGORIA SET CAT_DESCRICAO = 'X'",
      "SELECT * INTO COPIA FROM CATEGORIA",
      "SELECT * FROM CATEGORIA WHERE CAT_ID IN (DELETE FROM CATEGORIA)",
      "WITH X AS (SELECT 1 AS A) DELETE FROM CATEGORIA",
      "DROP TABLE CATEGORIA",
      "EXEC sp_executesql N'DELETE FROM CATEGORIA'",
      "SELECT * FROM CATEGORIA WHERE CAT_FK_EMPRESA = 2 RETURNING CAT_ID",
      "PRAGMA writable_schema = 1",
      "ATTACH DATABASE '/tmp/x.db' AS X",
  };
  for (const char* sql : escritas) {
    SCOPED_TRACE(sql);
    const auto r = Get(sql);
    EXPECT_EQ(r.status, 400) << r.body;
    EXPECT_EQ(r.body.rfind("ERRO", 0), 0u) << r.body;
    EXPECT_EQ(r.body.find("Sucess"), std::string::npos);
  }
  EXPECT_EQ(Get("SELECT COUNT(*) AS N FROM CATEGORIA").body, antes);
  EXPECT_EQ(Get("SELECT COUNT(*) AS N FROM NFE WHERE NFE_FK_CATEGORIA IS NOT NULL").body, "[{\"N\":6}]");
}

TEST(TranslatorRefusals, EachConstructIsRefusedWithItsMessage) {
  const std::string p = "Construção SQL não suportada pelo servidor: ";
  const struct {
    const char* sql;
    std::string mensagem;
  } casos[] = {
      {"DELETE FROM NFE", p + "somente leituras (SELECT) são aceitas, recebido DELETE"},
      {"update NFE set NFE_TIPO = 'N'", p + "somente leituras (SELECT) são aceitas, recebido UPDATE"},
      {"SELECT * FROM NFE; DELETE FROM NFE", p + "mais de um comando separado por ;"},
      {"SELECT * INTO X FROM NFE", p + "INTO"},
      {"SELECT * FROM NFE UNION SELECT * FROM NFE EXCEPT SELECT * FROM NFE", p + "EXCEPT"},
      {"SELECT ROW_NUMBER() OVER (ORDER BY NFE_ID) FROM NFE", p + "OVER"},
      {"SELECT DATEADD(DAY, 1, NFE_DATA_EMISSAO) FROM NFE", p + "função DATEADD"},
      {"SELECT * FROM NFE WITH (TABLOCK)", p + "WITH"},
      {"SELECT * FROM NFE WHERE NFE_ID = @ID", p + "variável @ID"},
      {"SELECT * FROM #NOTAS", p + "tabela temporária #NOTAS"},
      {"SELECT TOP 10 PERCENT * FROM NFE", p + "PERCENT"},
      {"SELECT TOP (X) * FROM NFE", p + "TOP sem um número inteiro"},
      {"SELECT TOP 1 NFE_ID FROM NFE WHERE NFE_ID IN (SELECT TOP 2 NFE_ID FROM NFE) AND TOP 3",
       p + "mais de um TOP na mesma consulta"},
      {"SELECT CAST(NFE_ID AS XML) FROM NFE", p + "conversão para o tipo XML"},
      {"SELECT CONVERT(VARCHAR(10), NFE_DATA_EMISSAO, 999) FROM NFE", p + "CONVERT com estilo 999"},
      {"SELECT STRING_AGG(NFE_NUMERO) FROM NFE", p + "STRING_AGG sem separador"},
      {"SELECT NEXT VALUE FOR GERA_ID_NFE_EVENTO", p + "NEXT VALUE FOR fora da forma SELECT NEXT VALUE FOR "
                                                       "<sequência> AS <nome>"},
      {"SELECT * FROM NFE WHERE NFE_CHAVE = 'sem fim", p + "texto entre aspas sem fim"},
      {"SELECT * FROM NFE WHERE (NFE_ID = 1", p + "parêntese ( sem )"},
      {"SELECT * FROM NFE WHERE NFE_ID = 1)", p + "parêntese ) sem ("},
      {"SELECT * FROM NFE /* sem fim", p + "comentário /* sem fim"},
      {"SELECT * FROM NFE ORDER BY NFE_ID OFFSET 10 ROWS", p + "OFFSET"},
      {"SELECT * FROM NFE CROSS APPLY NFE_PROD", p + "APPLY"},
      {"", p + "consulta vazia"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.sql);
    try {
      central::TranslateSql(c.sql);
      ADD_FAILURE() << "accepted";
    } catch (const central::SqlTranslationError& e) {
      EXPECT_EQ(std::string(e.what()), c.mensagem);
    }
  }
}

}  // namespace
