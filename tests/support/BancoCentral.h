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

// A connection of its own to the stand-in's database (the server keeps
// serving), waiting its turn behind the server's writes.
class ConexaoNoBanco {
 public:
  explicit ConexaoNoBanco(const std::filesystem::path& dataDir) {
    if (sqlite3_open((dataDir / "central.db").string().c_str(), &db_) != SQLITE_OK) {
      sqlite3_close(db_);
      throw std::runtime_error("central.db");
    }
    sqlite3_busy_timeout(db_, 10000);
  }
  ~ConexaoNoBanco() { sqlite3_close(db_); }  // a transaction left open is undone
  ConexaoNoBanco(const ConexaoNoBanco&) = delete;
  ConexaoNoBanco& operator=(const ConexaoNoBanco&) = delete;

  void Executa(const std::string& sql) {
    char* erro = nullptr;
    const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &erro);
    std::string msg = erro ? erro : "";
    sqlite3_free(erro);
    if (rc != SQLITE_OK) throw std::runtime_error(msg);
  }
  // The (name, definition) of the triggers of `tabela`.
  std::vector<std::pair<std::string, std::string>> Gatilhos(const std::string& tabela) {
    std::vector<std::pair<std::string, std::string>> gatilhos;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND tbl_name = ?1", -1,
                           &st, nullptr) != SQLITE_OK)
      throw std::runtime_error(sqlite3_errmsg(db_));
    sqlite3_bind_text(st, 1, tabela.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW)
      gatilhos.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                            reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    sqlite3_finalize(st);
    return gatilhos;
  }

 private:
  sqlite3* db_ = nullptr;
};

// Runs SQL directly on the stand-in's database (the server keeps serving).
inline void ExecutaNoBanco(const std::filesystem::path& dataDir, const char* sql) {
  ConexaoNoBanco(dataDir).Executa(sql);
}

// Runs SQL directly on the stand-in's database with the triggers of
// `tabela` off, as rows written before those triggers existed (a file of an
// older stand-in) are held: the triggers go, the SQL runs and they are made
// again, in one transaction.
inline void ExecutaSemOsGatilhosDe(const std::filesystem::path& dataDir, const std::string& tabela,
                                   const std::string& sql) {
  ConexaoNoBanco banco(dataDir);
  banco.Executa("BEGIN IMMEDIATE");
  std::string script;
  const auto gatilhos = banco.Gatilhos(tabela);
  for (const auto& g : gatilhos) script += "DROP TRIGGER \"" + g.first + "\";";
  script += sql + ";";
  for (const auto& g : gatilhos) script += g.second + ";";
  banco.Executa(script + "COMMIT;");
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
