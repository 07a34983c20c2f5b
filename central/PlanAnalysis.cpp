// Which tables a statement reads from end to end: the stand-in's own
// statements and the tests look at the program SQLite makes of them.
#include <sqlite3.h>

#include <map>

#include "central/ColumnTypes.h"
#include "central/ConnectionPool.h"
#include "central/SqliteCalls.h"

namespace central {

std::set<std::string> CentralDatabase::FullScans(const std::string& sqliteText) {
  Lease lease(*this);
  std::map<sqlite3_int64, std::string> tableOfPage;
  store::Statement pages;
  store::Prepare(lease.get(), "SELECT rootpage, tbl_name FROM sqlite_master WHERE rootpage > 0", pages);
  while (sqlite3_step(pages.st) == SQLITE_ROW)
    tableOfPage[sqlite3_column_int64(pages.st, 0)] = store::Upper(reinterpret_cast<const char*>(sqlite3_column_text(pages.st, 1)));
  // The program SQLite made of the statement: a cursor opened on a table or
  // index (OpenRead) and then started at one of its ends (Rewind, Last) or
  // counted whole (Count) reads it from end to end; a search starts with a
  // seek instead.
  store::Statement program;
  store::Prepare(lease.get(), "EXPLAIN " + sqliteText, program);
  std::map<int, sqlite3_int64> pageOfCursor;
  std::set<std::string> scanned;
  while (sqlite3_step(program.st) == SQLITE_ROW) {
    const std::string op = reinterpret_cast<const char*>(sqlite3_column_text(program.st, 1));
    const int cursor = sqlite3_column_int(program.st, 2);
    if (op == "OpenRead" && sqlite3_column_int(program.st, 4) == 0) {
      pageOfCursor[cursor] = sqlite3_column_int64(program.st, 3);
    } else if (op == "Rewind" || op == "Last" || op == "Count") {
      auto it = pageOfCursor.find(cursor);
      if (it != pageOfCursor.end()) scanned.insert(tableOfPage[it->second]);
    }
  }
  return scanned;
}

}  // namespace central
