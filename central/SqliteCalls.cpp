/*
 * Turns a failed SQLite call into a CentralError with an HTTP status and a Portuguese text. Every
 * failed step and plain SQL run goes through FailSql. Writes that commit are reported to the disk
 * state tracker.
 */
#include "central/SqliteCalls.h"

#include "central/CentralDatabase.h"
#include "central/QueryLimit.h"
#include "central/StorageHealth.h"

namespace central::store {

[[noreturn]] void Fail(int status, const std::string& msg) { throw CentralError(status, "ERRO: " + msg); }

[[noreturn]] void FailSql(sqlite3* db, int rc) {
  // Extended result codes keep the primary code in the low byte, so the checks below compare only
  // that byte.
  int primary = rc & 0xFF;
  // The stop that tLimit records is checked before the code itself, so it is named whatever code
  // the step returned.
  if (tLimit && tLimit->stoppedBy == LimitState::Gone)
    Fail(503, "consulta interrompida: o cliente encerrou a conexão");
  if (primary == SQLITE_INTERRUPT || (tLimit && tLimit->stoppedBy == LimitState::Time)) {
    auto ms = tLimit ? tLimit->limit.count() : 0;
    // Whole seconds read as seconds, others as milliseconds: 30000 gives "30 s", 2500 gives "2500
    // ms".
    std::string limit = ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
    Fail(503, "a consulta excedeu o tempo limite de " + limit + " do servidor e foi interrompida");
  }
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
    Fail(503, "o banco de dados está ocupado; tente novamente");
  if (primary == SQLITE_CONSTRAINT) Fail(409, sqlite3_errmsg(db));
  DiskRefusal disk;
  // A disk code also updates the shared disk state before the refusal is thrown.
  if (RefusalForDisk(primary, disk)) {
    NoteDiskFailure(primary);
    Fail(disk.status, disk.message);
  }
  if (primary == SQLITE_ERROR) {
    std::string msg = sqlite3_errmsg(db);
    // Refusals raised by the stand-in's own SQL functions travel as they are.
    if (msg.rfind("Construção SQL", 0) == 0) Fail(400, msg);
  }
  Fail(500, sqlite3_errmsg(db));
}

void Prepare(sqlite3* db, const std::string& sql, Statement& s) {
  if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &s.st, nullptr) != SQLITE_OK)
    Fail(400, sqlite3_errmsg(db));
}

int Synchronous(sqlite3* db) {
  Statement s;
  if (sqlite3_prepare_v2(db, "PRAGMA synchronous", -1, &s.st, nullptr) != SQLITE_OK) return -1;
  return sqlite3_step(s.st) == SQLITE_ROW ? sqlite3_column_int(s.st, 0) : -1;
}

void StepWrite(sqlite3* db, sqlite3_stmt* st) {
  int rc = sqlite3_step(st);
  if (rc != SQLITE_DONE) FailSql(db, rc);
  // Only a connection back in autocommit has committed, so a step inside an open transaction does
  // not yet end a disk state.
  if (sqlite3_get_autocommit(db)) NoteWriteDone();
}

void RunSql(sqlite3* db, const char* sql) {
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) FailSql(db, rc);
}

}  // namespace central::store
