#pragma once
// LIKE as SQL Server matches: letters without case, "_", "%", character
// sets and ranges ("[a-f]", "[^0-9]"), ESCAPE; installed on each connection
// as SQLite's like().
#include <sqlite3.h>

namespace central::store {

void LikeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv);

}  // namespace central::store
