/*
 * Implements a fixed-point decimal as a 128-bit integer count of units m_ and a count of decimal
 * places escala_, so the value is m_ / 10^escala_. Text and double input go through DeTexto, which
 * keeps up to kEscalaMaxima places and rounds the rest half to even. Rounding, conversion to
 * integer units and Brazilian formatting all use DivideArredondando. Addition and subtraction
 * align both values to the larger scale; multiplication adds the scales and rounds back to
 * kEscalaMaxima. The arithmetic results are checked against 10^37 units, and leaving that range
 * raises EConvertError.
 */
#include "platform/Decimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/Errors.h"

namespace platform {
namespace {

using Int = __int128;

// Every value keeps its count of units below 10^37, so that aligning two
// values and adding them never leaves the 128 bits.
constexpr int kDigitosLimite = 37;

// Exact 10^n in 128 bits; callers here pass n of at most 37.
Int Potencia10(int n) {
  Int p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

const Int kLimiteDecimal = Potencia10(kDigitosLimite);

[[noreturn]] void ForaDoLimite() { throw EConvertError("Valor decimal fora do limite."); }

Int Confere(Int m) {
  // Symmetric bound: magnitudes of 10^37 or more are refused.
  if (m >= kLimiteDecimal || m <= -kLimiteDecimal) ForaDoLimite();
  return m;
}

Int Absoluto(Int m) { return m < 0 ? -m : m; }

// m / 10^n to the nearest integer, halves to the even one.
Int DivideArredondando(Int m, int n) {
  if (n <= 0) return m;
  if (n > kDigitosLimite) return 0;  // below half a unit
  const Int d = Potencia10(n);
  // Example with n 1: 25 gives 2 (a half, and 2 is even), 35 gives 4, and -35 gives -4. The
  // remainder is taken as a magnitude, so negatives round like positives.
  Int q = m / d;
  const Int r = Absoluto(m % d);
  const Int sinal = m < 0 ? -1 : 1;
  if (2 * r > d || (2 * r == d && q % 2 != 0)) q += sinal;
  return q;
}

// m × 10^n, within the limit.
Int Multiplica10(Int m, int n) {
  if (n <= 0) return m;
  if (n >= kDigitosLimite) {
    if (m != 0) ForaDoLimite();
    return 0;
  }
  const Int p = Potencia10(n);
  // Checked before multiplying so the product stays below 10^37: at n 2, |m| must be below 10^35.
  if (Absoluto(m) >= kLimiteDecimal / p) ForaDoLimite();
  return m * p;
}

// The digits of |m|.
std::string Digitos(Int m) {
  Int a = Absoluto(m);
  std::string s;
  // do-while, so zero gives "0".
  do {
    s += static_cast<char>('0' + static_cast<int>(a % 10));
    a /= 10;
  } while (a != 0);
  std::reverse(s.begin(), s.end());
  return s;
}

void ConfereCasas(int casas) {
  if (casas < 0 || casas > TDecimal::kEscalaMaxima) throw EConvertError("Número de casas decimais inválido.");
}

}  // namespace

TDecimal TDecimal::Unidades(std::int64_t unidades, int casas) {
  ConfereCasas(casas);
  return TDecimal(unidades, casas);
}

std::optional<TDecimal> TDecimal::DeTexto(std::string_view texto) {
  std::size_t i = 0;
  bool negativo = false;
  // One optional sign, then digits with at most one '.' or ',' separator; anything else, or no
  // digit at all, gives nullopt.
  if (i < texto.size() && (texto[i] == '-' || texto[i] == '+')) negativo = texto[i++] == '-';
  Int m = 0;
  int digitos = 0, escala = 0;
  bool separador = false, temDigito = false;
  int seguinte = -1;        // the first decimal beyond the 18th
  bool restoNaoZero = false;  // any non-zero decimal after that one
  for (; i < texto.size(); ++i) {
    const char c = texto[i];
    if (c == '.' || c == ',') {
      if (separador) return std::nullopt;
      separador = true;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    temDigito = true;
    const int d = c - '0';
    if (separador && escala == kEscalaMaxima) {
      if (seguinte < 0)
        seguinte = d;
      else if (d != 0)
        restoNaoZero = true;
      continue;
    }
    // Leading zeros are not counted, so "000123" has three digits; reaching 37 significant digits
    // refuses the text.
    if (m != 0 || d != 0) ++digitos;
    if (digitos >= kDigitosLimite) return std::nullopt;
    m = m * 10 + d;
    if (separador) ++escala;
  }
  if (!temDigito) return std::nullopt;
  // Half to even on the last kept place: when the first dropped digit is 5 and nothing non-zero
  // follows, m goes up only if it is odd.
  if (seguinte > 5 || (seguinte == 5 && (restoNaoZero || m % 2 != 0))) m += 1;
  return TDecimal(negativo ? -m : m, escala);
}

TDecimal TDecimal::DeDouble(double v) {
  if (!std::isfinite(v) || std::fabs(v) >= 1e20) ForaDoLimite();
  // The shortest fixed-point text that reads back as `v` (up to about 340
  // characters for the smallest doubles).
  char buf[400];
  // So 0.1 reads as "0.1", one place, rather than its binary expansion.
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  if (r.ec != std::errc()) ForaDoLimite();
  auto d = DeTexto(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
  if (!d) ForaDoLimite();
  return *d;
}

TDecimal TDecimal::Arredondado(int casas) const {
  ConfereCasas(casas);
  // A value with fewer places keeps them, with no zeros added. Example 1.235 to 2 places: 1235/10
  // gives 123 with remainder 5, and 123 is odd, so 1.24; 1.245 also gives 1.24.
  if (escala_ <= casas) return *this;
  return TDecimal(DivideArredondando(m_, escala_ - casas), casas);
}

std::int64_t TDecimal::EmUnidades(int casas) const {
  ConfereCasas(casas);
  // 12.5 at 2 places gives 1250. Extra places are rounded away, and missing ones are scaled up
  // with the limit check; then the int64 range is checked.
  const Int u = escala_ > casas ? DivideArredondando(m_, escala_ - casas) : Multiplica10(m_, casas - escala_);
  if (u > INT64_MAX || u < INT64_MIN) ForaDoLimite();
  return static_cast<std::int64_t>(u);
}

std::string TDecimal::Texto() const {
  std::string d = Digitos(m_);
  if (escala_ > 0) {
    // Zero-pads so one integer digit remains: m 5 at 3 places gives "0.005".
    if (d.size() <= static_cast<std::size_t>(escala_)) d.insert(0, static_cast<std::size_t>(escala_) + 1 - d.size(), '0');
    d.insert(d.size() - static_cast<std::size_t>(escala_), 1, '.');
  }
  return (m_ < 0 ? "-" : "") + d;
}

double TDecimal::ParaDouble() const {
  const std::string t = Texto();
  double v = 0;
  std::from_chars(t.data(), t.data() + t.size(), v);  // correctly rounded
  return v;
}

std::string TDecimal::TextoBR(int minCasas, int maxCasas) const {
  ConfereCasas(maxCasas);
  // minCasas is clamped into 0..maxCasas.
  minCasas = std::clamp(minCasas, 0, maxCasas);
  const TDecimal r = Arredondado(maxCasas);
  std::string d = Digitos(r.m_);
  const auto escala = static_cast<std::size_t>(r.escala_);
  if (d.size() <= escala) d.insert(0, escala + 1 - d.size(), '0');
  std::string inteiro = d.substr(0, d.size() - escala);
  std::string fracao = d.substr(d.size() - escala);
  while (fracao.size() > static_cast<std::size_t>(minCasas) && fracao.back() == '0') fracao.pop_back();
  fracao.append(static_cast<std::size_t>(minCasas) - std::min(fracao.size(), static_cast<std::size_t>(minCasas)), '0');
  std::string agrupado;
  for (std::size_t i = 0; i < inteiro.size(); ++i) {
    // Puts a '.' before each group of three digits from the right: m 1234567 at 2 places gives
    // "12.345,67".
    if (i > 0 && (inteiro.size() - i) % 3 == 0) agrupado += '.';
    agrupado += inteiro[i];
  }
  // The sign comes from the rounded value, so -0.004 at 2 places prints without a minus.
  return (r.m_ < 0 ? "-" : "") + agrupado + (fracao.empty() ? "" : "," + fracao);
}

TDecimal operator+(const TDecimal& a, const TDecimal& b) {
  const int e = std::max(a.escala_, b.escala_);
  // Example 1.5 + 0.25: scale 2, 150 + 25 = 175, so 1.75. Aligning can itself throw when a scaled
  // value passes the limit.
  return TDecimal(Confere(Multiplica10(a.m_, e - a.escala_) + Multiplica10(b.m_, e - b.escala_)), e);
}

TDecimal operator-(const TDecimal& a, const TDecimal& b) {
  const int e = std::max(a.escala_, b.escala_);
  return TDecimal(Confere(Multiplica10(a.m_, e - a.escala_) - Multiplica10(b.m_, e - b.escala_)), e);
}

TDecimal operator*(const TDecimal& a, const TDecimal& b) {
  // Both below 10^37: the product of the magnitudes may pass 2^127, so it is
  // checked before it is taken.
  const Int x = Absoluto(a.m_), y = Absoluto(b.m_);
  // x*y then stays within 10^38, which is below 2^127, so the product fits.
  if (x != 0 && y > (kLimiteDecimal * 10) / x) ForaDoLimite();
  Int m = a.m_ * b.m_;
  // Example 1.5 * 0.25: 15 * 25 = 375 at scale 3, so 0.375.
  int e = a.escala_ + b.escala_;
  if (e > TDecimal::kEscalaMaxima) {
    m = DivideArredondando(m, e - TDecimal::kEscalaMaxima);
    e = TDecimal::kEscalaMaxima;
  }
  return TDecimal(Confere(m), e);
}

std::strong_ordering operator<=>(const TDecimal& a, const TDecimal& b) {
  // Compared through their difference, which is exact.
  const Int d = (a - b).m_;
  return d < 0 ? std::strong_ordering::less : d > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
}

}  // namespace platform
