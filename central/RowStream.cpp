// Reads whose reply is written as their rows are read.
#include <sqlite3.h>

#include "central/ConnectionPool.h"
#include "central/JsonRows.h"
#include "central/QueryLimit.h"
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

  ~State() {
    if (st) {
      sqlite3_reset(st);
      sqlite3_clear_bindings(st);
    }
  }
};

CentralDatabase::RowStream::RowStream(std::unique_ptr<State> state) : s_(std::move(state)) {}

CentralDatabase::RowStream::~RowStream() = default;

bool CentralDatabase::RowStream::Next(std::string& out, std::size_t bytes) {
  State& s = *s_;
  if (s.ended) return false;
  if (!s.st) {
    out += s.whole;
    s.ended = true;
    return false;
  }
  // The bound of the request that started the read, here too.
  LimitState bound{s.deadline, s.limit, s.clientGone};
  LimitState* previous = tLimit;
  if (s.bounded) tLimit = &bound;
  struct Restore {
    LimitState* previous;
    ~Restore() { tLimit = previous; }
  } restore{previous};
  const std::size_t until = out.size() + bytes;
  if (!s.opened) out += '[';
  s.opened = true;
  while (out.size() < until) {
    int rc = sqlite3_step(s.st);
    if (rc == SQLITE_DONE) {
      out += ']';
      s.ended = true;
      return false;
    }
    if (rc != SQLITE_ROW) store::FailSql(s.lease->get(), rc);
    if (s.rows++ > 0) out += ',';
    store::AppendRow(out, s.st, s.decls, s.members);
  }
  return true;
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
  s->lease = std::make_unique<Lease>(*this);
  s->st = s->lease->connection().Prepared(t.sql);
  if (!sqlite3_stmt_readonly(s->st)) store::Fail(400, "somente leituras são aceitas");
  store::RowLayout layout = store::Layout(s->st);
  s->decls = std::move(layout.decls);
  s->members = std::move(layout.members);
  return std::unique_ptr<RowStream>(new RowStream(std::move(s)));
}

}  // namespace central
