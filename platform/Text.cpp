#include "platform/Text.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/Codepage.h"

namespace platform {
namespace {

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

char32_t UpperCp(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x137 && (c & 1)) return c - 1;
  if (c >= 0x139 && c <= 0x148 && !(c & 1)) return c - 1;
  if (c >= 0x14A && c <= 0x177 && (c & 1)) return c - 1;
  if (c == 0x17A || c == 0x17C || c == 0x17E) return c - 1;
  return c;
}

char32_t LowerCp(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  if (c == 0x178) return 0xFF;
  if (c >= 0x100 && c <= 0x137 && !(c & 1)) return c + 1;
  if (c >= 0x139 && c <= 0x148 && (c & 1)) return c + 1;
  if (c >= 0x14A && c <= 0x177 && !(c & 1)) return c + 1;
  if (c == 0x179 || c == 0x17B || c == 0x17D) return c + 1;
  return c;
}

// `f` applied to each code point of a UTF-8 text, in place in one pass over
// a copy of it. Both case maps keep a character's length in UTF-8 (ASCII to
// ASCII, U+0080..U+017F to U+0080..U+017F, two bytes each), so no character
// moves.
template <typename F>
std::string MapCodePoints(std::string_view s, F f) {
  std::string out(s);
  auto* p = reinterpret_cast<unsigned char*>(out.data());
  if (!IsValidUtf8(s)) {
    // Not UTF-8: only the ASCII letters are touched.
    for (std::size_t i = 0; i < out.size(); ++i)
      if (p[i] < 0x80) p[i] = static_cast<unsigned char>(f(p[i]));
    return out;
  }
  for (std::size_t i = 0; i < out.size();) {
    if (p[i] < 0x80) {
      p[i] = static_cast<unsigned char>(f(p[i]));
      ++i;
    } else if (p[i] < 0xE0) {
      // Two bytes: U+0080..U+07FF.
      const char32_t m = f(static_cast<char32_t>((p[i] & 0x1F) << 6 | (p[i + 1] & 0x3F)));
      p[i] = static_cast<unsigned char>(0xC0 | (m >> 6));
      p[i + 1] = static_cast<unsigned char>(0x80 | (m & 0x3F));
      i += 2;
    } else {
      // Three or four bytes: no letter of the maps.
      i += p[i] < 0xF0 ? 3 : 4;
    }
  }
  return out;
}

// The bytes of `a` and `b` equal but for the case of ASCII letters.
bool IguaisSemCaixa(const char* a, const char* b, size_t n) {
  for (size_t k = 0; k < n; ++k)
    if (AsciiLower(a[k]) != AsciiLower(b[k])) return false;
  return true;
}

// Needles up to this length are looked for by their first and last bytes
// (below); longer ones by the library's search, whose time does not grow
// with the needle's length.
constexpr size_t kAgulhaCurta = 32;

// The byte a needle's byte is compared as, and what is set in the text's
// byte before the comparison: without letter case, an ASCII letter as its
// lower case with 0x20 set in the text's byte (which makes exactly the
// two cases of that letter equal to it).
struct TByteComparado {
  unsigned char valor, juntar;
};
template <bool kSemCaixa>
TByteComparado Comparado(char c) {
  const auto b = static_cast<unsigned char>(c);
  if (kSemCaixa && AsciiLower(c) != AsciiUpper(c)) return {static_cast<unsigned char>(b | 0x20), 0x20};
  return {b, 0};
}

// The first place at or after `from` where `part` (2 bytes or more, no
// longer than the text after `from`) starts. The places where both its
// first and its last byte stand are found sixteen at a time, and only
// those are compared whole: a text of markup, where the first byte of a
// tag or entity comes every few bytes, is searched at a few instructions
// per sixteen bytes.
template <bool kSemCaixa>
size_t ProcurarPelasPontas(std::string_view s, std::string_view part, size_t from) {
  const size_t k = part.size() - 1;
  const size_t ultimo = s.size() - part.size();  // last position a match can start at
  const TByteComparado primeiro = Comparado<kSemCaixa>(part.front()), derradeiro = Comparado<kSemCaixa>(part.back());
  const auto meioIgual = [&](size_t i) {
    if (k < 2) return true;
    return kSemCaixa ? IguaisSemCaixa(s.data() + i + 1, part.data() + 1, k - 1)
                     : std::memcmp(s.data() + i + 1, part.data() + 1, k - 1) == 0;
  };
  size_t i = from;
#if defined(__SSE2__)
  const __m128i v0 = _mm_set1_epi8(static_cast<char>(primeiro.valor)), j0 = _mm_set1_epi8(static_cast<char>(primeiro.juntar));
  const __m128i v1 = _mm_set1_epi8(static_cast<char>(derradeiro.valor)), j1 = _mm_set1_epi8(static_cast<char>(derradeiro.juntar));
  // Where the first byte is rare (a "<" in escaped text), memchr skips to
  // it faster still: after a few blocks without it, when it is one byte.
  int semPrimeiro = 0;
  for (; i + 16 <= ultimo + 1; i += 16) {
    const __m128i a = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i)), j0);
    const auto primeiros = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, v0)));
    if (primeiros == 0) {
      if (++semPrimeiro == 4 && primeiro.juntar == 0) {
        semPrimeiro = 0;
        const void* p = std::memchr(s.data() + i + 16, primeiro.valor, ultimo + 1 - (i + 16));
        if (!p) return std::string_view::npos;
        i = static_cast<size_t>(static_cast<const char*>(p) - s.data()) - 16;
      }
      continue;
    }
    semPrimeiro = 0;
    const __m128i b = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i + k)), j1);
    auto candidatos = primeiros & static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(b, v1)));
    while (candidatos) {
      const size_t p = i + static_cast<size_t>(__builtin_ctz(candidatos));
      if (meioIgual(p)) return p;
      candidatos &= candidatos - 1;
    }
  }
#endif
  for (; i <= ultimo; ++i) {
    const auto a = static_cast<unsigned char>(s[i]), b = static_cast<unsigned char>(s[i + k]);
    if ((a | primeiro.juntar) == primeiro.valor && (b | derradeiro.juntar) == derradeiro.valor && meioIgual(i)) return i;
  }
  return std::string_view::npos;
}

}  // namespace

std::string TrimLeft(std::string_view s) {
  size_t b = 0;
  while (b < s.size() && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  return std::string(s.substr(b));
}

std::string TrimRight(std::string_view s) {
  size_t e = s.size();
  while (e > 0 && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return std::string(s.substr(0, e));
}

std::string Trim(std::string_view s) { return std::string(TrimmedView(s)); }

std::string_view RightTrimmedView(std::string_view s) {
  size_t e = s.size();
  while (e > 0 && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(0, e);
}

std::string_view TrimmedView(std::string_view s) {
  s = RightTrimmedView(s);
  size_t b = 0;
  while (b < s.size() && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  return s.substr(b);
}

std::string UpperCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiUpper(c);
  return out;
}

std::string LowerCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

std::string AnsiUpperCase(std::string_view s) { return MapCodePoints(s, UpperCp); }
std::string AnsiLowerCase(std::string_view s) { return MapCodePoints(s, LowerCp); }

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

bool StartsText(std::string_view prefix, std::string_view s) {
  return s.size() >= prefix.size() && SameText(s.substr(0, prefix.size()), prefix);
}

bool EndsText(std::string_view suffix, std::string_view s) {
  return s.size() >= suffix.size() && SameText(s.substr(s.size() - suffix.size()), suffix);
}

bool ContainsText(std::string_view s, std::string_view part) { return FindText(s, part) != std::string_view::npos; }

size_t FindBytes(std::string_view s, std::string_view part, size_t from) {
  if (from > s.size()) return std::string_view::npos;
  if (part.empty()) return from;
  if (part.size() > s.size() - from) return std::string_view::npos;
  if (part.size() == 1) {
    const void* p = std::memchr(s.data() + from, part[0], s.size() - from);
    return p ? static_cast<size_t>(static_cast<const char*>(p) - s.data()) : std::string_view::npos;
  }
  if (part.size() <= kAgulhaCurta) return ProcurarPelasPontas<false>(s, part, from);
  const void* p = memmem(s.data() + from, s.size() - from, part.data(), part.size());
  return p ? static_cast<size_t>(static_cast<const char*>(p) - s.data()) : std::string_view::npos;
}

size_t FindText(std::string_view s, std::string_view part, size_t from) {
  if (from > s.size()) return std::string_view::npos;
  if (part.empty()) return from;
  if (part.size() > s.size() - from) return std::string_view::npos;
  if (part.size() <= kAgulhaCurta) return ProcurarPelasPontas<true>(s, part, from);
  const char primeira = part[0];
  const char outra = AsciiUpper(primeira) == primeira ? AsciiLower(primeira) : AsciiUpper(primeira);
  const size_t ultimo = s.size() - part.size();  // last position a match can start at
  for (size_t i = from; i <= ultimo; ++i) {
    if (outra == primeira) {
      // Not a letter: jump to the next occurrence of the first character.
      const void* p = memchr(s.data() + i, primeira, ultimo - i + 1);
      if (!p) return std::string_view::npos;
      i = static_cast<size_t>(static_cast<const char*>(p) - s.data());
    } else if (s[i] != primeira && s[i] != outra) {
      continue;
    }
    if (IguaisSemCaixa(s.data() + i + 1, part.data() + 1, part.size() - 1)) return i;
  }
  return std::string_view::npos;
}

std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to) {
  if (from.empty()) return std::string(s);
  std::string out;
  out.reserve(s.size());
  size_t pos = 0;
  while (true) {
    const size_t hit = s.find(from, pos);
    if (hit == std::string_view::npos) break;
    out.append(s.substr(pos, hit - pos));
    out.append(to);
    pos = hit + from.size();
  }
  out.append(s.substr(pos));
  return out;
}

std::vector<std::string> SplitString(std::string_view s, std::string_view separator) {
  std::vector<std::string> parts;
  if (separator.empty()) {
    parts.emplace_back(s);
    return parts;
  }
  size_t pos = 0;
  while (true) {
    const size_t hit = s.find(separator, pos);
    if (hit == std::string_view::npos) break;
    parts.emplace_back(s.substr(pos, hit - pos));
    pos = hit + separator.size();
  }
  parts.emplace_back(s.substr(pos));
  return parts;
}

std::string JoinStrings(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out.append(separator);
    out.append(parts[i]);
  }
  return out;
}

std::string QuotedStr(std::string_view s) {
  std::string out = "'";
  for (char c : s) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

std::string PercentEncode(std::string_view s) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

void AppendJsonEscaped(std::string& out, std::string_view s) {
  static const char* hex = "0123456789abcdef";
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += hex[c >> 4];
          out += hex[c & 15];
        } else {
          out += ch;
        }
    }
  }
}

}  // namespace platform
