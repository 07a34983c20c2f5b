/*
 * Serializes this process's writers on CentralDatabase's writing_ flag under writersMutex_. The
 * constructor waits for the flag to clear and then sets it; the destructor clears it and wakes one
 * waiter.
 */
#include "central/WriteTurn.h"

#include "central/QueryLimit.h"
#include "central/SqliteCalls.h"

namespace central {

CentralDatabase::WriteTurn::WriteTurn(CentralDatabase& db) : db_(db) {
  const auto until = store::Clock::now() + std::chrono::seconds(30);
  std::unique_lock<std::mutex> lock(db_.writersMutex_);
  while (db_.writing_) {
    // Wakes at least every 50 ms to test the deadline: the request's limit when tLimit is set,
    // otherwise 30 seconds.
    db_.writerDone_.wait_for(lock, std::chrono::milliseconds(50));
    if (db_.writing_ && (store::tLimit ? store::tLimit->Over() : store::Clock::now() >= until)) {
      lock.unlock();
      store::FailSql(nullptr, SQLITE_BUSY);
    }
  }
  db_.writing_ = true;
}

CentralDatabase::WriteTurn::~WriteTurn() {
  {
    std::lock_guard<std::mutex> lock(db_.writersMutex_);
    db_.writing_ = false;
  }
  db_.writerDone_.notify_one();
}

}  // namespace central
