#pragma once
// Brings the tables of an existing database file to the columns the schema
// script declares, so that a stand-in started on an older file serves the
// newer program without losing the rows it holds, and gives it the indexes
// the script declares.
#include <string>
#include <utility>
#include <vector>

struct sqlite3;

namespace central {

// What an upgrade did to the file.
struct SchemaUpgradeReport {
  std::vector<std::string> rebuiltTables;
  // Indexes made on tables the file already held, with the seconds each took.
  std::vector<std::pair<std::string, double>> createdIndexes;
  double reindexSeconds = -1;  // the text indexes sorted again in so long; -1: they already followed it
};

// Indexes of text columns follow the stand-in's comparison (NOCASE: Latin
// letters without case, trailing blanks not counted): a file whose indexes
// were ordered otherwise (written before that comparison) has them sorted
// again, once, and records that they follow it. Then every table of the
// file that the script also declares, and whose columns
// (names or declared types) differ from the script's, is rebuilt with the
// script's definition: its rows are copied over column by column, and columns
// that only the file has are kept at the end of the table. Then every index
// the script declares on a table the file holds is made when the file lacks
// it, and made again when the file holds one of that name defined otherwise.
// Tables the file lacks are left to the script itself. Throws
// std::runtime_error when a step fails; a failed table is left as it was.
SchemaUpgradeReport UpgradeSchema(sqlite3* db, const std::string& schemaScript);

}  // namespace central
