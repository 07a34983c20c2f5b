#include "central/CentralDatabase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <thread>

#include "platform/Base64.h"
#include <nlohmann/json.hpp>
#include "support/TempDir.h"

namespace {

// 3 000 notes of company 7 with a kilobyte of text each; the whole text of
// `sql`, their read, as one reply carries it.
std::string LeituraGrande(central::CentralDatabase& db, const std::string& sql) {
  db.Execute("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 3000) "
             "INSERT INTO NFE (NFE_ID, NFE_FK_EMPRESA, NFE_TIPO, NFE_CHAVE, NFE_INFO_ADICIONAL) "
             "SELECT 100000 + x, 7, 'N', 'K' || x, substr(replace(hex(zeroblob(500)), '0', 'x'), 1, 1000) FROM n");
  return db.Read(sql).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

TEST(CentralDatabase, CheckpointEmptiesTheLogWhileReadersKeepComing) {
  testsupport::TempDir dir;
  central::CentralDatabase db(dir.path() / "central.db");
  const auto wal = dir.path() / "central.db-wal";
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    while (!stop) db.Query("SELECT COUNT(*) AS N FROM SERVICOS");
  });
  // One write larger than the log's usual size: the log must hold it whole.
  db.Insert("SERVICOS", {{"SERV_ID", 1}, {"SERV_XML", platform::EncodeBase64(std::string(6u << 20, 'x'))}});
  EXPECT_GT(std::filesystem::file_size(wal), 6u << 20);
  for (int i = 0; i < 40 && std::filesystem::file_size(wal) > 0; ++i) db.Checkpoint();
  stop = true;
  reader.join();
  EXPECT_EQ(std::filesystem::file_size(wal), 0u);
  EXPECT_EQ(db.Query("SELECT LENGTH(SERV_XML) AS N FROM SERVICOS")[0]["N"], 6 << 20);
}

TEST(CentralDatabase, TheQueryLimitInterruptsLongStatementsWithAClearError) {
  testsupport::TempDir dir;
  central::CentralDatabase db(dir.path() / "central.db");
  db.Execute("CREATE TABLE LINHAS (X INTEGER);"
             "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 40) "
             "INSERT INTO LINHAS SELECT x FROM n");
  const std::string slow = "SELECT COUNT(*) AS N FROM LINHAS A, LINHAS B, LINHAS C, LINHAS D, LINHAS E, LINHAS F, LINHAS G";
  std::atomic<bool> gone{false};
  {
    central::CentralDatabase::QueryLimit limit(std::chrono::milliseconds(300), &gone);
    try {
      db.Read(slow);
      FAIL() << "not interrupted";
    } catch (const central::CentralError& e) {
      EXPECT_EQ(e.Status(), 503);
      EXPECT_NE(std::string(e.what()).find("tempo limite de 300 ms"), std::string::npos) << e.what();
    }
  }
  {
    gone = true;  // the client left before the statement started
    central::CentralDatabase::QueryLimit limit(std::chrono::minutes(10), &gone);
    try {
      db.Read(slow);
      FAIL() << "not interrupted";
    } catch (const central::CentralError& e) {
      EXPECT_EQ(e.Status(), 503);
      EXPECT_NE(std::string(e.what()).find("encerrou a conexão"), std::string::npos) << e.what();
    }
  }
  // Without a bound the same connection serves again.
  EXPECT_EQ(db.Read("SELECT COUNT(*) AS N FROM LINHAS")[0]["N"], 40);
}

// A read sent as it is read gives, piece after piece, the very text of the
// whole read: every kind of value, a column named twice, no row at all, a
// sequence's value; small pieces make many of them.
TEST(CentralDatabase, AReadStreamedInPiecesIsTheTextOfTheWholeRead) {
  testsupport::TempDir dir;
  central::CentralDatabase db(dir.path() / "central.db");
  db.Execute(
      "INSERT INTO NFE (NFE_ID, NFE_FK_EMPRESA, NFE_NUMERO, NFE_DATA_EMISSAO, NFE_VALOR, NFE_RAZAO_EMIT) VALUES "
      "(1, 2, '10', '2025-03-04 10:11:12', 1234.5, 'AÇO \"FINO\" LTDA' || char(10) || 'FILIAL'),"
      "(2, 2, NULL, NULL, 0.1, CAST(X'41FF42' AS TEXT)), (3, 3, '12', '2025-03-05 00:00:00', 3, 'C'),"
      "(4, 2, 'A\\B', '2025-03-06', 1e21, CAST(X'0108091F7F22F09F9880E282ACC3A9EDA080C0AF' AS TEXT)),"
      "(5, 2, '', NULL, -0.0000001, CAST(X'E282' AS TEXT));"
      "INSERT INTO NFE_XML (NFEXML_ID, NFEXML_FK_NFE, NFEXML_TP_ARQUIVO, NFEXML_ARQUIVO) VALUES (9, 1, '1', X'00FF3C');"
      "INSERT INTO PED_COMPRA (PC_ID, PC_FK_EMPRESA, PC_DATA_EMISSAO) VALUES (4, 2, '2025-03-06 08:00:00');"
      "INSERT INTO CONFIG_GERA_COD_PRODUTO (CDA_ID, CDA_FK_EMPRESA, CDA_FK_TIPO_ITEM, CDA_GERA_CODIGO) VALUES (5, 2, 1, 1);");
  for (int i = 0; i < 300; ++i) db.Insert("CATEGORIA", {{"CAT_ID", 100 + i}, {"CAT_FK_EMPRESA", 2}, {"CAT_DESCRICAO", "C" + std::to_string(i)}});
  const char* leituras[] = {
      "SELECT N.*, X.NFEXML_ARQUIVO, N.NFE_NUMERO AS NFE_NUMERO FROM dbo.NFE N LEFT OUTER JOIN NFE_XML X "
      "ON(X.NFEXML_FK_NFE = N.NFE_ID) WHERE N.NFE_FK_EMPRESA = 2 ORDER BY N.NFE_ID",
      "SELECT PC_DATA_EMISSAO FROM PED_COMPRA WHERE PC_FK_EMPRESA = 2",
      "SELECT CDA_GERA_CODIGO FROM CONFIG_GERA_COD_PRODUTO WHERE CDA_FK_EMPRESA = 2",
      "SELECT * FROM CATEGORIA WHERE CAT_FK_EMPRESA = 2 ORDER BY CAT_ID",
      "SELECT * FROM NFE WHERE NFE_FK_EMPRESA = 99",
  };
  for (const char* sql : leituras) {
    SCOPED_TRACE(sql);
    const std::string inteira =
        db.Read(sql).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    for (std::size_t pedaco : {std::size_t{1}, std::size_t{100}, std::size_t{1} << 20}) {
      auto leitura = db.ReadStream(sql);
      std::string texto;
      int pedacos = 1;
      while (leitura->Next(texto, pedaco)) ++pedacos;
      EXPECT_TRUE(texto == inteira) << texto.substr(0, 200);
      if (pedaco == 100 && inteira.size() > 10000) {
        EXPECT_GT(pedacos, 100);
      }
    }
  }
  EXPECT_EQ(db.Read("SELECT * FROM NFE WHERE NFE_FK_EMPRESA = 99").dump(), "[]");
  const auto proximo = db.Query("SELECT SEQ_PROXIMO FROM SEQUENCIA_ID WHERE SEQ_NOME = 'GERA_ID_NFE_EVENTO'")[0]["SEQ_PROXIMO"];
  std::string sequencia;
  EXPECT_FALSE(db.ReadStream("SELECT NEXT VALUE FOR GERA_ID_NFE_EVENTO AS ID")->Next(sequencia, 10));
  EXPECT_EQ(sequencia, "[{\"ID\":" + proximo.dump() + "}]");
}

// A list whose reader stopped reading: while its read is open the log
// cannot be emptied; detached, the read keeps the rest of its text aside
// (beyond a megabyte, on disk) and lets go of the database, the log is
// emptied while writes go on, and the reader later gets the very text of
// the whole read.
TEST(CentralDatabase, ADetachedReadLetsGoOfTheDatabaseAndGivesTheSameText) {
  testsupport::TempDir dir;
  central::CentralDatabase db(dir.path() / "central.db");
  const std::string sql = "SELECT * FROM NFE WHERE NFE_FK_EMPRESA = 7 ORDER BY NFE_ID";
  const std::string inteira = LeituraGrande(db, sql);
  ASSERT_GT(inteira.size(), 3u << 20);
  const auto wal = dir.path() / "central.db-wal";
  const auto esvaziaOLog = [&](int vezes) {
    for (int i = 0; i < vezes && std::filesystem::file_size(wal) > 0; ++i) db.Checkpoint();
    return std::filesystem::file_size(wal) == 0;
  };
  ASSERT_TRUE(esvaziaOLog(40));

  auto leitura = db.ReadStream(sql);
  std::string texto;
  ASSERT_TRUE(leitura->Next(texto, 64 * 1024));
  db.Insert("SERVICOS", {{"SERV_ID", 1}, {"SERV_XML", platform::EncodeBase64(std::string(6u << 20, 'x'))}});
  EXPECT_FALSE(esvaziaOLog(3));

  leitura->Detach();
  db.Insert("SERVICOS", {{"SERV_ID", 2}, {"SERV_XML", platform::EncodeBase64(std::string(6u << 20, 'y'))}});
  EXPECT_TRUE(esvaziaOLog(40));
  while (leitura->Next(texto, 64 * 1024)) {
  }
  EXPECT_TRUE(texto == inteira) << texto.size() << " de " << inteira.size();
  // Once more: nothing left.
  EXPECT_FALSE(leitura->Next(texto, 64 * 1024));
  EXPECT_EQ(texto.size(), inteira.size());
}

// The rest of the replies of readers that stopped reading is kept outside
// the data folder and bounded in bytes, all of them together: a reader whose
// reply would pass the bound is cut off (the read refused, its reason in the
// log) and gives its room back; a reader within it gets its whole reply.
TEST(CentralDatabase, ReadersThatStoppedReadingKeepAtMostTheBoundOnDisk) {
  testsupport::TempDir dir;
  central::CentralDatabase db(dir.path() / "central.db");
  EXPECT_EQ(db.SpoolBudgetInUse()->Folder(), std::filesystem::temp_directory_path()) << "outside the data folder";
  const std::string sql = "SELECT * FROM NFE WHERE NFE_FK_EMPRESA = 7 ORDER BY NFE_ID";
  const std::string inteira = LeituraGrande(db, sql);
  ASSERT_GT(inteira.size(), 3u << 20);
  std::filesystem::create_directories(dir.path() / "espera");
  auto limite = std::make_shared<central::SpoolBudget>(dir.path() / "espera", inteira.size());
  db.SetSpoolBudget(limite);

  auto primeira = db.ReadStream(sql), segunda = db.ReadStream(sql);
  std::string texto, outro;
  ASSERT_TRUE(primeira->Next(texto, 64 * 1024));
  ASSERT_TRUE(segunda->Next(outro, 64 * 1024));
  primeira->Detach();
  const auto usados = limite->Used();
  EXPECT_GT(usados, 1u << 20);
  testing::internal::CaptureStderr();
  try {
    segunda->Detach();
    FAIL() << "two replies kept beyond the bound";
  } catch (const central::CentralError& e) {
    EXPECT_EQ(e.Status(), 507);
  }
  const std::string registro = testing::internal::GetCapturedStderr();
  EXPECT_NE(registro.find("leitura de um cliente encerrada"), std::string::npos) << registro;
  EXPECT_NE(registro.find("passou do limite de"), std::string::npos) << registro;
  EXPECT_EQ(limite->Used(), usados) << "the refused reply gave its room back";
  segunda.reset();
  while (primeira->Next(texto, 64 * 1024)) {
  }
  EXPECT_TRUE(texto == inteira);
  primeira.reset();
  EXPECT_EQ(limite->Used(), 0u);
}

// LIKE as SQL Server answers it ("%", "_", sets and ranges, ESCAPE, letters
// without regard to case or accent order), a "%" taking back what it gave.
TEST(CentralDatabase, LikeMatchesAsTheServerDoes) {
  testsupport::TempDir dir;
  central::CentralDatabase db(dir.path() / "central.db");
  struct Caso {
    const char* texto;
    const char* padrao;
    int casa;
  } casos[] = {
      {"abc", "a%c", 1},          {"abc", "a_c", 1},          {"ab", "a_c", 0},
      {"abc", "%%c", 1},          {"", "%", 1},               {"", "_", 0},
      {"abab", "%ab", 1},         {"abac", "%ab", 0},         {"aab", "%a_", 1},
      {"mississippi", "%iss%ipp%", 1}, {"mississippi", "%iss%ppx%", 0}, {"mississippi", "m%s%s%s%i", 1},
      {"aXb", "a[x-z]b", 1},      {"a1b", "a[^0-9]b", 0},     {"São Paulo", "s[ã]o%", 1},
      {"SÃO", "são", 1},          {"abcd", "%[cd]", 1},       {"abcd", "%[ab]", 0},
      {"a%b", "a!%b", 1},         {"axb", "a!%b", 0},         {"a_b", "%!_%", 1},
      {"ab", "%!_%", 0},          {"ab!", "ab!", 1},
      // A text inside: found without regard to case, accents telling apart.
      {"NF 12345-A", "%345-a%", 1}, {"12345", "%35%", 0},       {"abc", "%ABC%", 1},
      {"x", "%xy%", 0},           {"São Paulo", "%PAULO%", 1}, {"São Paulo", "%SAO%", 0},
      {"SÃO PAULO", "%são%", 1},  {"a%b", "%!%%", 1},         {"ab", "%!%%", 0},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.texto) + " LIKE " + c.padrao);
    EXPECT_EQ(db.Query("SELECT ?1 LIKE ?2 ESCAPE '!' AS M", {c.texto, c.padrao})[0]["M"], c.casa);
  }
}

}  // namespace
