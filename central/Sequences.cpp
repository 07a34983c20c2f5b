#include "central/Sequences.h"

#include "central/ConnectionPool.h"
#include "central/SqliteCalls.h"
#include "central/StorageHealth.h"
#include "central/WriteTurn.h"

namespace central {
namespace store {

std::int64_t NextValueOn(sqlite3* db, const std::string& sequence) {
  Statement s;
  Prepare(db,
          "UPDATE SEQUENCIA_ID SET SEQ_PROXIMO = SEQ_PROXIMO + 1 WHERE SEQ_NOME = ?1 "
          "RETURNING SEQ_PROXIMO - 1",
          s);
  sqlite3_bind_text(s.st, 1, sequence.c_str(), static_cast<int>(sequence.size()), SQLITE_TRANSIENT);
  int rc = sqlite3_step(s.st);
  if (rc == SQLITE_ROW) {
    auto v = sqlite3_column_int64(s.st, 0);
    // Outside a transaction the increment is committed by the statement's
    // last step: when that commit fails (a full disk) the increment is
    // rolled back, and the value read must not be handed out, or the next
    // request would get it again.
    do rc = sqlite3_step(s.st);
    while (rc == SQLITE_ROW);
    if (rc != SQLITE_DONE) FailSql(db, rc);
    if (sqlite3_get_autocommit(db)) NoteWriteDone();
    return v;
  }
  if (rc == SQLITE_DONE) Fail(400, "sequência inexistente: " + sequence);
  FailSql(db, rc);
}

}  // namespace store

std::int64_t CentralDatabase::NextValue(const std::string& sequence) {
  WriteTurn turn(*this);
  Lease lease(*this);
  return store::NextValueOn(lease.get(), sequence);
}

}  // namespace central
