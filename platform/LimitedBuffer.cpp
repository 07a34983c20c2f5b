/*
 * Grows a list of blocks until their total room reaches limit + 1 bytes: Room hands out the unused
 * tail of the last block, Commit counts what was written, and Take joins the blocks once.
 */
#include "platform/LimitedBuffer.h"

#include <algorithm>
#include <cstring>

namespace platform {

LimitedBuffer::LimitedBuffer(size_t expected, size_t limit, std::string first) : limit_(limit) {
  first.resize(std::clamp<size_t>(expected, 1, limit + 1));
  allocated_ = first.size();
  blocks_.push_back(std::move(first));
}

std::span<char> LimitedBuffer::Room() {
  if (used_ == blocks_.back().size()) {
    if (allocated_ > limit_) return {};
    std::string block;
    // Expected 4, limit 10: blocks of 4, 4 and then 3, totalling 11.
    block.resize(std::min(allocated_, limit_ + 1 - allocated_));
    allocated_ += block.size();
    blocks_.push_back(std::move(block));
    used_ = 0;
  }
  std::string& last = blocks_.back();
  return {last.data() + used_, last.size() - used_};
}

void LimitedBuffer::Commit(size_t n) {
  used_ += n;
  size_ += n;
}

std::string LimitedBuffer::Take() {
  blocks_.back().resize(used_);
  if (blocks_.size() == 1) return std::move(blocks_.front());
  std::string all;
  all.reserve(size_);
  for (std::string& b : blocks_) {
    all += b;
    std::string().swap(b);  // each block goes as soon as it is copied
  }
  return all;
}

}  // namespace platform
