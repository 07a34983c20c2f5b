/*
 * Checks the text-to-integer parsers. TryStrToInt64 and TryStrToInt give an empty optional when
 * they refuse, and the Def forms give the caller's default. Accepted are leading spaces, a sign,
 * decimal, and hexadecimal with a "$", "0x" or "x" prefix. Refused are trailing spaces, tabs,
 * fractions and values out of range.
 */
#include "platform/Inteiros.h"

#include <gtest/gtest.h>

#include <limits>

namespace platform {
namespace {

TEST(Inteiros, FormasAceitas) {
  EXPECT_EQ(TryStrToInt64("0"), 0);
  EXPECT_EQ(TryStrToInt64("0042"), 42);
  EXPECT_EQ(TryStrToInt64("  -17"), -17);
  EXPECT_EQ(TryStrToInt64("+5"), 5);
  EXPECT_EQ(TryStrToInt64("$ff"), 255);
  EXPECT_EQ(TryStrToInt64("0XfF"), 255);
  EXPECT_EQ(TryStrToInt64("x10"), 16);
  EXPECT_EQ(TryStrToInt64("-$10"), -16);
  EXPECT_EQ(TryStrToInt64("9223372036854775807"), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(TryStrToInt64("-9223372036854775808"), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(TryStrToInt64("$FFFFFFFFFFFFFFFF"), -1);    // sixteen digits: a two's-complement pattern
  EXPECT_EQ(TryStrToInt64("$0000000000000000001"), 1);  // leading zeros are not significant
}

TEST(Inteiros, FormasRecusadas) {
  // "1 " and "\t1" show that only leading spaces are skipped. "$10000000000000000" has seventeen
  // hex digits and so needs more than 64 bits.
  for (const char* texto : {"", " ", "+", "-", "$", "0x", "x", "1 ", "\t1", "1a", "a1", "1.5", "1,5", "--1",
                            "9223372036854775808", "$10000000000000000", "0x1g"})
    EXPECT_FALSE(TryStrToInt64(texto).has_value()) << '"' << texto << '"';
}

TEST(Inteiros, TrintaEDoisBits) {
  EXPECT_EQ(TryStrToInt("2147483647"), 2147483647);
  EXPECT_EQ(TryStrToInt("-2147483648"), std::numeric_limits<int32_t>::min());
  EXPECT_FALSE(TryStrToInt("2147483648").has_value());
  // Eight hex digits give a 32-bit pattern, so all ones is -1. Nine significant digits do not fit
  // and are refused.
  EXPECT_EQ(TryStrToInt("$FFFFFFFF"), -1);
  EXPECT_FALSE(TryStrToInt("$100000000").has_value());
  EXPECT_EQ(StrToIntDef("abc", 7), 7);
  EXPECT_EQ(StrToInt64Def("0010", 7), 10);
}

}  // namespace
}  // namespace platform
