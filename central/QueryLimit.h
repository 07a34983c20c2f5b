#pragma once
// The bound of the database work of the request a thread is answering
// (CentralDatabase::QueryLimit), as SQLite's handlers and the stand-in's own
// loops look at it.
#include <atomic>
#include <chrono>

namespace central::store {

using Clock = std::chrono::steady_clock;

// The bound of the database work of the request a thread is answering.
struct LimitState {
  Clock::time_point deadline;
  std::chrono::milliseconds limit;
  const std::atomic<bool>* clientGone = nullptr;
  enum { None, Time, Gone } stoppedBy = None;

  bool Over() {
    if (clientGone && clientGone->load(std::memory_order_relaxed)) stoppedBy = Gone;
    else if (Clock::now() >= deadline) stoppedBy = Time;
    return stoppedBy != None;
  }
};
// The bound in force on the calling thread, or null.
extern thread_local LimitState* tLimit;

// Whether the bound of the calling thread's database work has passed.
bool LimitOver();

// Called by SQLite every few thousand steps of a statement: non-zero interrupts it.
int OnProgress(void*);

// Waiting for another connection's lock: a short pause per try, up to about
// 30 seconds, and never past the request's bound.
int OnBusy(void*, int tries);

}  // namespace central::store
