#include "central/ConnectionPool.h"

#include <memory>

#include "central/LikeEngine.h"
#include "central/QueryLimit.h"
#include "central/SqlServerText.h"
#include "central/SqliteCalls.h"

namespace central {
namespace {

// Reads kept prepared per connection.
constexpr std::size_t kCachedStatements = 128;

}  // namespace

sqlite3_stmt* CentralDatabase::Connection::Prepared(const std::string& sql) {
  auto it = statements.find(sql);
  if (it != statements.end()) return it->second;
  if (statements.size() >= kCachedStatements) {
    for (auto& [text, st] : statements) sqlite3_finalize(st);
    statements.clear();
  }
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v3(db, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr) !=
      SQLITE_OK) {
    sqlite3_finalize(st);
    store::Fail(400, sqlite3_errmsg(db));
  }
  if (!st) store::Fail(400, "consulta vazia");
  statements.emplace(sql, st);
  return st;
}

namespace store {

void RegisterServerFunctions(sqlite3* db) {
  sqlite3_create_collation(db, "NOCASE", SQLITE_UTF8, nullptr, CompareFolded);
  sqlite3_create_function(db, "like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, LikeFunction, nullptr, nullptr);
  sqlite3_create_function(db, "like", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, LikeFunction, nullptr, nullptr);
  sqlite3_create_function(db, kLenFunction, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, LenFunction, nullptr,
                          nullptr);
}

}  // namespace store

CentralDatabase::Connection* CentralDatabase::OpenConnection() {
  auto c = std::make_unique<Connection>();
  int rc = sqlite3_open_v2(path_.c_str(), &c->db,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    std::string msg = c->db ? sqlite3_errmsg(c->db) : "sem memória";
    throw std::runtime_error("não foi possível abrir o banco " + path_ + ": " + msg);
  }
  sqlite3* db = c->db;
  sqlite3_busy_handler(db, store::OnBusy, nullptr);
  sqlite3_progress_handler(db, 1000, store::OnProgress, nullptr);
  // A write is acknowledged only once it is on the disk: FULL makes each
  // commit wait for the log's sync, so a power cut or a crash of the
  // machine cannot take back what a client was told is done (NORMAL may
  // lose the last commits in WAL mode). The log is cut back to the given
  // size whenever it is emptied.
  const std::string setup = "PRAGMA synchronous=FULL; PRAGMA foreign_keys=OFF; PRAGMA journal_size_limit=" +
                            std::to_string(kWalCheckpointBytes) + ";";
  char* err = nullptr;
  rc = sqlite3_exec(db, setup.c_str(), nullptr, nullptr, &err);
  std::string why = err ? err : "";
  sqlite3_free(err);
  if (rc != SQLITE_OK || store::Synchronous(db) != store::kSynchronousFull) {
    throw std::runtime_error("não foi possível preparar o banco " + path_ + " para gravações duráveis" +
                             (why.empty() ? std::string() : ": " + why));
  }
  store::RegisterServerFunctions(db);
  std::lock_guard<std::mutex> lock(poolMutex_);
  all_.push_back(std::move(c));
  return all_.back().get();
}

CentralDatabase::Connection* CentralDatabase::Acquire() {
  {
    std::lock_guard<std::mutex> lock(poolMutex_);
    if (!idle_.empty()) {
      auto* c = idle_.back();
      idle_.pop_back();
      return c;
    }
  }
  return OpenConnection();
}

void CentralDatabase::Release(Connection* c) {
  std::lock_guard<std::mutex> lock(poolMutex_);
  idle_.push_back(c);
}

}  // namespace central
