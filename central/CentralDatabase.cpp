/*
 * Opens the store: the constructor upgrades the schema on one connection and loads a catalogue of
 * tables and columns. Table, KindOf and WidthOf answer from that catalogue, and the SQL translator
 * consults it by column name alone. Read translates client SQL (cached), answers sequence requests
 * with NextValue and otherwise runs the text through ReadRows, which refuses statements that
 * write. Query does the same for SQLite text of the server's own work, reporting it to the
 * observer first. Execute takes the writers' turn before its connection, and Checkpoint keeps the
 * write-ahead log short.
 */
#include "central/CentralDatabase.h"

#include <sqlite3.h>

#include <cstdlib>
#include <mutex>

#include "central/ColumnTypes.h"
#include "central/ConnectionPool.h"
#include "central/JsonRows.h"
#include "central/SchemaUpgrade.h"
#include "central/SqliteCalls.h"
#include "central/StorageHealth.h"
#include "central/WriteTurn.h"

namespace central {

extern const char kCentralSchema[];

namespace {

// Reads come again and again with the same text: their translations are kept.
constexpr std::size_t kCachedTranslations = 1024;

}  // namespace

// A linear search comparing upper-cased names, so "nome" finds NOME; the first match wins, and
// nullptr means there is no such column.
const ColumnInfo* TableInfo::Find(const std::string& column) const {
  auto u = store::Upper(column);
  for (const auto& c : columns)
    if (store::Upper(c.name) == u) return &c;
  return nullptr;
}

CentralDatabase::CentralDatabase(const std::filesystem::path& file)
    : path_(file.string()), spoolBudget_(std::make_shared<SpoolBudget>(std::filesystem::path(), kDefaultSpoolBytes)) {
  // SQLite's memory statistics take a process-wide lock at every allocation,
  // which the request threads would queue on; they are not needed. (Only
  // possible before SQLite's first use in the process; later it is a no-op.)
  static std::once_flag once;
  std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
  Connection* c = OpenConnection();
  try {
    upgrade_ = UpgradeSchema(c->db, kCentralSchema);
  } catch (const std::exception& e) {
    throw std::runtime_error("não foi possível preparar o banco " + path_ + ": " + e.what());
  }
  LoadTables(c->db);
  Release(c);
}

CentralDatabase::~CentralDatabase() = default;

void CentralDatabase::LoadTables(sqlite3* db) {
  store::Statement names;
  store::Prepare(db, "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'", names);
  std::vector<std::string> list;
  int rc;
  while ((rc = sqlite3_step(names.st)) == SQLITE_ROW)
    list.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(names.st, 0)));
  // A step that ends other than in SQLITE_DONE is an error, thrown by FailSql rather than giving a
  // partial list.
  if (rc != SQLITE_DONE) store::FailSql(db, rc);
  std::map<std::string, int> seen;
  for (const auto& t : list) {
    TableInfo info;
    info.name = t;
    store::Statement cols;
    store::Prepare(db, "PRAGMA table_info(\"" + t + "\")", cols);
    while ((rc = sqlite3_step(cols.st)) == SQLITE_ROW) {
      ColumnInfo c;
      c.name = reinterpret_cast<const char*>(sqlite3_column_text(cols.st, 1));
      auto d = sqlite3_column_text(cols.st, 2);
      // A column declared without a type gives a null type, taken as empty text.
      c.declType = store::Upper(d ? reinterpret_cast<const char*>(d) : "");
      c.kind = store::KindOfDecl(c.declType);
      auto paren = c.declType.find('(');
      if (c.declType.find("CHAR") != std::string::npos) {
        // The width is the number after '(' in a CHAR type: VARCHAR(60) gives 60, while a plain
        // VARCHAR or TEXT keeps 0.
        if (paren != std::string::npos) c.width = std::atoi(c.declType.c_str() + paren + 1);
      }
      if (c.kind == ColumnKind::Number) {
        // Whole numbers: any type containing INT, or beginning with BIT.
        c.integer = c.declType.find("INT") != std::string::npos || c.declType.rfind("BIT", 0) == 0;
        // NUMERIC(15,2) gives precision 15 and scale 2, and NUMERIC(10) gives scale 0. A precision
        // outside 1..38 or a scale outside 0..precision clears both, as if the column had neither.
        if ((c.declType.rfind("NUMERIC", 0) == 0 || c.declType.rfind("DECIMAL", 0) == 0) && paren != std::string::npos) {
          c.precision = std::atoi(c.declType.c_str() + paren + 1);
          auto comma = c.declType.find(',', paren);
          c.scale = comma == std::string::npos ? 0 : std::atoi(c.declType.c_str() + comma + 1);
          if (c.precision <= 0 || c.precision > 38 || c.scale < 0 || c.scale > c.precision) c.precision = c.scale = 0;
        }
      }
      auto key = store::Upper(c.name);
      // Kinds and widths are kept by column name across all tables, because the translator knows
      // no table. A name whose kind differs between tables becomes Unknown; one whose widths
      // differ (VARCHAR(60) in one table, VARCHAR(100) in another) becomes 0, unlimited.
      auto it = columnKinds_.find(key);
      if (it == columnKinds_.end())
        columnKinds_[key] = c.kind;
      else if (it->second != c.kind)
        it->second = ColumnKind::Unknown;
      auto width = columnWidths_.find(key);
      if (width == columnWidths_.end())
        columnWidths_[key] = c.width;
      else if (width->second != c.width)
        width->second = 0;
      info.columns.push_back(std::move(c));
    }
    if (rc != SQLITE_DONE) store::FailSql(db, rc);
    // Keyed in upper case, so Table finds a table whatever the letter case of the request.
    tables_[store::Upper(t)] = std::move(info);
  }
}

const TableInfo& CentralDatabase::Table(const std::string& name) const {
  auto it = tables_.find(store::Upper(name));
  // SEQUENCIA_ID is answered as if it did not exist, although it is a table of the file.
  if (it == tables_.end() || store::Upper(name) == "SEQUENCIA_ID") store::Fail(400, "tabela inexistente: " + name);
  return it->second;
}

ColumnKind CentralDatabase::KindOf(const std::string& upperColumn) const {
  auto it = columnKinds_.find(upperColumn);
  return it == columnKinds_.end() ? ColumnKind::Unknown : it->second;
}

int CentralDatabase::WidthOf(const std::string& upperColumn) const {
  auto it = columnWidths_.find(upperColumn);
  return it == columnWidths_.end() ? 0 : it->second;
}

TranslatedSql CentralDatabase::Translate(const std::string& sqlServerText) {
  {
    std::lock_guard<std::mutex> lock(translationsMutex_);
    auto it = translations_.find(sqlServerText);
    // The lock is held only for the lookup and the insert; the translation itself runs unlocked.
    // Two threads may therefore translate the same text at once, and emplace keeps the first
    // result.
    if (it != translations_.end()) return it->second;
  }
  TranslatedSql t;
  try {
    t = TranslateSql(
        sqlServerText, [this](const std::string& c) { return KindOf(c); },
        [this](const std::string& c) { return WidthOf(c); });
  } catch (const SqlTranslationError& e) {
    // A translation error is the client's, so it becomes a 400.
    store::Fail(400, e.what());
  }
  std::lock_guard<std::mutex> lock(translationsMutex_);
  // At 1024 texts the whole cache is dropped rather than one entry, which keeps it bounded without
  // tracking use.
  if (translations_.size() >= kCachedTranslations) translations_.clear();
  translations_.emplace(sqlServerText, t);
  return t;
}

nlohmann::ordered_json CentralDatabase::Read(const std::string& sqlServerText) {
  TranslatedSql t = Translate(sqlServerText);
  // A sequence request runs no SQL: it gives one row whose only member, under the requested alias,
  // is the sequence's next value.
  if (t.sequence) {
    auto row = nlohmann::ordered_json::object();
    row[t.sequenceAlias] = NextValue(*t.sequence);
    return nlohmann::ordered_json::array({row});
  }
  return ReadRows(t.sql, {});
}

nlohmann::ordered_json CentralDatabase::Query(const std::string& sql, const std::vector<std::string>& params) {
  Observe(sql);
  return ReadRows(sql, params);
}

nlohmann::ordered_json CentralDatabase::ReadRows(const std::string& sql, const std::vector<std::string>& params) {
  Lease lease(*this);
  sqlite3_stmt* st = lease.connection().Prepared(sql);
  store::Reused reset{st};
  // sqlite3_stmt_readonly is false for any statement that would change the database, so writing
  // text is refused before it runs.
  if (!sqlite3_stmt_readonly(st)) store::Fail(400, "somente leituras são aceitas");
  for (size_t i = 0; i < params.size(); ++i)
    sqlite3_bind_text(st, static_cast<int>(i + 1), params[i].c_str(), static_cast<int>(params[i].size()),
                      SQLITE_STATIC);
  return store::Rows(lease.get(), st);
}

void CentralDatabase::Execute(const std::string& script) {
  // The writers' turn comes before the connection, so a writer waiting behind another holds no
  // pooled connection meanwhile.
  WriteTurn turn(*this);
  Lease lease(*this);
  store::RunSql(lease.get(), script.c_str());
}

void CentralDatabase::Checkpoint() {
  std::error_code ec;
  auto wal = std::filesystem::file_size(path_ + "-wal", ec);
  // A missing log (an error from file_size), or one below kWalCheckpointBytes, needs nothing.
  if (ec || wal < kWalCheckpointBytes) return;
  Lease lease(*this);
  // The log is copied into the database first without stopping anyone
  // (writers go on adding to it meanwhile); the truncation, which holds the
  // writers, then copies only what came in the meantime.
  int rc = sqlite3_wal_checkpoint_v2(lease.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  // rc & 0xFF is the primary code of an extended result. SQLITE_BUSY only means another connection
  // held on, and is not a disk failure.
  if (rc != SQLITE_OK && (rc & 0xFF) != SQLITE_BUSY) {
    // The disk refused the copy: said in the log (once per state), and the
    // next call tries again.
    store::NoteDiskFailure(rc & 0xFF);
    return;
  }
  // Readers still on the log make the truncation give up quickly; writers
  // wait meanwhile, so the wait stays short and the next call tries again.
  QueryLimit limit(std::chrono::milliseconds(250));
  rc = sqlite3_wal_checkpoint_v2(lease.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  const int primary = rc & 0xFF;
  // BUSY, LOCKED and INTERRUPT come from other connections or the time bound rather than the disk,
  // and are left to the next call.
  if (rc != SQLITE_OK && primary != SQLITE_BUSY && primary != SQLITE_LOCKED && primary != SQLITE_INTERRUPT)
    store::NoteDiskFailure(primary);
}

void CentralDatabase::SetStatementObserver(std::function<void(const std::string&)> observer) {
  std::lock_guard<std::mutex> lock(observerMutex_);
  observer_ = std::move(observer);
  // observing_ mirrors whether an observer is set, so Observe skips the mutex entirely when none
  // is.
  observing_ = static_cast<bool>(observer_);
}

void CentralDatabase::Observe(const std::string& sql) {
  if (!observing_.load(std::memory_order_relaxed)) return;
  std::lock_guard<std::mutex> lock(observerMutex_);
  if (observer_) observer_(sql);
}

}  // namespace central
