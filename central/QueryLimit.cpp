/*
 * Each QueryLimit installs its own LimitState as the thread's tLimit and restores the previous one
 * when destroyed, so limits nest like a stack. The progress and busy handlers stop work once the
 * innermost bound is over.
 */
#include "central/QueryLimit.h"

#include <thread>

#include "central/CentralDatabase.h"

namespace central {
namespace store {

thread_local LimitState* tLimit = nullptr;

bool LimitOver() { return tLimit && tLimit->Over(); }

int OnProgress(void*) { return LimitOver() ? 1 : 0; }

int OnBusy(void*, int tries) {
  if (tLimit && tLimit->Over()) return 0;
  // Twenty tries of 1 ms, then 2980 of 10 ms, give up after about 30 seconds.
  if (tries >= 3000) return 0;
  std::this_thread::sleep_for(std::chrono::milliseconds(tries < 20 ? 1 : 10));
  return 1;
}

}  // namespace store

using store::Clock;
using store::LimitState;
using store::tLimit;

CentralDatabase::QueryLimit::QueryLimit(std::chrono::milliseconds limit, const std::atomic<bool>* clientGone)
    : previous_(tLimit), state_(new LimitState{Clock::now() + limit, limit, clientGone}) {
  tLimit = static_cast<LimitState*>(state_);
}

CentralDatabase::QueryLimit::~QueryLimit() {
  tLimit = static_cast<LimitState*>(previous_);
  delete static_cast<LimitState*>(state_);
}

}  // namespace central
