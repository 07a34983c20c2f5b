#pragma once
// The next value of a sequence of SEQUENCIA_ID, taken on a connection that
// holds the write lock (its own statement, or a transaction).
#include <sqlite3.h>

#include <cstdint>
#include <string>

namespace central::store {

std::int64_t NextValueOn(sqlite3* db, const std::string& sequence);

}  // namespace central::store
