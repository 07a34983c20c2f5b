#pragma once
// The values of a record the program writes, bound to their columns as the
// columns hold them, or refused (400) when a column could only hold a value
// by changing it.
#include <sqlite3.h>

#include <cstdint>
#include <deque>
#include <string>

#include <nlohmann/json.hpp>

#include "central/CentralDatabase.h"

namespace central::store {

class RecordBinder {
 public:
  RecordBinder(sqlite3_stmt* st) : st_(st) {}

  // Binds `v` for column `col`, or refuses it when the column cannot hold it as it is.
  void Bind(int idx, const ColumnInfo& col, const nlohmann::json& v);

 private:
  [[noreturn]] void Bad(const std::string& why) const;
  [[noreturn]] void OutOfRange(const std::string& value) const;
  // A number for a number column, as the column's type holds it.
  void Number(bool integral, std::int64_t whole, double real, const std::string& text);

  sqlite3_stmt* st_;
  int idx_ = 0;
  const ColumnInfo* col_ = nullptr;
  std::deque<std::string> held_;  // decoded bytes, alive until the statement ran
};

}  // namespace central::store
