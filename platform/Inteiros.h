#pragma once
// Whole numbers read from text the way the program's numeric fields are
// read: blanks (U+0020 only) may lead, one "+" or "-" may follow, then
// decimal digits (leading zeros allowed) or, after "$", "x", "X", "0x" or
// "0X", hexadecimal digits in either case. The number must run to the end of
// the text: a trailing blank, a tab or any other character makes it fail, and
// so does a text without digits.
#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// A decimal value must fit a signed 64-bit integer; a hexadecimal one may
// have up to sixteen significant digits, read as a 64-bit two's-complement
// pattern. nullopt when the text is not such a number.
std::optional<int64_t> TryStrToInt64(std::string_view text);

// The same for a signed 32-bit integer (up to eight hexadecimal digits, read
// as a 32-bit pattern).
std::optional<int32_t> TryStrToInt(std::string_view text);

inline int64_t StrToInt64Def(std::string_view text, int64_t padrao) { return TryStrToInt64(text).value_or(padrao); }
inline int32_t StrToIntDef(std::string_view text, int32_t padrao) { return TryStrToInt(text).value_or(padrao); }

}  // namespace platform
