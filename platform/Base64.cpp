/*
 * Encodes and decodes Base64 in the standard and URL-safe alphabets. Encoding turns each three
 * bytes into four characters, with optional '=' padding and optional CRLF breaks. Decoding looks
 * each character up in a 256-entry table built at compile time, which marks it as a value,
 * padding, skipped or invalid. The public functions only pick the alphabet, padding, line length
 * and table, and the throwing ones raise EConvertError when Decode reports invalid text.
 */
#include "platform/Base64.h"

#include <cstdint>

#include "platform/Errors.h"

namespace platform {
namespace {

constexpr char kStd[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kUrl[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::string Encode(std::string_view bytes, const char* alphabet, bool pad, size_t lineLen) {
  std::string out;
  // Reserves four characters per started group of three bytes, plus a rough allowance for line
  // breaks; the string grows if that falls short.
  out.reserve((bytes.size() + 2) / 3 * 4 + (lineLen ? bytes.size() / 38 : 0));
  size_t col = 0;
  auto put = [&](char c) {
    // The break is written before the character that would start a new line, so the text never
    // ends with one: exactly 76 characters at lineLen 76 give no CRLF.
    if (lineLen && col == lineLen) {
      out += "\r\n";
      col = 0;
    }
    out += c;
    ++col;
  };
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t v = (static_cast<unsigned char>(bytes[i]) << 16) |
                       (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    put(alphabet[v >> 18]);
    put(alphabet[(v >> 12) & 63]);
    put(alphabet[(v >> 6) & 63]);
    put(alphabet[v & 63]);
  }
  // One or two bytes left over: the single byte 'M' (0x4D) gives v = 0x4D0000, the characters 'T'
  // and 'Q', then "==" with padding; two bytes give three characters and one '='.
  const size_t rest = bytes.size() - i;
  if (rest) {
    uint32_t v = static_cast<unsigned char>(bytes[i]) << 16;
    if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    put(alphabet[v >> 18]);
    put(alphabet[(v >> 12) & 63]);
    if (rest == 2) put(alphabet[(v >> 6) & 63]);
    if (pad) {
      if (rest == 1) put('=');
      put('=');
    }
  }
  return out;
}

// Decoding tables: the value of each alphabet character, kPad for '=',
// kSkip for what is passed over and kBad for what makes the text invalid.
constexpr uint8_t kPad = 64;
constexpr uint8_t kSkip = 65;
constexpr uint8_t kBad = 66;

struct Table {
  uint8_t v[256];
};

// `skipAll`: every character outside the alphabet is passed over, else only
// blanks and line breaks are.
constexpr Table MakeTable(const char* alphabet, bool skipAll) {
  Table t{};
  // Without skipAll every byte starts invalid and only space, CR, LF and tab become skippable;
  // with it every byte starts skippable.
  for (int c = 0; c < 256; ++c) t.v[c] = skipAll ? kSkip : kBad;
  if (!skipAll) t.v[' '] = t.v['\r'] = t.v['\n'] = t.v['\t'] = kSkip;
  for (int i = 0; i < 64; ++i) t.v[static_cast<unsigned char>(alphabet[i])] = static_cast<uint8_t>(i);
  // '=' is padding in every table, the skipping one too, so data after '=' still makes Decode
  // fail.
  t.v['='] = kPad;
  return t;
}

constexpr Table kStdTable = MakeTable(kStd, false);
constexpr Table kUrlTable = MakeTable(kUrl, false);
constexpr Table kStdSkipTable = MakeTable(kStd, true);

// Four characters at a time while they are all in the alphabet, one at a
// time around blanks, padding and anything else.
bool Decode(std::string_view text, const Table& table, std::string& out) {
  // Room for three bytes per four characters plus three spare; skipped characters and padding only
  // lower the real count, and out is cut to the bytes written before each return.
  out.resize(text.size() / 4 * 3 + 3);
  char* o = out.data();
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = p + text.size();
  const uint8_t* t = table.v;
  uint32_t acc = 0;
  int bits = 0;
  bool padding = false;
  while (p < end) {
    // The fast path runs only on a byte boundary before any padding: four table values all below
    // 64 give three bytes at once, and any skip, pad or bad value breaks out to the path below.
    if (bits == 0 && !padding) {
      while (end - p >= 4) {
        const uint32_t a = t[p[0]], b = t[p[1]], c = t[p[2]], d = t[p[3]];
        if ((a | b | c | d) >= 64) break;
        const uint32_t v = (a << 18) | (b << 12) | (c << 6) | d;
        o[0] = static_cast<char>(v >> 16);
        o[1] = static_cast<char>(v >> 8);
        o[2] = static_cast<char>(v);
        o += 3;
        p += 4;
      }
      if (p == end) break;
    }
    // Leftover bits wait in acc and a byte is emitted once eight are there: "TQ" gives 12 bits,
    // the byte 'M' and 4 bits that are dropped.
    const uint8_t v = t[*p++];
    if (v == kSkip) continue;
    if (v == kPad) {
      padding = true;
      continue;
    }
    if (v == kBad || padding) {  // unknown character, or data after padding
      out.resize(static_cast<size_t>(o - out.data()));
      return false;
    }
    acc = (acc << 6) | v;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      *o++ = static_cast<char>((acc >> bits) & 0xFF);
    }
  }
  out.resize(static_cast<size_t>(o - out.data()));
  // A single character left over cannot carry a byte.
  return bits < 6;
}

}  // namespace

std::string EncodeBase64(std::string_view bytes, bool lineBreaks) {
  return Encode(bytes, kStd, true, lineBreaks ? 76 : 0);
}

// A failure is only reported by the return value; out keeps the bytes decoded up to the bad
// character.
bool TryDecodeBase64(std::string_view text, std::string& out) { return Decode(text, kStdTable, out); }

bool TryDecodeBase64Skipping(std::string_view text, std::string& out) { return Decode(text, kStdSkipTable, out); }

std::string DecodeBase64(std::string_view text) {
  std::string out;
  if (!Decode(text, kStdTable, out)) throw EConvertError("Texto Base64 inválido");
  return out;
}

// No padding is written; DecodeBase64Url still accepts '=' since its table marks it as padding.
std::string EncodeBase64Url(std::string_view bytes) { return Encode(bytes, kUrl, false, 0); }

std::string DecodeBase64Url(std::string_view text) {
  std::string out;
  if (!Decode(text, kUrlTable, out)) throw EConvertError("Texto Base64 inválido");
  return out;
}

}  // namespace platform
