#include "platform/Inteiros.h"

#include <limits>

namespace platform {

namespace {

int ValorHex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads the number; `digitosHex` is the most hexadecimal digits (after the
// leading zeros) the target type holds. The magnitude comes back in `valor`
// (two's-complement bits for hexadecimal) with the sign apart.
bool Ler(std::string_view s, int digitosHex, uint64_t& valor, bool& negativo, bool& hex) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  negativo = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negativo = s[i] == '-';
    ++i;
  }
  hex = false;
  if (i < s.size() && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  if (i >= s.size()) return false;
  valor = 0;
  if (hex) {
    int significativos = 0;
    for (; i < s.size(); ++i) {
      const int d = ValorHex(s[i]);
      if (d < 0) return false;
      if (valor != 0 || d != 0) ++significativos;
      if (significativos > digitosHex) return false;
      valor = (valor << 4) | static_cast<uint64_t>(d);
    }
    return true;
  }
  constexpr uint64_t kLimite = static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + 1;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    const auto d = static_cast<uint64_t>(s[i] - '0');
    if (valor > (kLimite - d) / 10) return false;
    valor = valor * 10 + d;
  }
  // Only the negative side reaches 2^63.
  return valor < kLimite || negativo;
}

// A text of decimal digits alone, few enough to fit the type whatever they
// are: the form nearly every number takes, read without the general parse
// (a search of a notes list reads the number of every note).
bool SoDigitos(std::string_view s, std::size_t maximo, uint64_t& valor) {
  if (s.empty() || s.size() > maximo) return false;
  valor = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    valor = valor * 10 + static_cast<uint64_t>(c - '0');
  }
  return true;
}

}  // namespace

std::optional<int64_t> TryStrToInt64(std::string_view text) {
  if (uint64_t digitos = 0; SoDigitos(text, 18, digitos)) return static_cast<int64_t>(digitos);
  uint64_t valor = 0;
  bool negativo = false, hex = false;
  if (!Ler(text, 16, valor, negativo, hex)) return std::nullopt;
  // Two's complement keeps the arithmetic defined for every bit pattern.
  const uint64_t bits = negativo ? (~valor + 1) : valor;
  return static_cast<int64_t>(bits);
}

std::optional<int32_t> TryStrToInt(std::string_view text) {
  if (uint64_t digitos = 0; SoDigitos(text, 9, digitos)) return static_cast<int32_t>(digitos);
  uint64_t valor = 0;
  bool negativo = false, hex = false;
  if (!Ler(text, 8, valor, negativo, hex)) return std::nullopt;
  if (hex) {
    const auto bits = static_cast<uint32_t>(negativo ? (~valor + 1) : valor);
    return static_cast<int32_t>(bits);
  }
  const uint64_t limite = negativo ? 2147483648ull : 2147483647ull;
  if (valor > limite) return std::nullopt;
  return negativo ? static_cast<int32_t>(-static_cast<int64_t>(valor)) : static_cast<int32_t>(valor);
}

}  // namespace platform
