#pragma once
// Output of unknown size gathered with a hard limit (inflated documents,
// archive entries): blocks are filled one after the other, the first of the
// expected size and each later one as large as all before it, so nothing is
// copied while the data grow and the blocks together never pass the limit by
// more than one byte. Reaching that byte tells the data are over the limit.
//
//   LimitedBuffer out(expected, limit, std::move(reused));
//   while (...) { auto room = out.Room(); if (room.empty()) /* over the limit */; n = read(room); out.Commit(n); }
//   if (out.OverLimit()) ...; std::string data = out.Take();
#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace platform {

class LimitedBuffer {
 public:
  // `first` lends its capacity to the first block.
  LimitedBuffer(size_t expected, size_t limit, std::string first = {});

  // Free room in the current block, a new block when it is full; empty once
  // the blocks hold limit + 1 bytes.
  std::span<char> Room();
  // `n` bytes of the last Room() were written.
  void Commit(size_t n);

  size_t Size() const { return size_; }
  bool OverLimit() const { return size_ > limit_; }

  // The bytes in one string (the first block itself when there is one).
  std::string Take();

 private:
  size_t limit_;
  size_t size_ = 0;          // bytes written in all blocks
  size_t allocated_ = 0;     // room of all blocks
  size_t used_ = 0;          // bytes written in the last block
  std::vector<std::string> blocks_;
};

}  // namespace platform
