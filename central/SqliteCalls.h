#pragma once
// Statements of the stand-in's database and how a statement that did not
// finish becomes the request's error.
#include <sqlite3.h>

#include <string>

namespace central::store {

struct Statement {
  sqlite3_stmt* st = nullptr;
  ~Statement() { sqlite3_finalize(st); }
};

// A statement a connection keeps prepared, reset and unbound at the end
// whatever happens: a statement left open would hold its read transaction
// and keep the log from being emptied.
struct Reused {
  sqlite3_stmt* st;
  ~Reused() {
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
  }
};

[[noreturn]] void Fail(int status, const std::string& msg);

// The error of a statement that did not finish.
[[noreturn]] void FailSql(sqlite3* db, int rc);

void Prepare(sqlite3* db, const std::string& sql, Statement& s);

// PRAGMA synchronous of a connection (2 is FULL), -1 when unreadable.
constexpr int kSynchronousFull = 2;
int Synchronous(sqlite3* db);

// Steps a write to its end.
void StepWrite(sqlite3* db, sqlite3_stmt* st);

// Runs SQL text that binds nothing (one statement or several) to its end.
void RunSql(sqlite3* db, const char* sql);

}  // namespace central::store
