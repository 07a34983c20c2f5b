/*
 * Converts NSU text to a 64-bit number and back, checking the digits and the range in both
 * directions.
 */
#include "dfe/nfe/NSU.h"

#include "dfe/core/Exceptions.h"
#include "platform/Text.h"

namespace dfe {

std::optional<int64_t> LerNSU(std::string_view texto) {
  const std::string s = platform::Trim(texto);
  if (s.empty()) return 0;
  if (s.size() > 32) return std::nullopt;
  int64_t n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
    // Because n is checked after each digit, it stays at most kMaiorNSU, so n * 10 + 9 never
    // overflows int64_t. Leading zeros cost nothing: "0000000000000042" (16 characters) still
    // reads as 42.
    if (n > kMaiorNSU) return std::nullopt;
  }
  return n;
}

int64_t NSUParaInteiro(std::string_view texto) {
  if (auto n = LerNSU(texto)) return *n;
  throw EVORuDFeException("NSU inválido: [" + std::string(texto) + "]");
}

std::string FormatarNSU(int64_t nsu) {
  if (nsu < 0 || nsu > kMaiorNSU) throw EVORuDFeException("NSU inválido: [" + std::to_string(nsu) + "]");
  std::string s = std::to_string(nsu);
  return std::string(static_cast<std::size_t>(kDigitosNSU) - s.size(), '0') + s;
}

}  // namespace dfe
