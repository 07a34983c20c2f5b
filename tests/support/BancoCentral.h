#pragma once
// Direct access to the central stand-in's database, for tests that make the
// server misbehave (refuse a write, lose a sequence). Header-only: the test
// programs that include it link SQLite.
#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// Runs SQL directly on the stand-in's database (the server keeps serving).
inline void ExecutaNoBanco(const std::filesystem::path& dataDir, const char* sql) {
  sqlite3* db = nullptr;
  if (sqlite3_open((dataDir / "central.db").string().c_str(), &db) != SQLITE_OK)
    throw std::runtime_error("central.db");
  sqlite3_busy_timeout(db, 10000);
  char* erro = nullptr;
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &erro);
  std::string msg = erro ? erro : "";
  sqlite3_free(erro);
  sqlite3_close(db);
  if (rc != SQLITE_OK) throw std::runtime_error(msg);
}

// Runs SQL directly on the stand-in's database with the triggers of
// `tabela` off, as rows written before those triggers existed (a file of an
// older stand-in) are held: the triggers go, the SQL runs and they are made
// again, in one transaction.
inline void ExecutaSemOsGatilhosDe(const std::filesystem::path& dataDir, const std::string& tabela,
                                   const std::string& sql) {
  sqlite3* db = nullptr;
  if (sqlite3_open((dataDir / "central.db").string().c_str(), &db) != SQLITE_OK)
    throw std::runtime_error("central.db");
  sqlite3_busy_timeout(db, 10000);
  std::vector<std::pair<std::string, std::string>> gatilhos;  // name, definition
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND tbl_name = ?1", -1, &st,
                         nullptr) == SQLITE_OK) {
    sqlite3_bind_text(st, 1, tabela.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW)
      gatilhos.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                            reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
  }
  sqlite3_finalize(st);
  std::string script = "BEGIN IMMEDIATE;";
  for (const auto& g : gatilhos) script += "DROP TRIGGER \"" + g.first + "\";";
  script += sql + ";";
  for (const auto& g : gatilhos) script += g.second + ";";
  script += "COMMIT;";
  char* erro = nullptr;
  const int rc = sqlite3_exec(db, script.c_str(), nullptr, nullptr, &erro);
  std::string msg = erro ? erro : "";
  sqlite3_free(erro);
  sqlite3_close(db);  // a transaction left open is undone
  if (rc != SQLITE_OK) throw std::runtime_error(msg);
}

// While it lives, the stand-in refuses every `operacao` ("INSERT", "UPDATE"
// or "DELETE") on `tabela`.
class RecusaNoBanco {
 public:
  RecusaNoBanco(std::filesystem::path dataDir, const std::string& operacao, const std::string& tabela)
      : dataDir_(std::move(dataDir)), nome_("recusa_" + operacao + "_" + tabela) {
    const std::string sql = "CREATE TRIGGER IF NOT EXISTS " + nome_ + " BEFORE " + operacao + " ON " + tabela +
                            " BEGIN SELECT RAISE(ABORT, 'gravação recusada pelo servidor'); END;";
    ExecutaNoBanco(dataDir_, sql.c_str());
  }
  ~RecusaNoBanco() {
    try {
      ExecutaNoBanco(dataDir_, ("DROP TRIGGER IF EXISTS " + nome_ + ";").c_str());
    } catch (...) {
    }
  }
  RecusaNoBanco(const RecusaNoBanco&) = delete;
  RecusaNoBanco& operator=(const RecusaNoBanco&) = delete;

 private:
  std::filesystem::path dataDir_;
  std::string nome_;
};

}  // namespace testsupport
