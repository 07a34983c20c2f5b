// The writes of the program's records (PUT, POST, DELETE): a record bound
// to its table's columns, keys as (column, value) pairs.
#include <sqlite3.h>

#include "central/ConnectionPool.h"
#include "central/RecordBinder.h"
#include "central/SqliteCalls.h"
#include "central/WriteTurn.h"

namespace central {
namespace {

using store::Fail;

// Pairs each member of the JSON object with its column, in the object's order; that order fixes
// the parameter numbers in Insert and Update.
std::vector<std::pair<const ColumnInfo*, const nlohmann::json*>> Members(const TableInfo& t,
                                                                        const nlohmann::json& record) {
  if (!record.is_object()) Fail(400, "o corpo do pedido não é um objeto JSON");
  std::vector<std::pair<const ColumnInfo*, const nlohmann::json*>> out;
  for (auto it = record.begin(); it != record.end(); ++it) {
    auto* c = t.Find(it.key());
    // A misspelt name would silently leave its column empty: the write is refused.
    if (!c) Fail(400, "campo inexistente na tabela " + t.name + ": " + it.key());
    // Refused when two member names resolve to the same column, which would otherwise appear twice
    // in the statement.
    for (const auto& m : out)
      if (m.first == c) Fail(400, "campo repetido no registro: " + it.key());
    out.emplace_back(c, &it.value());
  }
  // An empty object is refused here before any statement is built.
  if (out.empty()) Fail(400, "o registro não traz nenhum campo da tabela " + t.name);
  return out;
}

// Numbers the parameters from firstParam, so in Update the key parameters follow the SET ones;
// with two members, the first key is ?3.
std::string WhereKeys(const TableInfo& t, const std::vector<std::pair<std::string, std::string>>& keys,
                      int firstParam) {
  std::string w;
  for (size_t i = 0; i < keys.size(); ++i) {
    auto* c = t.Find(keys[i].first);
    if (!c) Fail(400, "campo chave inexistente na tabela " + t.name + ": " + keys[i].first);
    w += (i ? " AND \"" : " WHERE \"") + c->name + "\" = ?" + std::to_string(firstParam + i);
  }
  return w;
}

// Joins the keys as "name = value" with " e " between them, for the 404 message.
std::string KeyText(const std::vector<std::pair<std::string, std::string>>& keys) {
  std::string s;
  for (const auto& k : keys) s += (s.empty() ? "" : " e ") + k.first + " = " + k.second;
  return s;
}

// Key values are always bound as text, with SQLITE_TRANSIENT so SQLite keeps its own copy.
void BindKeys(sqlite3_stmt* st, const std::vector<std::pair<std::string, std::string>>& keys, int first) {
  for (size_t i = 0; i < keys.size(); ++i)
    sqlite3_bind_text(st, first + static_cast<int>(i), keys[i].second.c_str(),
                      static_cast<int>(keys[i].second.size()), SQLITE_TRANSIENT);
}

}  // namespace

bool CentralDatabase::Insert(const std::string& table, const nlohmann::json& record) {
  const auto& t = Table(table);
  auto members = Members(t, record);
  std::string cols, marks;
  for (size_t i = 0; i < members.size(); ++i) {
    cols += (i ? ", \"" : "\"") + members[i].first->name + "\"";
    marks += (i ? ", ?" : "?") + std::to_string(i + 1);
  }
  // The statement is prepared and every value is bound before WriteTurn is constructed, so a
  // refused value throws before the write turn is taken.
  Lease lease(*this);
  store::Statement s;
  store::Prepare(lease.get(), "INSERT INTO \"" + t.name + "\" (" + cols + ") VALUES (" + marks + ")", s);
  store::RecordBinder binder(s.st);
  for (size_t i = 0; i < members.size(); ++i)
    binder.Bind(static_cast<int>(i + 1), *members[i].first, *members[i].second);
  WriteTurn turn(*this);
  store::StepWrite(lease.get(), s.st);
  // Reads the change count from the same leased connection that ran the statement.
  return sqlite3_changes(lease.get()) > 0;
}

int CentralDatabase::Update(const std::string& table,
                            const std::vector<std::pair<std::string, std::string>>& keys,
                            const nlohmann::json& record) {
  const auto& t = Table(table);
  auto members = Members(t, record);
  std::string set;
  for (size_t i = 0; i < members.size(); ++i)
    set += (i ? ", \"" : "\"") + members[i].first->name + "\" = ?" + std::to_string(i + 1);
  auto where = WhereKeys(t, keys, static_cast<int>(members.size()) + 1);
  Lease lease(*this);
  store::Statement s;
  store::Prepare(lease.get(), "UPDATE \"" + t.name + "\" SET " + set + where, s);
  store::RecordBinder binder(s.st);
  for (size_t i = 0; i < members.size(); ++i)
    binder.Bind(static_cast<int>(i + 1), *members[i].first, *members[i].second);
  BindKeys(s.st, keys, static_cast<int>(members.size()) + 1);
  WriteTurn turn(*this);
  store::StepWrite(lease.get(), s.st);
  int n = sqlite3_changes(lease.get());
  // When no row matches the keys, the update is reported as 404 rather than as zero changes.
  if (n == 0) Fail(404, "nenhum registro de " + t.name + " com " + KeyText(keys));
  return n;
}

int CentralDatabase::Delete(const std::string& table,
                            const std::vector<std::pair<std::string, std::string>>& keys) {
  const auto& t = Table(table);
  // Delete binds only keys, so its parameters start at 1.
  auto where = WhereKeys(t, keys, 1);
  Lease lease(*this);
  store::Statement s;
  store::Prepare(lease.get(), "DELETE FROM \"" + t.name + "\"" + where, s);
  BindKeys(s.st, keys, 1);
  WriteTurn turn(*this);
  store::StepWrite(lease.get(), s.st);
  int n = sqlite3_changes(lease.get());
  if (n == 0) Fail(404, "nenhum registro de " + t.name + " com " + KeyText(keys));
  return n;
}

}  // namespace central
