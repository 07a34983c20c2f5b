#pragma once
// Slows the guessing of the server's credentials from one client address.
// The first failures cost nothing (a user mistypes, a program is set up
// with an old password); after them each check of that address waits its
// turn, the turns further apart with every failure, however many
// connections the address opens at once. A success, or a quiet minute,
// forgets the failures.
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace central {

class AuthThrottle {
 public:
  using Clock = std::chrono::steady_clock;

  struct Policy {
    int freeFailures = 10;                                // failures that cost nothing
    std::chrono::milliseconds firstDelay{100};            // between the turns after them, doubling
    std::chrono::milliseconds longestDelay{5000};         // ... up to this
    std::chrono::milliseconds memory{60000};              // failures older than this are forgotten
    std::chrono::milliseconds longestWait{10000};         // a turn further away is refused at once
  };

  AuthThrottle() : AuthThrottle(Policy{}) {}
  explicit AuthThrottle(Policy policy) : policy_(policy) {}

  // When the credentials of a request of `address` may be checked: `now`
  // when at once; none when its turn lies beyond the longest wait (the
  // request is then refused without a check). A turn given is taken.
  std::optional<Clock::time_point> Turn(std::uint32_t address, Clock::time_point now);
  // The outcome of a check.
  void Failed(std::uint32_t address, Clock::time_point now);
  void Succeeded(std::uint32_t address);

 private:
  struct Entry {
    int failures = 0;
    Clock::time_point last{};  // of the last failure
    Clock::time_point next{};  // the next turn free
  };
  std::chrono::milliseconds Delay(int failures) const;

  Policy policy_;
  std::mutex mutex_;
  std::unordered_map<std::uint32_t, Entry> entries_;
};

}  // namespace central
