// The file's schema kept for years: an older file gets the script's
// triggers and loses what the script no longer declares, what the schema
// derives is derived again from every row, the file records its version,
// and a file of a newer stand-in is refused untouched.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>

#include "ArquivoDoBanco.h"
#include "ServiceOnDemo.h"
#include "central/QueueIntegrator.h"
#include "central/SchemaUpgrade.h"
#include "platform/Base64.h"
#include "support/Caminhos.h"
#include "support/DocumentosRecebidos.h"

namespace schema_version_test {

using nlohmann::json;

int Versao(central::CentralDatabase& db) { return db.Query("PRAGMA user_version")[0]["user_version"].get<int>(); }

// The definition the file keeps of an object ("" when it has none), read
// apart from the stand-in's statements (whose every read must use an index).
std::string Sql(const std::filesystem::path& arquivo, const std::string& nome) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(arquivo.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  std::string sql;
  if (sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_master WHERE name = ?1", -1, &st, nullptr) == SQLITE_OK) {
    sqlite3_bind_text(st, 1, nome.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
      sql = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return sql;
}

class VersaoDoEsquema : public testcentral::ServiceOnDemo {
 protected:
  // Another stand-in opening the same file, as at the next start.
  std::filesystem::path Arquivo() const { return dir_.path() / "central.db"; }
  std::unique_ptr<central::CentralDatabase> Reabre() {
    return std::make_unique<central::CentralDatabase>(dir_.path() / "central.db");
  }
};

TEST_F(VersaoDoEsquema, ArquivoAntigoGanhaOsGatilhosPerdeOQueSobraEDerivaTudoDeNovo) {
  EXPECT_EQ(Versao(db_), central::kSchemaVersion);
  const std::string gatilho = Sql(Arquivo(), "TG_NFE_PROCESSAMENTO_ALTERADO");
  ASSERT_FALSE(gatilho.empty());

  // A note queued and integrated, then changed under an older trigger that
  // did not follow changes; an event stored before the integration existed
  // (no trigger marked its note); objects the schema no longer declares.
  const std::string chave = "32250561585865000151550010000047111123456780";
  ASSERT_TRUE(Success(QueueNFe(30001, chave,
                                testsupport::NFeProcComItens(chave, "11444777000161", "2025-05-03T08:15:00-03:00",
                                                             testsupport::ItensDeExemplo()))));
  {
    central::QueueIntegrator integrador(db_);
    EXPECT_EQ(integrador.RunPass().integrated, 1);
  }
  auto manifesto = [&] {
    return Read("SELECT NFE_SIT_MANIFESTO FROM NFE WHERE NFE_FK_EMPRESA = 2 AND NFE_CHAVE = '" + chave + "'")[0]
        ["NFE_SIT_MANIFESTO"];
  };
  EXPECT_EQ(manifesto(), "S");
  db_.Execute(
      "DROP TRIGGER TG_NFE_PROCESSAMENTO_ALTERADO;"
      "CREATE TRIGGER TG_NFE_PROCESSAMENTO_ALTERADO AFTER UPDATE ON NFE_PROCESSAMENTO BEGIN SELECT 1; END;"
      "UPDATE NFE_PROCESSAMENTO SET NFPROC_SITUACAO_MANIFESTO = 'C' WHERE NFPROC_ID = 30001;"
      "DROP TRIGGER TG_NFE_EVENTOS_INCLUIDO;"
      "INSERT INTO NFE_EVENTOS (NFE_EVENTOS_ID, NFE_EVENTOS_FK_NFE, NFE_EVENTOS_FK_TP_EVENTO, NFE_EVENTOS_DATA_HORA) "
      "VALUES (30101, 9001, 184, '2099-01-01 10:00:00');"
      "CREATE INDEX IX_SOBRA ON NFE (NFE_NUMERO);"
      "CREATE VIEW VW_SOBRA AS SELECT 1 AS UM;"
      "CREATE TRIGGER TG_SOBRA AFTER INSERT ON NFE BEGIN SELECT 1; END;"
      "PRAGMA user_version = 1;");
  ASSERT_EQ(Read("SELECT NFE_SIT_MANIFESTO FROM NFE WHERE NFE_ID = 9001")[0]["NFE_SIT_MANIFESTO"], "S");

  auto novo = Reabre();
  const auto& r = novo->Upgrade();
  EXPECT_EQ(r.fromVersion, 1);
  EXPECT_EQ(Versao(*novo), central::kSchemaVersion);
  EXPECT_EQ(Sql(Arquivo(), "TG_NFE_PROCESSAMENTO_ALTERADO"), gatilho);
  EXPECT_FALSE(Sql(Arquivo(), "TG_NFE_EVENTOS_INCLUIDO").empty());
  for (const char* sobra : {"IX_SOBRA", "VW_SOBRA", "TG_SOBRA"}) EXPECT_TRUE(Sql(Arquivo(), sobra).empty()) << sobra;
  EXPECT_NE(std::find(r.replacedObjects.begin(), r.replacedObjects.end(), "TG_NFE_PROCESSAMENTO_ALTERADO"),
            r.replacedObjects.end());
  EXPECT_EQ(r.droppedObjects.size(), 3u);

  // The integration derives again from every row: the change the old
  // trigger missed and the event nobody marked reach their notes.
  central::QueueIntegrator integrador(*novo);
  integrador.CatchUp();
  integrador.RunPass();
  EXPECT_EQ(manifesto(), "C");
  EXPECT_EQ(Read("SELECT NFE_SIT_MANIFESTO FROM NFE WHERE NFE_ID = 9001")[0]["NFE_SIT_MANIFESTO"], "F");
  // Derived again, nothing doubled.
  const std::string id = Read("SELECT NFE_ID FROM NFE WHERE NFE_CHAVE = '" + chave + "'")[0]["NFE_ID"].dump();
  EXPECT_EQ(Read("SELECT * FROM NFE WHERE NFE_CHAVE = '" + chave + "'").size(), 1u);
  EXPECT_EQ(Read("SELECT * FROM NFE_PROD WHERE NFPROD_FK_NFE = " + id).size(), 2u);
  EXPECT_EQ(Read("SELECT * FROM NFE_XML WHERE NFEXML_FK_NFE = " + id).size(), 1u);

  // The next start finds the file at its version: nothing to do.
  auto depois = Reabre();
  EXPECT_EQ(depois->Upgrade().fromVersion, central::kSchemaVersion);
  EXPECT_TRUE(depois->Upgrade().replacedObjects.empty());
  EXPECT_TRUE(depois->Upgrade().droppedObjects.empty());
}

TEST_F(VersaoDoEsquema, ArquivoDeUmServidorMaisNovoRecusadoSemMudarNada) {
  db_.Execute("CREATE TABLE NOVA_TABELA (X INTEGER); PRAGMA user_version = " +
              std::to_string(central::kSchemaVersion + 1) + ";");
  const std::string gatilho = Sql(Arquivo(), "TG_NFE_PROCESSAMENTO_ALTERADO");
  db_.Execute("DROP TRIGGER TG_NFE_PROCESSAMENTO_ALTERADO;"
              "CREATE TRIGGER TG_NFE_PROCESSAMENTO_ALTERADO AFTER UPDATE ON NFE_PROCESSAMENTO BEGIN SELECT 2; END;");
  try {
    Reabre();
    FAIL() << "aberto";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("versão mais nova do servidor central"), std::string::npos) << e.what();
  }
  EXPECT_EQ(Versao(db_), central::kSchemaVersion + 1);
  EXPECT_NE(Sql(Arquivo(), "TG_NFE_PROCESSAMENTO_ALTERADO"), gatilho);
  EXPECT_FALSE(Sql(Arquivo(), "NOVA_TABELA").empty());
}

// The version follows the schema: the objects the script declares, laid
// out as SQLite keeps them, have the digest recorded for this version.
// A change of the script fails here until kSchemaVersion is raised and the
// new digest recorded beside it (fixtures/schema-versions.txt).
TEST(VersaoDoEsquemaScript, CadaMudancaDoEsquemaTemSuaVersao) {
  testsupport::TempDir dir;
  { central::CentralDatabase db(dir.path() / "central.db"); }
  const std::string hex = testcentral::ArquivoDoBanco(dir.path() / "central.db").DigestoDoEsquema();
  const std::string registrado = testcentral::DigestosDasVersoes()[central::kSchemaVersion];
  EXPECT_EQ(registrado, hex) << "o esquema mudou: aumente kSchemaVersion e registre \"" << central::kSchemaVersion + 1
                             << " " << hex << "\" em tests/central/fixtures/schema-versions.txt";
}

}  // namespace schema_version_test
