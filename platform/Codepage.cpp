#include "platform/Codepage.h"

#include <cstdint>
#include <cstring>

namespace platform {
namespace {

// Code points of cp1252 bytes 0x80..0x9F; undefined bytes map to the C1
// control of the same number.
constexpr char32_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The cp1252 byte of a code point, or -1.
int ToCp1252(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == cp) return 0x80 + i;
  return -1;
}

// Decodes one UTF-8 sequence at s[i]; returns false on an invalid one.
bool DecodeOne(std::string_view s, size_t& i, char32_t& cp) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    cp = b0;
    ++i;
    return true;
  }
  int len;
  char32_t min;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2;
    cp = b0 & 0x1F;
    min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3;
    cp = b0 & 0x0F;
    min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4;
    cp = b0 & 0x07;
    min = 0x10000;
  } else {
    return false;
  }
  if (i + len > s.size()) return false;
  for (int k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  i += len;
  return true;
}

// The UTF-8 bytes of a code point written at `p`; their count. Values above
// U+FFFF take four bytes.
inline std::size_t EscreverUtf8(char* p, char32_t cp) {
  if (cp < 0x80) {
    p[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    p[0] = static_cast<char>(0xC0 | (cp >> 6));
    p[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    p[0] = static_cast<char>(0xE0 | (cp >> 12));
    p[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    p[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
  }
  p[0] = static_cast<char>(0xF0 | (cp >> 18));
  p[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  p[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  p[3] = static_cast<char>(0x80 | (cp & 0x3F));
  return 4;
}

// The length of the run of ASCII bytes at s[i], eight bytes at a time.
inline std::size_t TrechoAscii(std::string_view s, std::size_t i) {
  const std::size_t inicio = i;
  while (i + 8 <= s.size()) {
    std::uint64_t bloco;
    std::memcpy(&bloco, s.data() + i, 8);
    if (bloco & 0x8080808080808080ull) break;
    i += 8;
  }
  while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80) ++i;
  return i - inicio;
}

// The run of ASCII bytes at s[i] copied to p; both moved past it.
inline void CopiarTrechoAscii(std::string_view s, std::size_t& i, char*& p) {
  const std::size_t ascii = TrechoAscii(s, i);
  std::memcpy(p, s.data() + i, ascii);
  p += ascii;
  i += ascii;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t cp) {
  char bytes[4];
  out.append(bytes, EscreverUtf8(bytes, cp));
}

// The texts are converted in bulk: runs of ASCII copied whole, the other
// characters written straight into a buffer sized for the worst case.
std::string Cp1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.resize(bytes.size() * 3);
  char* p = out.data();
  std::size_t i = 0;
  while (i < bytes.size()) {
    CopiarTrechoAscii(bytes, i, p);
    if (i == bytes.size()) break;
    const auto b = static_cast<unsigned char>(bytes[i++]);
    p += EscreverUtf8(p, b < 0xA0 ? kHigh[b - 0x80] : static_cast<char32_t>(b));
  }
  out.resize(static_cast<std::size_t>(p - out.data()));
  return out;
}

std::string Utf8ToCp1252(std::string_view utf8, char replacement) {
  std::string out;
  out.resize(utf8.size());
  char* p = out.data();
  std::size_t i = 0;
  while (i < utf8.size()) {
    CopiarTrechoAscii(utf8, i, p);
    if (i == utf8.size()) break;
    char32_t cp;
    if (!DecodeOne(utf8, i, cp)) {
      *p++ = replacement;
      ++i;
      continue;
    }
    const int b = ToCp1252(cp);
    *p++ = b < 0 ? replacement : static_cast<char>(b);
  }
  out.resize(static_cast<std::size_t>(p - out.data()));
  return out;
}

bool IsCp1252Representable(std::string_view utf8) {
  size_t i = 0;
  while (i < utf8.size()) {
    i += TrechoAscii(utf8, i);
    if (i == utf8.size()) break;
    char32_t cp;
    if (!DecodeOne(utf8, i, cp) || ToCp1252(cp) < 0) return false;
  }
  return true;
}

bool IsValidUtf8(std::string_view text) {
  size_t i = 0;
  char32_t cp;
  while (i < text.size()) {
    i += TrechoAscii(text, i);
    if (i < text.size() && !DecodeOne(text, i, cp)) return false;
  }
  return true;
}

std::u32string Utf8ToCodePoints(std::string_view text, bool* ok) {
  std::u32string out;
  out.resize(text.size());
  char32_t* p = out.data();
  bool good = true;
  size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      *p++ = b;
      ++i;
      continue;
    }
    char32_t cp;
    if (!DecodeOne(text, i, cp)) {
      good = false;
      cp = 0xFFFD;
      ++i;
    }
    *p++ = cp;
  }
  out.resize(static_cast<std::size_t>(p - out.data()));
  if (ok) *ok = good;
  return out;
}

std::string CodePointsToUtf8(std::u32string_view codePoints) {
  std::string out;
  out.resize(codePoints.size() * 4);
  char* p = out.data();
  for (char32_t cp : codePoints) p += EscreverUtf8(p, cp);
  out.resize(static_cast<std::size_t>(p - out.data()));
  return out;
}

std::string EnsureUtf8(std::string_view text) {
  return IsValidUtf8(text) ? std::string(text) : Cp1252ToUtf8(text);
}

}  // namespace platform
