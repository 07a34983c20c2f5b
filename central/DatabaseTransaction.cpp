/*
 * Runs one write transaction of the database: the constructor takes a write turn and a pooled
 * connection and begins at once, Query and Run execute statements through the connection's
 * prepared-statement cache, and Insert, Update and NextValue build their SQL from a table's column
 * information. Part wraps work in a savepoint that is undone on error. Commit ends the
 * transaction; a Transaction destroyed without it rolls back, so every path out leaves the
 * connection with no open transaction.
 */
#include <sqlite3.h>

#include "central/ConnectionPool.h"
#include "central/JsonRows.h"
#include "central/Sequences.h"
#include "central/SqliteCalls.h"
#include "central/StorageHealth.h"
#include "central/WriteTurn.h"

namespace central {
namespace {

// Binds each value by its variant type to numbered parameters starting at `first`, e.g. first=1
// fills ?1, ?2, …. Text and bytes are bound SQLITE_STATIC, so SQLite keeps pointers into `params`,
// which must stay alive until the statement has been stepped; Query and Run keep them alive for
// the whole call. Any other variant alternative binds NULL.
void BindValues(sqlite3_stmt* st, const std::vector<SqlValue>& params, int first = 1) {
  for (size_t i = 0; i < params.size(); ++i) {
    const int idx = first + static_cast<int>(i);
    const auto& v = params[i];
    if (auto n = std::get_if<std::int64_t>(&v)) {
      sqlite3_bind_int64(st, idx, *n);
    } else if (auto d = std::get_if<double>(&v)) {
      sqlite3_bind_double(st, idx, *d);
    } else if (auto t = std::get_if<std::string>(&v)) {
      sqlite3_bind_text64(st, idx, t->data(), t->size(), SQLITE_STATIC, SQLITE_UTF8);
    } else if (auto b = std::get_if<SqlBytes>(&v)) {
      sqlite3_bind_blob64(st, idx, b->data.data(), b->data.size(), SQLITE_STATIC);
    } else {
      sqlite3_bind_null(st, idx);
    }
  }
}

// The first `width` characters of a UTF-8 text.
std::string CutChars(const std::string& s, int width) {
  // Counts lead bytes only, skipping 10xxxxxx continuation bytes, and cuts just before the lead
  // byte of character number width+1. For "ação" with width 2, the lead bytes sit at 0, 1, 3 and
  // 5; at byte 3 the count reaches 2, so the result is bytes 0..2, "aç". A text of width
  // characters or fewer comes back whole.
  int chars = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && chars++ == width) return s.substr(0, i);
  }
  return s;
}

}  // namespace

CentralDatabase::Transaction::Transaction(CentralDatabase& db)
    : db_(db), turn_(std::make_unique<WriteTurn>(db)), lease_(std::make_unique<Lease>(db)) {
  // IMMEDIATE takes the write lock at the start, so a later write in this transaction cannot fail
  // for want of upgrading a read lock.
  store::RunSql(lease_->get(), "BEGIN IMMEDIATE");
}

CentralDatabase::Transaction::~Transaction() {
  // Destructors must not throw, so the rollback's result is ignored.
  if (!done_) sqlite3_exec(lease_->get(), "ROLLBACK", nullptr, nullptr, nullptr);
}

nlohmann::ordered_json CentralDatabase::Transaction::Query(const std::string& sql,
                                                           const std::vector<SqlValue>& params) {
  db_.Observe(sql);
  store::Reused s{lease_->connection().Prepared(sql)};
  BindValues(s.st, params);
  // The rows come back as JSON, read from the cached statement.
  return store::Rows(lease_->get(), s.st);
}

int CentralDatabase::Transaction::Run(const std::string& sql, const std::vector<SqlValue>& params) {
  db_.Observe(sql);
  store::Reused s{lease_->connection().Prepared(sql)};
  BindValues(s.st, params);
  store::StepWrite(lease_->get(), s.st);
  // sqlite3_changes counts only the rows changed by this last statement.
  return sqlite3_changes(lease_->get());
}

// Each field name is looked up in the table and replaced by the column's own spelling. Text is cut
// to the column's width in characters when a width is set. An unknown field fails with 400 before
// any SQL runs.
SqlFields CentralDatabase::Transaction::Fitted(const TableInfo& t, const SqlFields& fields) const {
  SqlFields out;
  for (const auto& [name, value] : fields) {
    const ColumnInfo* c = t.Find(name);
    if (!c) store::Fail(400, "campo inexistente na tabela " + t.name + ": " + name);
    const auto* text = std::get_if<std::string>(&value);
    out.emplace_back(c->name, text && c->width > 0 ? SqlValue(CutChars(*text, c->width)) : value);
  }
  return out;
}

// With fields A and B this runs INSERT INTO "T" ("A", "B") VALUES (?1, ?2) and returns the rowid
// SQLite assigned to the new row.
std::int64_t CentralDatabase::Transaction::Insert(const std::string& table, const SqlFields& fields) {
  const TableInfo& t = db_.Table(table);
  const SqlFields f = Fitted(t, fields);
  std::string cols, marks;
  std::vector<SqlValue> values;
  for (size_t i = 0; i < f.size(); ++i) {
    cols += (i ? ", \"" : "\"") + f[i].first + "\"";
    marks += (i ? ", ?" : "?") + std::to_string(i + 1);
    values.push_back(f[i].second);
  }
  Run("INSERT INTO \"" + t.name + "\" (" + cols + ") VALUES (" + marks + ")", values);
  return sqlite3_last_insert_rowid(lease_->get());
}

int CentralDatabase::Transaction::Update(const std::string& table, const SqlFields& fields, const std::string& where,
                                         const std::vector<SqlValue>& whereParams) {
  const TableInfo& t = db_.Table(table);
  const SqlFields f = Fitted(t, fields);
  // No fields means no UPDATE is run at all, and zero rows are reported.
  if (f.empty()) return 0;
  std::string set;
  std::vector<SqlValue> values;
  for (size_t i = 0; i < f.size(); ++i) {
    // Two fields give "A" = ?1, "B" = ?2, so a condition "ID = ?" binds whereParams[0] as ?3.
    set += (i ? ", \"" : "\"") + f[i].first + "\" = ?" + std::to_string(i + 1);
    values.push_back(f[i].second);
  }
  // Plain "?" marks of the condition take the numbers after the values'.
  values.insert(values.end(), whereParams.begin(), whereParams.end());
  return Run("UPDATE \"" + t.name + "\" SET " + set + " WHERE " + where, values);
}

std::int64_t CentralDatabase::Transaction::NextValue(const std::string& sequence, const std::string& table,
                                                    const std::string& keyColumn) {
  // With no table, the sequence's next value is returned unchecked.
  if (table.empty()) return store::NextValueOn(lease_->get(), sequence);
  const TableInfo& t = db_.Table(table);
  const ColumnInfo* key = t.Find(keyColumn);
  if (!key) store::Fail(400, "campo chave inexistente na tabela " + t.name + ": " + keyColumn);
  const std::string taken = "SELECT 1 AS X FROM \"" + t.name + "\" WHERE \"" + key->name + "\" = ? LIMIT 1";
  // Draws from the sequence until a value is not already used in the key column. If 5 is taken, 6
  // is drawn next, and so on; each draw advances the sequence.
  for (;;) {
    const std::int64_t v = store::NextValueOn(lease_->get(), sequence);
    if (Query(taken, {v}).empty()) return v;
  }
}

// Runs work under a savepoint so a failure undoes only this part. The undo runs only if the
// transaction is still open, since an error may already have ended it. The exception is always
// rethrown.
void CentralDatabase::Transaction::Part(const std::function<void()>& work) {
  sqlite3* db = lease_->get();
  store::RunSql(db, "SAVEPOINT parte");
  try {
    work();
  } catch (...) {
    if (Open()) {
      store::RunSql(db, "ROLLBACK TO parte");
      store::RunSql(db, "RELEASE parte");
    }
    throw;
  }
  store::RunSql(db, "RELEASE parte");
}

// True while Commit has not run and SQLite is outside autocommit, that is, while a transaction is
// really active.
bool CentralDatabase::Transaction::Open() const { return !done_ && !sqlite3_get_autocommit(lease_->get()); }

void CentralDatabase::Transaction::Commit() {
  // done_ is set only after COMMIT succeeds; if COMMIT throws, the destructor still rolls back.
  store::RunSql(lease_->get(), "COMMIT");
  done_ = true;
  store::NoteWriteDone();
}

}  // namespace central
