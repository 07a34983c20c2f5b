#pragma once
// How the server compares and measures texts: its collation (letters
// without case, accents after the base letter, trailing blanks ignored) and
// LEN, installed on each connection.
#include <sqlite3.h>

namespace central::store {

// The NOCASE collation of the stand-in's connections.
int CompareFolded(void*, int la, const void* a, int lb, const void* b);

// LEN as SQL Server counts: characters of the text without its trailing
// blanks (bytes of a binary value without trailing 0x20 bytes).
void LenFunction(sqlite3_context* ctx, int, sqlite3_value** argv);

}  // namespace central::store
