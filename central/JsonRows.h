#pragma once
// The rows of a statement as the service sends them: as JSON objects
// (Row, Rows), or written straight as JSON text (RowLayout, AppendRow) for
// a reply made as its rows are read.
#include <sqlite3.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace central::store {

// The declared types of a statement's columns (upper case; empty for an expression).
std::vector<std::string> Decls(sqlite3_stmt* st);

// The row a statement stands on, as the service sends it.
nlohmann::ordered_json Row(sqlite3_stmt* st, const std::vector<std::string>& decls);

// Every row of a statement (stepped to its end).
nlohmann::ordered_json Rows(sqlite3* db, sqlite3_stmt* st);

// How a statement's rows are written as JSON objects: each name once, where
// it first comes, with the value of the last column of that name (as an
// object keeps a name given twice), as Row() makes them.
struct RowLayout {
  std::vector<std::string> decls;
  std::vector<std::pair<std::string, int>> members;  // "\"NAME\":" and the column written there
};

RowLayout Layout(sqlite3_stmt* st);

// The row a statement stands on as the JSON text of Row(...).dump().
void AppendRow(std::string& out, sqlite3_stmt* st, const std::vector<std::string>& decls,
               const std::vector<std::pair<std::string, int>>& members);

}  // namespace central::store
