#include "platform/LimitedBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using platform::LimitedBuffer;

namespace {

// Writes `text` through the buffer `chunk` bytes at a time; false when the
// buffer refused more room.
bool Write(LimitedBuffer& b, const std::string& text, size_t chunk) {
  for (size_t at = 0; at < text.size();) {
    const auto room = b.Room();
    if (room.empty()) return false;
    const size_t n = std::min({chunk, room.size(), text.size() - at});
    std::memcpy(room.data(), text.data() + at, n);
    b.Commit(n);
    at += n;
  }
  return true;
}

}  // namespace

TEST(LimitedBuffer, GathersBlocksUpToTheLimit) {
  std::string text;
  for (int i = 0; i < 3000; ++i) text += static_cast<char>('a' + i % 26);
  struct Case {
    size_t expected, limit, chunk;
  };
  for (const Case c : {Case{3000, 3000, 7}, Case{1, 3000, 1000}, Case{100, 5000, 64}, Case{10000, 3000, 3000}}) {
    LimitedBuffer b(c.expected, c.limit, std::string("reused"));
    ASSERT_TRUE(Write(b, text, c.chunk)) << c.expected;
    EXPECT_FALSE(b.OverLimit());
    EXPECT_EQ(b.Size(), text.size());
    EXPECT_EQ(b.Take(), text) << c.expected;
  }

  // Past the limit: one byte more is taken, then no room is left.
  LimitedBuffer b(10, 2999);
  EXPECT_FALSE(Write(b, text + "mais", 500));
  EXPECT_TRUE(b.OverLimit());
  EXPECT_EQ(b.Size(), 3000u);
  EXPECT_TRUE(b.Room().empty());
}
