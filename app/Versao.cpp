/*
 * Builds the two version label texts from the header's constants and compares dotted version
 * numbers. CompararVersoes trims both texts, splits each into numeric parts with Partes, then
 * compares them part by part, counting missing parts as zero. VersaoMaisNova scans the list once
 * and keeps the largest trimmed entry by that comparison.
 */
#include "app/Versao.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace app {

namespace {

std::string_view Aparar(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Splits "7.01" into {7, 1}. Each part counts by its leading digits; very
// long digit runs saturate instead of overflowing.
std::vector<std::uint64_t> Partes(std::string_view v) {
  std::vector<std::uint64_t> partes;
  std::size_t inicio = 0;
  while (true) {
    std::size_t fim = v.find('.', inicio);
    std::string_view parte = v.substr(inicio, fim == std::string_view::npos ? v.npos : fim - inicio);
    std::uint64_t n = 0;
    for (char c : parte) {
      if (!std::isdigit(static_cast<unsigned char>(c))) break;
      // Once n exceeds (UINT64_MAX - 9) / 10, another digit could overflow, so n stays at
      // UINT64_MAX and any longer runs then compare equal.
      n = n > (UINT64_MAX - 9) / 10 ? UINT64_MAX : n * 10 + static_cast<unsigned>(c - '0');
    }
    partes.push_back(n);
    if (fim == std::string_view::npos) break;
    inicio = fim + 1;
  }
  return partes;
}

}  // namespace

std::string TextoVersaoLogin() { return std::string(VersaoSistema) + " - " + DataVersaoLogin; }

std::string TextoVersaoPrincipal() { return std::string(VersaoSistema) + " - " + DataVersaoPrincipal; }

int CompararVersoes(std::string_view a, std::string_view b) {
  a = Aparar(a);
  b = Aparar(b);
  // When only one side is empty the result is 1 or -1, and when both are empty it is 0; for
  // example ("", "7") gives 0 - 1 = -1.
  if (a.empty() || b.empty()) return static_cast<int>(!a.empty()) - static_cast<int>(!b.empty());
  auto pa = Partes(a), pb = Partes(b);
  const std::size_t n = std::max(pa.size(), pb.size());
  for (std::size_t i = 0; i < n; ++i) {
    std::uint64_t x = i < pa.size() ? pa[i] : 0, y = i < pb.size() ? pb[i] : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

std::string VersaoMaisNova(const std::vector<std::string>& versoes) {
  std::string maior;
  for (const auto& v : versoes) {
    std::string_view t = Aparar(v);
    if (t.empty()) continue;
    // Stores the trimmed text, so " 7.1 " yields "7.1"; the strict > keeps the first of equal
    // versions.
    if (maior.empty() || CompararVersoes(t, maior) > 0) maior = std::string(t);
  }
  return maior;
}

}  // namespace app
