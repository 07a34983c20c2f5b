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

}  // namespace
