#pragma once
// A writer's turn. Writes of this process wait for one another here rather
// than in SQLite's busy handler, which tries again at intervals: the next
// writer goes as soon as the one before it ends. A writer waits as long as
// its request may (the query limit; 30 s for the stand-in's own work) and
// no longer than its client does; then the write fails with 503 and the
// program tries it again.
#include "central/CentralDatabase.h"

namespace central {

class CentralDatabase::WriteTurn {
 public:
  explicit WriteTurn(CentralDatabase& db);
  ~WriteTurn();
  WriteTurn(const WriteTurn&) = delete;
  WriteTurn& operator=(const WriteTurn&) = delete;

 private:
  CentralDatabase& db_;
};

}  // namespace central
