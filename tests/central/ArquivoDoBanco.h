#pragma once
// A database file of the stand-in looked at apart from it: a plain SQLite
// connection with the server's text rules (its indexes are ordered by its
// collation), which neither upgrades the file nor runs the schema script,
// so that a file can be made as an older stand-in made it, and read as a
// cut left it (SQLite first undoes, as at any opening, what a transaction
// cut short left in the log). Also the digest of the objects a file declares, which a
// schema version is known by.
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "central/ConnectionPool.h"
#include "platform/Hash.h"
#include "support/Caminhos.h"

namespace testcentral {

class ArquivoDoBanco {
 public:
  explicit ArquivoDoBanco(const std::filesystem::path& arquivo) {
    if (sqlite3_open_v2(arquivo.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
      throw std::runtime_error("não abriu " + arquivo.string());
    central::store::RegisterServerFunctions(db_);
    // What the tests write here need not wait for the disk: a process that
    // dies leaves its writes to the system all the same.
    sqlite3_exec(db_, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
  }
  ~ArquivoDoBanco() { sqlite3_close(db_); }
  ArquivoDoBanco(const ArquivoDoBanco&) = delete;
  ArquivoDoBanco& operator=(const ArquivoDoBanco&) = delete;

  sqlite3* get() const { return db_; }

  // Runs SQL text; the message of SQLite when it fails ("" when it ran).
  std::string Tenta(const std::string& sql) {
    char* erro = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &erro) == SQLITE_OK) return {};
    std::string msg = erro ? erro : "?";
    sqlite3_free(erro);
    return msg;
  }
  void Executa(const std::string& sql) {
    const std::string erro = Tenta(sql);
    if (!erro.empty()) throw std::runtime_error(erro + " em " + sql.substr(0, 200));
  }

  // The rows of a read, each column as SQL text (quote()), NULL as "NULL".
  std::vector<std::vector<std::string>> Linhas(const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
      throw std::runtime_error(std::string(sqlite3_errmsg(db_)) + " em " + sql);
    std::vector<std::vector<std::string>> linhas;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      std::vector<std::string> linha;
      for (int i = 0; i < sqlite3_column_count(st); ++i) {
        auto t = sqlite3_column_text(st, i);
        linha.emplace_back(t ? reinterpret_cast<const char*>(t) : "NULL");
      }
      linhas.push_back(std::move(linha));
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) throw std::runtime_error(std::string(sqlite3_errmsg(db_)) + " em " + sql);
    return linhas;
  }

  int Versao() { return std::stoi(Linhas("PRAGMA user_version")[0][0]); }

  // The SHA-256 (hex) of the objects the file declares, as SQLite keeps
  // them: type, name and definition of each, by type and name.
  std::string DigestoDoEsquema() {
    std::string objetos;
    for (const auto& r : Linhas("SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY type, name"))
      objetos += r[0] + " " + r[1] + "\n" + r[2] + "\n";
    return platform::Sha256Hex(objetos);
  }

 private:
  sqlite3* db_ = nullptr;
};

// The digest recorded for each schema version (fixtures/schema-versions.txt).
inline std::map<int, std::string> DigestosDasVersoes() {
  std::ifstream f(std::string(TRELVANO_SOURCE_DIR) + "/tests/central/fixtures/schema-versions.txt");
  if (!f) throw std::runtime_error("fixtures/schema-versions.txt não foi lido");
  std::map<int, std::string> digestos;
  std::string linha;
  while (std::getline(f, linha)) {
    std::istringstream l(linha);
    int versao = 0;
    std::string digesto;
    if (linha.rfind('#', 0) != 0 && l >> versao >> digesto) digestos[versao] = digesto;
  }
  return digestos;
}

}  // namespace testcentral
