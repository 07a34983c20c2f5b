#pragma once
// Brings a database file to the schema script, so that a stand-in started on
// a file of any earlier stand-in serves the newer program without losing the
// rows it holds: the columns, indexes, triggers and views the script
// declares, in one transaction.
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;

namespace central {

// The version of the schema this stand-in writes, recorded in the file
// (PRAGMA user_version) by the upgrade that brought it there. Raised with
// every change of the objects the schema script declares (a test holds the
// script's digest per version, and the script of each earlier version with
// rows opened by this stand-in): a stand-in refuses a file of a newer
// version, whose tables it would otherwise take back to its own.
constexpr int kSchemaVersion = 7;

// What an upgrade did to the file.
struct SchemaUpgradeReport {
  int fromVersion = 0;  // the version the file held (0: before versions were recorded)
  std::vector<std::string> rebuiltTables;
  // Triggers and views the file defined otherwise than the script (made
  // again as it says), and indexes, triggers and views the script no longer
  // declares (removed).
  std::vector<std::string> replacedObjects;
  std::vector<std::string> droppedObjects;
  // Indexes made on tables the file already held, with the seconds each took.
  std::vector<std::pair<std::string, double>> createdIndexes;
  double reindexSeconds = -1;  // the text indexes sorted again in so long; -1: they already followed it
};

// Called with the name of each table the upgrade rebuilt, right after it:
// where the tests cut an upgrade in the middle. The stand-in passes none.
using TableRebuilt = std::function<void(const std::string& table)>;

// Switches the file to write-ahead logging and applies `schemaScript` to it,
// bringing an older file to it first, all in ONE transaction: cut anywhere
// (a failed step, a crash, a power cut), the file is left as it was, at its
// old schema with its rows, and the next start does it all again.
//
// A file of a schema newer than kSchemaVersion is refused before anything
// changes. A file at an older version, or whose tables, triggers or views
// differ from the script's, is upgraded:
// - indexes of text columns follow the stand-in's comparison (NOCASE: Latin
//   letters without case, trailing blanks not counted): a file whose indexes
//   were ordered otherwise (written before that comparison) has them sorted
//   again;
// - every trigger and view of the file is removed first (the script makes
//   its own again), so that none reads a table while it is rebuilt;
// - every table the script also declares, and whose columns (names or
//   declared types) differ from the script's, is rebuilt with the script's
//   definition: its rows are copied over column by column, and columns that
//   only the file has are kept at the end of the table;
// - every index the script declares on a table the file holds is made when
//   the file lacks it or defines it otherwise, and the indexes the script no
//   longer declares are removed;
// - the script runs (tables the file lacks, triggers, views, fixed rows);
// - what the schema derives from the rows (the integration of the queues,
//   the notes' state from their events) is derived again from every row,
//   since an older schema may have missed rows an older trigger did not
//   follow, and the file records kSchemaVersion.
// The rebuild copies the tables on the disk, never in memory: it needs free
// disk about the size of the tables it rebuilds (the log holds them until
// the transaction ends). Tables the file holds and the script does not
// declare are left as they are, with their rows.
// Throws std::runtime_error when a step fails, the file left unchanged.
SchemaUpgradeReport UpgradeSchema(sqlite3* db, const std::string& schemaScript,
                                  const TableRebuilt& tableRebuilt = {});

}  // namespace central
