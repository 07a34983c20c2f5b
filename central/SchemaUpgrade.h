#pragma once
// Brings the tables of an existing database file to the columns the schema
// script declares, so that a stand-in started on an older file serves the
// newer program without losing the rows it holds.
#include <string>

struct sqlite3;

namespace central {

// Every table of the file that the script also declares, and whose columns
// (names or declared types) differ from the script's, is rebuilt with the
// script's definition: its rows are copied over column by column, and columns
// that only the file has are kept at the end of the table. Tables the file
// lacks are left to the script itself. Throws std::runtime_error when a
// step fails; a failed table is left as it was.
void UpgradeSchema(sqlite3* db, const std::string& schemaScript);

}  // namespace central
