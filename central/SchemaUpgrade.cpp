#include "central/SchemaUpgrade.h"

#include <sqlite3.h>

#include <cctype>
#include <cstdlib>
#include <chrono>
#include <map>
#include <stdexcept>
#include <vector>

namespace central {
namespace {

std::string Upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string Quote(const std::string& name) { return "\"" + name + "\""; }

struct Column {
  std::string name;
  std::string type;
};

struct Connection {
  sqlite3* db = nullptr;
  ~Connection() { sqlite3_close(db); }
};

[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
  throw std::runtime_error(what + ": " + sqlite3_errmsg(db));
}

void Exec(sqlite3* db, const std::string& sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    std::string msg = err ? err : "?";
    sqlite3_free(err);
    throw std::runtime_error(msg);
  }
}

// Rows of a query whose columns are all texts.
std::vector<std::vector<std::string>> Texts(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) Fail(db, sql);
  std::vector<std::vector<std::string>> rows;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    std::vector<std::string> row;
    for (int i = 0; i < sqlite3_column_count(st); ++i) {
      auto t = sqlite3_column_text(st, i);
      row.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
    }
    rows.push_back(std::move(row));
  }
  sqlite3_finalize(st);
  // A read cut short (a damaged page, a failing disk) must not pass for
  // fewer rows: the upgrade would act on a part of the file.
  if (rc != SQLITE_DONE) Fail(db, sql);
  return rows;
}

std::vector<Column> Columns(sqlite3* db, const std::string& table) {
  std::vector<Column> out;
  for (auto& r : Texts(db, "SELECT name, type FROM pragma_table_info(" + Quote(table) + ")"))
    out.push_back({r[0], Upper(r[1])});
  return out;
}

// Every column the script declares is present with the same declared type
// (columns that only the file has do not count).
bool HasDeclaredColumns(const std::vector<Column>& present, const std::vector<Column>& wanted) {
  std::map<std::string, std::string> types;
  for (const auto& c : present) types[Upper(c.name)] = c.type;
  for (const auto& c : wanted) {
    auto it = types.find(Upper(c.name));
    if (it == types.end() || it->second != c.type) return false;
  }
  return true;
}

void Rebuild(sqlite3* db, const std::string& table, const std::string& createSql, const std::vector<Column>& wanted,
             const std::vector<Column>& present) {
  const std::string old = table + "__anterior";
  Exec(db, "SAVEPOINT atualiza_tabela");
  try {
    Exec(db, "ALTER TABLE " + Quote(table) + " RENAME TO " + Quote(old));
    Exec(db, createSql);
    std::map<std::string, bool> declared;
    for (const auto& c : wanted) declared[Upper(c.name)] = true;
    std::string cols;
    for (const auto& c : present) {
      if (!declared.count(Upper(c.name)))
        Exec(db, "ALTER TABLE " + Quote(table) + " ADD COLUMN " + Quote(c.name) + " " + c.type);
      cols += (cols.empty() ? "" : ", ") + Quote(c.name);
    }
    if (!cols.empty())
      Exec(db, "INSERT INTO " + Quote(table) + " (" + cols + ") SELECT " + cols + " FROM " + Quote(old));
    Exec(db, "DROP TABLE " + Quote(old));
    Exec(db, "RELEASE atualiza_tabela");
  } catch (const std::exception& e) {
    sqlite3_exec(db, "ROLLBACK TO atualiza_tabela; RELEASE atualiza_tabela;", nullptr, nullptr, nullptr);
    throw std::runtime_error("não foi possível atualizar a tabela " + table + ": " + e.what());
  }
}

// The definition of an index without regard to how its text was laid out.
std::string Definition(const std::string& sql) {
  std::string out;
  for (char c : sql) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Makes the script's indexes on the tables the file holds (`tables`, by
// upper-case name): those missing, and those the file defines otherwise.
void UpgradeIndexes(sqlite3* db, sqlite3* fresh, const std::map<std::string, std::string>& tables,
                    SchemaUpgradeReport& report) {
  const std::string indexes = "SELECT name, tbl_name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL";
  std::map<std::string, std::pair<std::string, std::string>> present;  // upper-case name -> (name, definition)
  for (auto& r : Texts(db, indexes)) present[Upper(r[0])] = {r[0], Definition(r[2])};
  for (auto& r : Texts(fresh, indexes)) {
    if (!tables.count(Upper(r[1]))) continue;
    auto it = present.find(Upper(r[0]));
    if (it != present.end() && it->second.second == Definition(r[2])) continue;
    const auto start = std::chrono::steady_clock::now();
    try {
      if (it != present.end()) Exec(db, "DROP INDEX " + Quote(it->second.first));
      Exec(db, r[2]);
    } catch (const std::exception& e) {
      throw std::runtime_error("não foi possível criar o índice " + r[0] + ": " + e.what());
    }
    report.createdIndexes.emplace_back(
        r[0], std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}

// Makes again the script's triggers and views that the file defines
// otherwise (on the tables the file holds; those it lacks are left to the
// script), and removes the indexes, triggers and views the script no longer
// declares: an older trigger left in place would go on deriving as before.
void UpgradeDerivedObjects(sqlite3* db, sqlite3* fresh, const std::map<std::string, std::string>& tables,
                           SchemaUpgradeReport& report) {
  const std::string objects =
      "SELECT type, name, tbl_name, sql FROM sqlite_master WHERE type IN ('index', 'trigger', 'view') "
      "AND sql IS NOT NULL";
  std::map<std::string, std::vector<std::string>> present, wanted;  // upper-case name -> row
  for (auto& r : Texts(db, objects)) present[Upper(r[1])] = r;
  for (auto& r : Texts(fresh, objects)) wanted[Upper(r[1])] = r;
  for (const auto& [key, p] : present) {
    if (wanted.count(key)) continue;
    try {
      Exec(db, "DROP " + Upper(p[0]) + " IF EXISTS " + Quote(p[1]));
    } catch (const std::exception& e) {
      throw std::runtime_error("não foi possível remover " + p[1] + ": " + e.what());
    }
    report.droppedObjects.push_back(p[1]);
  }
  for (const auto& [key, w] : wanted) {
    if (w[0] == "index") continue;  // UpgradeIndexes
    auto it = present.find(key);
    if (it == present.end() || Definition(it->second[3]) == Definition(w[3])) continue;
    if (w[0] == "trigger" && !tables.count(Upper(w[2]))) continue;
    try {
      Exec(db, "DROP " + Upper(it->second[0]) + " " + Quote(it->second[1]));
      Exec(db, w[3]);
    } catch (const std::exception& e) {
      throw std::runtime_error("não foi possível refazer " + w[1] + ": " + e.what());
    }
    report.replacedObjects.push_back(w[1]);
  }
}

int FileVersion(sqlite3* db) {
  auto v = Texts(db, "PRAGMA user_version");
  return v.empty() ? 0 : std::atoi(v[0][0].c_str());
}

// The ordering of text indexes the file records (PRAGMA user_version): 1,
// the stand-in's NOCASE (every later version of the schema has it too).
constexpr int kOrdemDosTextos = 1;

// Sorts the text indexes again unless the file records that they follow the
// stand-in's comparison; the seconds it took, or -1.
double UpgradeCollation(sqlite3* db) {
  if (FileVersion(db) >= kOrdemDosTextos) return -1;
  const auto start = std::chrono::steady_clock::now();
  Exec(db, "REINDEX NOCASE; PRAGMA user_version = " + std::to_string(kOrdemDosTextos) + ";");
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

SchemaUpgradeReport UpgradeSchema(sqlite3* db, const std::string& schemaScript) {
  SchemaUpgradeReport report;
  report.fromVersion = FileVersion(db);
  if (report.fromVersion > kSchemaVersion)
    throw std::runtime_error("o arquivo foi gravado por uma versão mais nova do servidor central (esquema " +
                             std::to_string(report.fromVersion) + "; esta versão conhece até o esquema " +
                             std::to_string(kSchemaVersion) +
                             ") e não foi aberto, para que nada nele seja desfeito; use a versão mais nova do "
                             "servidor central");
  report.reindexSeconds = UpgradeCollation(db);
  Connection fresh;
  if (sqlite3_open(":memory:", &fresh.db) != SQLITE_OK) throw std::runtime_error("sem memória");
  Exec(fresh.db, schemaScript);
  const std::string tables = "SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'";
  std::map<std::string, std::string> existing;  // upper-case name -> name as stored
  for (auto& r : Texts(db, tables)) existing[Upper(r[0])] = r[0];
  for (auto& r : Texts(fresh.db, tables)) {
    auto it = existing.find(Upper(r[0]));
    if (it == existing.end()) continue;
    auto wanted = Columns(fresh.db, r[0]);
    auto present = Columns(db, it->second);
    if (HasDeclaredColumns(present, wanted)) continue;
    Rebuild(db, it->second, r[1], wanted, present);
    report.rebuiltTables.push_back(it->second);
  }
  UpgradeIndexes(db, fresh.db, existing, report);
  UpgradeDerivedObjects(db, fresh.db, existing, report);
  return report;
}

void FinishUpgrade(sqlite3* db, const SchemaUpgradeReport& report) {
  if (report.fromVersion >= kSchemaVersion) return;
  // A file with no table of its own yet (a new one) has nothing to derive.
  auto rows = Texts(db, "SELECT EXISTS (SELECT 1 FROM NFE_PROCESSAMENTO) OR EXISTS (SELECT 1 FROM NFSE_PROCESSAMENTO) "
                        "OR EXISTS (SELECT 1 FROM NFE_EVENTOS)");
  if (!rows.empty() && rows[0][0] == "1") {
    Exec(db,
         "BEGIN IMMEDIATE;"
         // Every queued row is integrated again (integrating is the same
         // whatever the number of times), and the queues are looked over
         // again from their first row: rows an older trigger changed or let
         // through without marking them are taken too.
         "DELETE FROM INTEGRACAO_ESTADO;"
         "UPDATE INTEGRACAO_FILA SET INTF_SITUACAO = 'P', INTF_ERRO = NULL WHERE INTF_SITUACAO <> 'P';"
         // Every note with events has its state derived again from them
         // (events stored before the integration existed included).
         "INSERT OR IGNORE INTO INTEGRACAO_EVENTOS_NOTA (INTEV_FK_NFE) "
         "SELECT DISTINCT NFE_EVENTOS_FK_NFE FROM NFE_EVENTOS WHERE NFE_EVENTOS_FK_NFE IS NOT NULL;"
         "COMMIT;");
  }
  Exec(db, "PRAGMA user_version = " + std::to_string(kSchemaVersion));
}

}  // namespace central
