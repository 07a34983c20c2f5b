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

// The version of the schema this stand-in writes, recorded in the file
// (PRAGMA user_version) once an upgrade to it ended. Raised with every
// change of the objects the schema script declares (a test holds the
// script's digest per version): a stand-in refuses a file of a newer
// version, whose tables it would otherwise take back to its own.
constexpr int kSchemaVersion = 6;

// What an upgrade did to the file.
struct SchemaUpgradeReport {
  int fromVersion = 0;  // the version the file held (0 and 1: before versions were recorded)
  std::vector<std::string> rebuiltTables;
  // Triggers and views made again because the script defines them otherwise,
  // and indexes, triggers and views removed because it no longer declares them.
  std::vector<std::string> replacedObjects;
  std::vector<std::string> droppedObjects;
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
// Triggers and views the file defines otherwise than the script are made
// again as the script says, and indexes, triggers and views the script no
// longer declares are removed.
// Tables the file lacks are left to the script itself. A file of a schema
// newer than kSchemaVersion is refused before anything changes. Throws
// std::runtime_error when a step fails; a failed table is left as it was.
SchemaUpgradeReport UpgradeSchema(sqlite3* db, const std::string& schemaScript);

// After the script ran on an upgraded file: what the schema derives from
// the rows (the integration of the queues, the notes' state from their
// events) is derived again from every row, since an older schema may have
// missed rows an older trigger did not follow; then the file records
// kSchemaVersion. A step killed midway is done again at the next start.
void FinishUpgrade(sqlite3* db, const SchemaUpgradeReport& report);

}  // namespace central
