/*
 * Keeps a failure count and the next free turn for each address, all under one mutex. Failed
 * counts a failure, Turn spaces the checks by Delay once the free failures are spent, and
 * Succeeded forgets the address. An entry quiet for longer than the memory is dropped the next
 * time it is met.
 */
#include "central/AuthThrottle.h"

#include <algorithm>

namespace central {

namespace {

// Addresses remembered before the forgotten ones are swept out.
constexpr std::size_t kSweepAt = 4096;

}  // namespace

std::chrono::milliseconds AuthThrottle::Delay(int failures) const {
  // Doubles firstDelay once for each failure beyond the free ones, at most 30 times and stopping
  // at longestDelay. With the defaults, 12 failures give 100, then 200, then 400 ms.
  const int beyond = std::min(failures - policy_.freeFailures, 30);
  auto d = policy_.firstDelay;
  for (int i = 0; i < beyond && d < policy_.longestDelay; ++i) d *= 2;
  return std::min(d, policy_.longestDelay);
}

std::optional<AuthThrottle::Clock::time_point> AuthThrottle::Turn(std::uint32_t address, Clock::time_point now) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = entries_.find(address);
  if (it == entries_.end()) return now;
  Entry& e = it->second;
  if (now - e.last >= policy_.memory) {
    entries_.erase(it);
    return now;
  }
  if (e.failures < policy_.freeFailures) return now;
  const auto turn = std::max(e.next, now);
  if (turn - now > policy_.longestWait) return std::nullopt;
  // Taking a turn moves the next one on, so requests of one address that arrive together queue up
  // rather than share a slot.
  e.next = turn + Delay(e.failures);
  return turn;
}

void AuthThrottle::Failed(std::uint32_t address, Clock::time_point now) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (entries_.size() >= kSweepAt) {
    for (auto it = entries_.begin(); it != entries_.end();)
      it = now - it->second.last >= policy_.memory ? entries_.erase(it) : std::next(it);
  }
  Entry& e = entries_[address];
  if (now - e.last >= policy_.memory) e = Entry{};
  ++e.failures;
  e.last = now;
}

void AuthThrottle::Succeeded(std::uint32_t address) {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.erase(address);
}

}  // namespace central
