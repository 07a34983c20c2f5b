#include "central/SchemaUpgrade.h"

#include <sqlite3.h>

#include <cctype>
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
  while (sqlite3_step(st) == SQLITE_ROW) {
    std::vector<std::string> row;
    for (int i = 0; i < sqlite3_column_count(st); ++i) {
      auto t = sqlite3_column_text(st, i);
      row.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
    }
    rows.push_back(std::move(row));
  }
  sqlite3_finalize(st);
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

}  // namespace

void UpgradeSchema(sqlite3* db, const std::string& schemaScript) {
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
  }
}

}  // namespace central
