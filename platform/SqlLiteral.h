#pragma once
// A value as an SQL text literal: between single quotes, each quote inside
// doubled, so typed text can never end the literal early.
#include <string>

namespace platform {

inline std::string QuotedStr(const std::string& texto) {
  std::string out = "'";
  out.reserve(texto.size() + 2);
  for (char c : texto) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

}  // namespace platform
