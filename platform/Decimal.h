#pragma once
// A decimal number held exactly, for amounts that must add up to the cent:
// an integer count of units of 10^-Escala() (up to 18 decimals). Sums,
// differences and products are exact; rounding is asked for and goes to the
// nearest value, halves to the even last digit, on the decimal value itself
// (1.015 to cents is 1.02, whatever the nearest binary double of 1.015 is).
//
// Values come in as text, as a count of units, or from a double taken as the
// decimal it is written as (its shortest text that reads back as the same
// double): the double of a column that holds a decimal with up to 15
// significant digits gives that decimal back.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class TDecimal {
 public:
  static constexpr int kEscalaMaxima = 18;

  TDecimal() = default;  // zero

  // `unidades` × 10^-`casas` (0 <= casas <= 18).
  static TDecimal Unidades(std::int64_t unidades, int casas);
  // "-1234.5678", "+0,5", "12": a sign, digits, a point or a comma, digits;
  // no thousands separators, no exponent, no blanks. More than 18 decimals
  // are rounded (halves to even). nullopt for anything else.
  static std::optional<TDecimal> DeTexto(std::string_view texto);
  // The decimal `v` is written as: 0.1 gives 0.1, 1.015 gives 1.015.
  // EConvertError for a value that is not finite or whose magnitude reaches 1e20.
  static TDecimal DeDouble(double v);

  // Rounded to `casas` decimals (0..18), halves to the even last digit.
  TDecimal Arredondado(int casas) const;
  // The value as a count of 10^-casas, rounded as above. EConvertError when
  // it does not fit 64 bits.
  std::int64_t EmUnidades(int casas) const;
  // The double nearest to the value.
  double ParaDouble() const;
  // "-1234.50": its own decimals, a point.
  std::string Texto() const;
  // "1.234,5678": dots between thousands and a decimal comma, rounded to
  // `maxCasas` decimals, trailing zeros dropped down to `minCasas` decimals.
  std::string TextoBR(int minCasas, int maxCasas) const;

  int Escala() const { return escala_; }
  bool Zero() const { return m_ == 0; }
  bool Negativo() const { return m_ < 0; }

  // Exact; a product with more than 18 decimals is rounded to 18. Raises
  // EConvertError when a result leaves the range (about 1e19 for values
  // with 18 decimals, far more with fewer).
  friend TDecimal operator+(const TDecimal& a, const TDecimal& b);
  friend TDecimal operator-(const TDecimal& a, const TDecimal& b);
  friend TDecimal operator*(const TDecimal& a, const TDecimal& b);
  TDecimal& operator+=(const TDecimal& b) { return *this = *this + b; }
  TDecimal& operator-=(const TDecimal& b) { return *this = *this - b; }
  // Compared by value: 1.5 equals 1.50.
  friend std::strong_ordering operator<=>(const TDecimal& a, const TDecimal& b);
  friend bool operator==(const TDecimal& a, const TDecimal& b) { return (a <=> b) == 0; }

 private:
  TDecimal(__int128 m, int escala) : m_(m), escala_(escala) {}

  __int128 m_ = 0;
  int escala_ = 0;
};

}  // namespace platform
