#pragma once
// The stand-in's SQLite database: schema, connections shared by the request
// threads, reads of translated SQL as JSON rows, record writes and sequences.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "central/ReplySpool.h"
#include "central/SchemaUpgrade.h"
#include "central/SqlTranslator.h"

struct sqlite3;

namespace central {

// A request the server refuses or cannot serve; Status() is the HTTP status.
class CentralError : public std::runtime_error {
 public:
  CentralError(int status, const std::string& msg) : std::runtime_error(msg), status_(status) {}
  int Status() const { return status_; }

 private:
  int status_;
};

struct ColumnInfo {
  std::string name;
  std::string declType;  // upper case, as the schema declares it
  ColumnKind kind = ColumnKind::Unknown;
  int width = 0;  // characters of a VARCHAR column; 0 when unlimited
  bool integer = false;  // a number column that holds whole numbers only
  int precision = 0;     // digits of a NUMERIC(p,s) column; 0 when not one
  int scale = 0;         // decimals of a NUMERIC(p,s) column
};

struct TableInfo {
  std::string name;
  std::vector<ColumnInfo> columns;
  const ColumnInfo* Find(const std::string& column) const;  // without letter case
};

// Compares texts as the server does: ASCII and accented Latin letters
// without regard to case.
std::string FoldCase(const std::string& utf8);

// A value bound to a statement of the stand-in's own work: null, a whole
// number, a real number, a text or bytes (a blob).
struct SqlBytes {
  std::string data;
};
using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string, SqlBytes>;
// Column values of one row, by column name.
using SqlFields = std::vector<std::pair<std::string, SqlValue>>;

class CentralDatabase {
  class Lease;
  class WriteTurn;

 public:
  // Bounds the database work of the calling thread while it lives: a
  // statement that runs past `limit`, or goes on after `*clientGone` turned
  // true, is interrupted and fails with a 503 CentralError.
  class QueryLimit {
   public:
    explicit QueryLimit(std::chrono::milliseconds limit, const std::atomic<bool>* clientGone = nullptr);
    ~QueryLimit();
    QueryLimit(const QueryLimit&) = delete;
    QueryLimit& operator=(const QueryLimit&) = delete;

   private:
    void* previous_;
    void* state_;
  };

  // Opens (creating when missing) the database file, switches it to WAL and
  // applies the schema (bringing an older file to it first).
  explicit CentralDatabase(const std::filesystem::path& file);
  ~CentralDatabase();
  CentralDatabase(const CentralDatabase&) = delete;
  CentralDatabase& operator=(const CentralDatabase&) = delete;

  // A read in the SQL Server dialect (sequence requests included): a JSON
  // array of row objects. Throws CentralError.
  nlohmann::ordered_json Read(const std::string& sqlServerText);
  // A read whose reply is made as its rows are read: the JSON text of the
  // array Read would give (as the service writes it), a piece at a time, so
  // that a list of any length is never held whole.
  class RowStream {
   public:
    ~RowStream();
    RowStream(const RowStream&) = delete;
    RowStream& operator=(const RowStream&) = delete;
    // Appends the next rows to `out` until it grew by about `bytes`, or the
    // rows ended (the closing bracket written); false once they ended.
    // Throws CentralError as Read does; the query limit in force when the
    // read started bounds it to its end, on whatever thread it goes on.
    bool Next(std::string& out, std::size_t bytes);
    // Reads the rest of the rows at once, keeping their text aside (in
    // memory, beyond a megabyte on disk), and ends the read: its statement
    // and its snapshot of the database go, while Next goes on giving the
    // same text. For a reader that stopped reading. Throws as Next does.
    void Detach();

   private:
    friend class CentralDatabase;
    struct State;
    explicit RowStream(std::unique_ptr<State> state);
    std::unique_ptr<State> s_;
  };
  // Translates, prepares and starts a read in the SQL Server dialect
  // (sequence requests included); throws CentralError as Read does.
  std::unique_ptr<RowStream> ReadStream(const std::string& sqlServerText);

  // A read in SQLite's own dialect with text parameters bound in order.
  nlohmann::ordered_json Query(const std::string& sqliteText, const std::vector<std::string>& params = {});
  // Runs SQLite statements (seeding, maintenance).
  void Execute(const std::string& sqliteScript);

  // Where the rest of a reply is kept for a reader that stopped reading, and
  // how much all such replies may keep on disk (central/ReplySpool.h); by
  // default the system's temporary folder and kDefaultSpoolBytes. Set
  // before the reads begin.
  void SetSpoolBudget(std::shared_ptr<SpoolBudget> budget) { spoolBudget_ = std::move(budget); }
  std::shared_ptr<SpoolBudget> SpoolBudgetInUse() const { return spoolBudget_; }

  // Copies the write-ahead log into the database and truncates it when it
  // grew past a few megabytes; readers that hold it make it wait for the next call.
  void Checkpoint();

  std::int64_t NextValue(const std::string& sequence);
  // Record writes. A member that is not a column of the table, or a value the
  // column cannot hold as it is, refuses the whole write (CentralError 400).
  // Insert is false when the table keeps that document already (the schema's
  // keys of the download's queues and NSU records): nothing was written.
  bool Insert(const std::string& table, const nlohmann::json& record);
  // Rows changed; keys are (column, value) pairs.
  int Update(const std::string& table, const std::vector<std::pair<std::string, std::string>>& keys,
             const nlohmann::json& record);
  int Delete(const std::string& table, const std::vector<std::pair<std::string, std::string>>& keys);

  // The tables (upper case) a statement in SQLite's dialect would read from
  // end to end, rather than find its rows through an index or key.
  std::set<std::string> FullScans(const std::string& sqliteText);
  // Called with the SQLite text of every statement of the stand-in's own
  // work (Query, Transaction): its views, reports and integration, not the
  // reads a client sends (a diagnostic the tests look at).
  void SetStatementObserver(std::function<void(const std::string& sqliteText)> observer);

  // What opening did to an older file.
  const SchemaUpgradeReport& Upgrade() const { return upgrade_; }

  const TableInfo& Table(const std::string& name) const;  // throws CentralError 400
  ColumnKind KindOf(const std::string& upperColumn) const;
  // The characters a text column of that name holds at most (0: unlimited,
  // or columns of that name differ).
  int WidthOf(const std::string& upperColumn) const;

  // A write transaction of the stand-in's own work (never a request's):
  // statements in SQLite's dialect with values bound in order. The write
  // lock is taken at once (after the writers before it); the work is
  // rolled back unless Commit() is called.
  class Transaction {
   public:
    explicit Transaction(CentralDatabase& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Rows as JSON objects (blobs as Base64, as the service sends them).
    nlohmann::ordered_json Query(const std::string& sql, const std::vector<SqlValue>& params = {});
    // Runs one statement; returns the rows it changed.
    int Run(const std::string& sql, const std::vector<SqlValue>& params = {});
    // Inserts one row; returns its rowid. Texts longer than their column
    // are cut at the column's width (by characters).
    std::int64_t Insert(const std::string& table, const SqlFields& fields);
    // Changes the given columns of the rows `where` selects (a condition
    // with plain "?" marks for `whereParams`); texts are cut as by Insert.
    // Returns the rows changed.
    int Update(const std::string& table, const SqlFields& fields, const std::string& where,
               const std::vector<SqlValue>& whereParams = {});
    // The next value of a sequence, taken inside this transaction; given the
    // table whose key the sequence serves, the next value no row holds yet
    // (a row written with an id of its own does not make a later write fail).
    std::int64_t NextValue(const std::string& sequence, const std::string& table = {},
                           const std::string& keyColumn = {});
    // Runs `work` as a part of the transaction that may fail alone: when it
    // throws, what it wrote is undone and the exception goes on, the rest
    // of the transaction kept. Some failures (a full disk, an interrupted
    // write) make SQLite undo the whole transaction: then Open() is false
    // and nothing of it can be committed.
    void Part(const std::function<void()>& work);
    bool Open() const;
    void Commit();

   private:
    SqlFields Fitted(const TableInfo& t, const SqlFields& fields) const;

    CentralDatabase& db_;
    std::unique_ptr<WriteTurn> turn_;
    std::unique_ptr<Lease> lease_;
    bool done_ = false;
  };

 private:
  struct Connection;
  Connection* Acquire();
  void Release(Connection* c);
  Connection* OpenConnection();
  void LoadTables(sqlite3* db);
  TranslatedSql Translate(const std::string& sqlServerText);
  nlohmann::ordered_json ReadRows(const std::string& sqliteText, const std::vector<std::string>& params);
  void Observe(const std::string& sqliteText);

  std::string path_;
  std::shared_ptr<SpoolBudget> spoolBudget_;
  std::mutex poolMutex_;
  std::vector<Connection*> idle_;
  std::vector<std::unique_ptr<Connection>> all_;
  // Reads come again and again with the same text: their translations are kept.
  std::mutex translationsMutex_;
  std::unordered_map<std::string, TranslatedSql> translations_;
  std::map<std::string, TableInfo> tables_;      // by upper-case name
  std::map<std::string, ColumnKind> columnKinds_;  // by upper-case column name
  std::map<std::string, int> columnWidths_;        // by upper-case column name
  SchemaUpgradeReport upgrade_;
  // The stand-in's writers (requests, the integration, maintenance) take
  // SQLite's write lock one after the other: see WriteTurn. (A flag under a
  // plain mutex rather than a timed mutex, whose timed lock the thread
  // checker cannot follow.)
  std::mutex writersMutex_;
  std::condition_variable writerDone_;
  bool writing_ = false;
  std::atomic<bool> observing_{false};
  std::mutex observerMutex_;
  std::function<void(const std::string&)> observer_;
};

}  // namespace central
