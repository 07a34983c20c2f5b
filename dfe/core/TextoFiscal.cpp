/*
 * Implements the digit and length helpers as byte scans in which only ASCII '0' to '9' count as
 * digits, while character counts go through the platform's UTF-8 decoder.
 */
#include "dfe/core/TextoFiscal.h"

#include <cstdio>

#include "platform/Codepage.h"

namespace dfe::util {

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

std::string SoDigitos(std::string_view s) {
  std::string out;
  for (char c : s)
    if (IsDigit(c)) out += c;
  return out;
}

bool TextoSoDeDigitos(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!IsDigit(c)) return false;
  return true;
}

std::optional<int64_t> DigitosComoNumero(std::string_view digits) {
  // Eighteen digits at most stay below 10^18, inside int64_t, so the loop cannot overflow.
  if (!TextoSoDeDigitos(digits) || digits.size() > 18) return std::nullopt;
  int64_t v = 0;
  for (char c : digits) v = v * 10 + (c - '0');
  return v;
}

int Modulo11(std::string_view digits) {
  int sum = 0;
  int weight = 2;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    sum += (*it - '0') * weight;
    weight = weight == 9 ? 2 : weight + 1;
  }
  int r = sum % 11;
  // Example: "123" gives 3*2 + 2*3 + 1*4 = 16, remainder 5, check digit 6.
  return r < 2 ? 0 : 11 - r;
}

std::string ZerosAEsquerda(int64_t value, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*lld", width, static_cast<long long>(value));
  return buf;
}

std::size_t TamanhoTexto(std::string_view texto) { return platform::Utf8ToCodePoints(texto).size(); }

std::string CompletarComZeros(std::string texto, int tamanho) {
  const std::size_t n = TamanhoTexto(texto);
  // The padding counts characters, not bytes, so accented UTF-8 text gets fewer zeros than its
  // byte length suggests.
  if (tamanho > 0 && n < static_cast<std::size_t>(tamanho)) texto.insert(0, static_cast<std::size_t>(tamanho) - n, '0');
  return texto;
}

}  // namespace dfe::util
