// Reads whose reply is written as their rows are read.
#include <sqlite3.h>

#include <iostream>

#include "central/ConnectionPool.h"
#include "central/JsonRows.h"
#include "central/QueryLimit.h"
#include "central/ReplySpool.h"
#include "central/SqliteCalls.h"

namespace central {

using store::LimitState;
using store::tLimit;

struct CentralDatabase::RowStream::State {
  std::unique_ptr<Lease> lease;
  sqlite3_stmt* st = nullptr;
  std::vector<std::string> decls;  // how its rows are written (RowLayout)
  std::vector<std::pair<std::string, int>> members;
  std::string whole;  // a reply known at once (a sequence's value)
  bool opened = false, ended = false;
  std::size_t rows = 0;
  // The bound of the request that started the read.
  bool bounded = false;
  std::chrono::steady_clock::time_point deadline;
  std::chrono::milliseconds limit{0};
  const std::atomic<bool>* clientGone = nullptr;
  // Once detached: the rest of the reply, and where it may go on disk.
  std::unique_ptr<ReplySpool> spool;
  std::shared_ptr<SpoolBudget> spoolBudget;

  // The statement ends and its connection goes back to the pool: the read's
  // snapshot of the database is let go.
  void Finish() {
    if (st) {
      sqlite3_reset(st);
      sqlite3_clear_bindings(st);
      st = nullptr;
    }
    lease.reset();
  }
  ~State() { Finish(); }

  // Appends rows to `out` until it grew by about `bytes`, or the rows ended
  // (the closing bracket written); false once they ended.
  bool Produce(std::string& out, std::size_t bytes);
};

CentralDatabase::RowStream::RowStream(std::unique_ptr<State> state) : s_(std::move(state)) {}

CentralDatabase::RowStream::~RowStream() = default;

bool CentralDatabase::RowStream::State::Produce(std::string& out, std::size_t bytes) {
  // The bound of the request that started the read, here too.
  LimitState bound{deadline, limit, clientGone};
  LimitState* previous = tLimit;
  if (bounded) tLimit = &bound;
  struct Restore {
    LimitState* previous;
    ~Restore() { tLimit = previous; }
  } restore{previous};
  const std::size_t until = out.size() + bytes;
  if (!opened) out += '[';
  opened = true;
  while (out.size() < until) {
    int rc = sqlite3_step(st);
    if (rc == SQLITE_DONE) {
      out += ']';
      ended = true;
      Finish();
      return false;
    }
    if (rc != SQLITE_ROW) store::FailSql(lease->get(), rc);
    if (rows++ > 0) out += ',';
    store::AppendRow(out, st, decls, members);
  }
  return true;
}

bool CentralDatabase::RowStream::Next(std::string& out, std::size_t bytes) {
  State& s = *s_;
  if (s.spool) return s.spool->Read(out, bytes);
  if (s.ended) return false;
  if (!s.st) {
    out += s.whole;
    s.ended = true;
    return false;
  }
  return s.Produce(out, bytes);
}

void CentralDatabase::RowStream::Detach() {
  State& s = *s_;
  if (s.spool || s.ended || !s.st) return;
  auto spool = std::make_unique<ReplySpool>(s.spoolBudget);
  std::string piece;
  try {
    for (bool more = true; more;) {
      piece.clear();
      more = s.Produce(piece, 1u << 20);
      spool->Append(piece);
    }
  } catch (const std::exception& e) {
    // The reader is cut off (the caller ends its connection): the log says why.
    std::cerr << "trelvano-central: leitura de um cliente encerrada: " << e.what() << std::endl;
    throw;
  }
  s.Finish();
  s.spool = std::move(spool);
}

std::unique_ptr<CentralDatabase::RowStream> CentralDatabase::ReadStream(const std::string& sqlServerText) {
  TranslatedSql t = Translate(sqlServerText);
  auto s = std::make_unique<RowStream::State>();
  if (tLimit) {
    s->bounded = true;
    s->deadline = tLimit->deadline;
    s->limit = tLimit->limit;
    s->clientGone = tLimit->clientGone;
  }
  if (t.sequence) {
    s->whole = Read(sqlServerText).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    return std::unique_ptr<RowStream>(new RowStream(std::move(s)));
  }
  s->spoolBudget = SpoolBudgetInUse();
  s->lease = std::make_unique<Lease>(*this);
  s->st = s->lease->connection().Prepared(t.sql);
  if (!sqlite3_stmt_readonly(s->st)) store::Fail(400, "somente leituras são aceitas");
  store::RowLayout layout = store::Layout(s->st);
  s->decls = std::move(layout.decls);
  s->members = std::move(layout.members);
  return std::unique_ptr<RowStream>(new RowStream(std::move(s)));
}

}  // namespace central
