#pragma once
// A connection of the stand-in's pool, with the statements it keeps
// prepared, and the lease that lends it to one piece of work.
#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "central/CentralDatabase.h"

namespace central {

// The write-ahead log is truncated once it outgrows this.
constexpr std::uintmax_t kWalCheckpointBytes = 4u * 1024 * 1024;

namespace store {
// The server's text rules on a connection: its case-folding collation (the
// order the indexes were built in), LIKE and LEN.
void RegisterServerFunctions(sqlite3* db);
}  // namespace store

// A pooled connection with the statements it has prepared for reads.
struct CentralDatabase::Connection {
  sqlite3* db = nullptr;
  std::unordered_map<std::string, sqlite3_stmt*> statements;

  ~Connection() {
    for (auto& [sql, st] : statements) sqlite3_finalize(st);
    sqlite3_close_v2(db);
  }

  // The prepared statement of `sql`, made on first use.
  sqlite3_stmt* Prepared(const std::string& sql);
};

class CentralDatabase::Lease {
 public:
  explicit Lease(CentralDatabase& owner) : owner_(owner), c_(owner.Acquire()) {}
  ~Lease() { owner_.Release(c_); }
  sqlite3* get() const { return c_->db; }
  Connection& connection() const { return *c_; }

 private:
  CentralDatabase& owner_;
  Connection* c_;
};

}  // namespace central
