#include "central/CentralDatabase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "platform/Base64.h"
#include "support/TempDir.h"

namespace {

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
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.texto) + " LIKE " + c.padrao);
    EXPECT_EQ(db.Query("SELECT ?1 LIKE ?2 ESCAPE '!' AS M", {c.texto, c.padrao})[0]["M"], c.casa);
  }
}

}  // namespace
