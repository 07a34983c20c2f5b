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

std::string Literal(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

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

// A table name the file does not use yet, made from `base`.
std::string FreeTableName(sqlite3* db, const std::string& base) {
  for (int n = 0;; ++n) {
    const std::string name = n == 0 ? base : base + std::to_string(n);
    if (Texts(db, "SELECT 1 FROM sqlite_master WHERE upper(name) = upper(" + Literal(name) + ")").empty()) return name;
  }
}

// Renames alter only the table they name (and its indexes), not the
// definitions of other objects that mention it, while this lives.
class TableRenamesAlone {
 public:
  explicit TableRenamesAlone(sqlite3* db) : db_(db) { Exec(db_, "PRAGMA legacy_alter_table = ON"); }
  ~TableRenamesAlone() { sqlite3_exec(db_, "PRAGMA legacy_alter_table = OFF", nullptr, nullptr, nullptr); }
  TableRenamesAlone(const TableRenamesAlone&) = delete;
  TableRenamesAlone& operator=(const TableRenamesAlone&) = delete;

 private:
  sqlite3* db_;
};

// The table made again with the script's definition, word for word: the
// old one is put aside under a name of its own, the new one made and given
// its rows, and the old one dropped with its indexes. (No trigger or view
// reads the table meanwhile: they were removed before, and the script makes
// them again.)
void Rebuild(sqlite3* db, const std::string& table, const std::string& createSql, const std::vector<Column>& wanted,
             const std::vector<Column>& present) {
  try {
    const std::string old = FreeTableName(db, table + "__anterior");
    {
      TableRenamesAlone alone(db);
      Exec(db, "ALTER TABLE " + Quote(table) + " RENAME TO " + Quote(old));
    }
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
  } catch (const std::exception& e) {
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

// The file's indexes, triggers and views by upper-case name: (type, name,
// table, definition).
using Objects = std::map<std::string, std::vector<std::string>>;
Objects DerivedObjects(sqlite3* db) {
  Objects out;
  for (auto& r : Texts(db, "SELECT type, name, tbl_name, sql FROM sqlite_master WHERE type IN ('index', 'trigger', "
                           "'view') AND sql IS NOT NULL"))
    out[Upper(r[1])] = r;
  return out;
}

// Notes in the report the triggers and views the file defines otherwise
// than the script, and the indexes, triggers and views the script no longer
// declares; true when there is any.
bool NoteDerivedChanges(const Objects& present, const Objects& wanted, SchemaUpgradeReport& report) {
  for (const auto& [key, p] : present) {
    auto it = wanted.find(key);
    if (it == wanted.end())
      report.droppedObjects.push_back(p[1]);
    else if (p[0] != "index" && (it->second[0] != p[0] || Definition(it->second[3]) != Definition(p[3])))
      report.replacedObjects.push_back(it->second[1]);
  }
  return !report.droppedObjects.empty() || !report.replacedObjects.empty();
}

// Removes every trigger and view of the file: none may read a table while
// it is rebuilt (SQLite checks them all when a table is renamed), and an
// older trigger left in place would go on deriving as before. The script
// makes its own again.
void DropTriggersAndViews(sqlite3* db, const Objects& present) {
  for (const auto& [key, p] : present) {
    if (p[0] == "index") continue;
    try {
      Exec(db, "DROP " + Upper(p[0]) + " IF EXISTS " + Quote(p[1]));
    } catch (const std::exception& e) {
      throw std::runtime_error("não foi possível remover " + p[1] + ": " + e.what());
    }
  }
}

// Makes the script's indexes on the tables the file holds (`tables`, by
// upper-case name): those missing, and those the file defines otherwise;
// removes those the script no longer declares.
void UpgradeIndexes(sqlite3* db, const Objects& wanted, const std::map<std::string, std::string>& tables,
                    SchemaUpgradeReport& report) {
  Objects present = DerivedObjects(db);
  for (const auto& [key, p] : present) {
    if (p[0] != "index" || wanted.count(key)) continue;
    try {
      Exec(db, "DROP INDEX IF EXISTS " + Quote(p[1]));
    } catch (const std::exception& e) {
      throw std::runtime_error("não foi possível remover " + p[1] + ": " + e.what());
    }
  }
  for (const auto& [key, w] : wanted) {
    if (w[0] != "index" || !tables.count(Upper(w[2]))) continue;
    auto it = present.find(key);
    if (it != present.end() && it->second[0] == "index" && Definition(it->second[3]) == Definition(w[3])) continue;
    const auto start = std::chrono::steady_clock::now();
    try {
      if (it != present.end()) Exec(db, "DROP " + Upper(it->second[0]) + " IF EXISTS " + Quote(it->second[1]));
      Exec(db, w[3]);
    } catch (const std::exception& e) {
      throw std::runtime_error("não foi possível criar o índice " + w[1] + ": " + e.what());
    }
    report.createdIndexes.emplace_back(
        w[1], std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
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
double UpgradeCollation(sqlite3* db, int fileVersion) {
  if (fileVersion >= kOrdemDosTextos) return -1;
  const auto start = std::chrono::steady_clock::now();
  Exec(db, "REINDEX NOCASE");
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// What the schema derives from the rows, derived again from every row.
void DeriveAgain(sqlite3* db) {
  // A file with no table of its own yet (a new one) has nothing to derive.
  auto rows = Texts(db, "SELECT EXISTS (SELECT 1 FROM NFE_PROCESSAMENTO) OR EXISTS (SELECT 1 FROM NFSE_PROCESSAMENTO) "
                        "OR EXISTS (SELECT 1 FROM NFE_EVENTOS)");
  if (rows.empty() || rows[0][0] != "1") return;
  Exec(db,
       // Every queued row is integrated again (integrating is the same
       // whatever the number of times), and the queues are looked over
       // again from their first row: rows an older trigger changed or let
       // through without marking them are taken too.
       "DELETE FROM INTEGRACAO_ESTADO;"
       "UPDATE INTEGRACAO_FILA SET INTF_SITUACAO = 'P', INTF_ERRO = NULL WHERE INTF_SITUACAO <> 'P';"
       // Every note with events has its state derived again from them
       // (events stored before the integration existed included).
       "INSERT OR IGNORE INTO INTEGRACAO_EVENTOS_NOTA (INTEV_FK_NFE) "
       "SELECT DISTINCT NFE_EVENTOS_FK_NFE FROM NFE_EVENTOS WHERE NFE_EVENTOS_FK_NFE IS NOT NULL;");
}

// A file of a newer stand-in is not touched: its tables would be taken back
// to this version's.
void RefuseNewer(int fileVersion) {
  if (fileVersion > kSchemaVersion)
    throw std::runtime_error("o arquivo foi gravado por uma versão mais nova do servidor central (esquema " +
                             std::to_string(fileVersion) + "; esta versão conhece até o esquema " +
                             std::to_string(kSchemaVersion) +
                             ") e não foi aberto, para que nada nele seja desfeito; use a versão mais nova do "
                             "servidor central");
}

// The upgrade's steps once its transaction is open.
void Upgrade(sqlite3* db, const std::string& schemaScript, const TableRebuilt& tableRebuilt,
             SchemaUpgradeReport& report) {
  report.reindexSeconds = UpgradeCollation(db, report.fromVersion);
  Connection fresh;
  if (sqlite3_open(":memory:", &fresh.db) != SQLITE_OK) throw std::runtime_error("sem memória");
  Exec(fresh.db, schemaScript);

  // What differs from the script.
  const std::string tables = "SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'";
  std::map<std::string, std::string> existing;  // upper-case name -> name as stored
  for (auto& r : Texts(db, tables)) existing[Upper(r[0])] = r[0];
  struct Rebuilt {
    std::string name, createSql;
    std::vector<Column> wanted, present;
  };
  std::vector<Rebuilt> rebuilds;
  for (auto& r : Texts(fresh.db, tables)) {
    auto it = existing.find(Upper(r[0]));
    if (it == existing.end()) continue;
    auto wanted = Columns(fresh.db, r[0]);
    auto present = Columns(db, it->second);
    if (!HasDeclaredColumns(present, wanted))
      rebuilds.push_back({it->second, r[1], std::move(wanted), std::move(present)});
  }
  const Objects present = DerivedObjects(db), wanted = DerivedObjects(fresh.db);
  const bool derivedDiffer = NoteDerivedChanges(present, wanted, report);

  if (report.fromVersion < kSchemaVersion || derivedDiffer || !rebuilds.empty()) DropTriggersAndViews(db, present);
  for (const auto& t : rebuilds) {
    Rebuild(db, t.name, t.createSql, t.wanted, t.present);
    report.rebuiltTables.push_back(t.name);
    if (tableRebuilt) tableRebuilt(t.name);
  }
  UpgradeIndexes(db, wanted, existing, report);
  Exec(db, schemaScript);
  if (report.fromVersion < kSchemaVersion) {
    DeriveAgain(db);
    Exec(db, "PRAGMA user_version = " + std::to_string(kSchemaVersion));
  }
}

}  // namespace

SchemaUpgradeReport UpgradeSchema(sqlite3* db, const std::string& schemaScript, const TableRebuilt& tableRebuilt) {
  SchemaUpgradeReport report;
  RefuseNewer(FileVersion(db));
  // The log's mode cannot change inside a transaction.
  Exec(db, "PRAGMA journal_mode=WAL");
  Exec(db, "BEGIN IMMEDIATE");
  try {
    // Read under the write lock, which the whole upgrade holds.
    report.fromVersion = FileVersion(db);
    RefuseNewer(report.fromVersion);
    Upgrade(db, schemaScript, tableRebuilt, report);
    Exec(db, "COMMIT");
  } catch (...) {
    // Undoes all of it (after some failures, such as a full disk, SQLite
    // has undone it already).
    if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
  return report;
}

}  // namespace central
