#include "platform/Base64.h"

#include <cstdint>

#include "platform/Errors.h"

namespace platform {
namespace {

constexpr char kStd[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kUrl[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::string Encode(std::string_view bytes, const char* alphabet, bool pad, size_t lineLen) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4 + (lineLen ? bytes.size() / 38 : 0));
  size_t col = 0;
  auto put = [&](char c) {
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

int Value(char c, bool url) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == (url ? '-' : '+')) return 62;
  if (c == (url ? '_' : '/')) return 63;
  return -1;
}

bool Decode(std::string_view text, bool url, std::string& out) {
  out.clear();
  out.reserve(text.size() / 4 * 3);
  uint32_t acc = 0;
  int bits = 0;
  bool padding = false;
  for (char c : text) {
    if (c == ' ' || c == '\r' || c == '\n' || c == '\t') continue;
    if (c == '=') {
      padding = true;
      continue;
    }
    const int v = Value(c, url);
    if (v < 0 || padding) return false;  // unknown character, or data after padding
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xFF);
    }
  }
  // A single character left over cannot carry a byte.
  return bits < 6;
}

}  // namespace

std::string EncodeBase64(std::string_view bytes, bool lineBreaks) {
  return Encode(bytes, kStd, true, lineBreaks ? 76 : 0);
}

bool TryDecodeBase64(std::string_view text, std::string& out) { return Decode(text, false, out); }

std::string DecodeBase64(std::string_view text) {
  std::string out;
  if (!Decode(text, false, out)) throw EConvertError("Texto Base64 inválido");
  return out;
}

std::string EncodeBase64Url(std::string_view bytes) { return Encode(bytes, kUrl, false, 0); }

std::string DecodeBase64Url(std::string_view text) {
  std::string out;
  if (!Decode(text, true, out)) throw EConvertError("Texto Base64 inválido");
  return out;
}

}  // namespace platform
