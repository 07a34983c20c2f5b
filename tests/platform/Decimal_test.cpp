// Exact decimals: read from text and from doubles as the decimal they are
// written as, rounded halves to even on the decimal value, added, multiplied
// and compared exactly, and written back as text.
#include <gtest/gtest.h>

#include <limits>

#include "platform/Decimal.h"
#include "platform/Errors.h"

namespace {
namespace platform_Decimal_test {

using platform::TDecimal;

// Parses a literal the test relies on. Text that DeTexto refuses throws runtime_error naming it,
// so a mistyped case fails loudly.
TDecimal D(const char* texto) {
  auto d = TDecimal::DeTexto(texto);
  if (!d) throw std::runtime_error(std::string("não é decimal: ") + texto);
  return *d;
}

TEST(Decimal, TextoLidoEEscrito) {
  struct Caso {
    const char* entrada;
    const char* texto;  // nullptr: refused
  } casos[] = {{"0", "0"},
               {"-12.50", "-12.50"},
               {"+0,5", "0.5"},
               {"007.0100", "7.0100"},
               {".5", "0.5"},
               {"5.", "5"},
               // beyond 18 decimals: rounded, halves to even
               {"0.1234567890123456785", "0.123456789012345678"},
               {"0.1234567890123456775", "0.123456789012345678"},
               {"0.12345678901234567750001", "0.123456789012345678"},
               {"0.12345678901234567850001", "0.123456789012345679"},
               {"", nullptr},
               {"-", nullptr},
               {"1.2.3", nullptr},
               {"1e5", nullptr},
               {" 1", nullptr},
               {"1.234,5", nullptr},
               {"12345678901234567890123456789012345678", nullptr}};
  for (const auto& c : casos) {
    const auto d = TDecimal::DeTexto(c.entrada);
    // A null expected text marks a refusal, and continue skips the checks that dereference the
    // result.
    if (!c.texto) {
      EXPECT_FALSE(d.has_value()) << c.entrada;
      continue;
    }
    ASSERT_TRUE(d.has_value()) << c.entrada;
    EXPECT_EQ(d->Texto(), c.texto) << c.entrada;
  }
}

TEST(Decimal, DoubleLidoComoODecimalQueEscreve) {
  struct Caso {
    double v;
    const char* texto;
  } casos[] = {{0.1, "0.1"},
               {1.015, "1.015"},
               {33.3333333333, "33.3333333333"},
               {999999999.99, "999999999.99"},
               {0.1 + 0.2, "0.30000000000000004"},
               {-2.5, "-2.5"},
               {1e19, "10000000000000000000"},
               {5e-324, "0.000000000000000000"}};
  for (const auto& c : casos) EXPECT_EQ(TDecimal::DeDouble(c.v).Texto(), c.texto) << c.v;
  for (double v : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e20, -1e21})
    EXPECT_THROW(TDecimal::DeDouble(v), EConvertError) << v;
  // And back: the double nearest to the decimal.
  EXPECT_EQ(D("269.45").ParaDouble(), 269.45);
  EXPECT_EQ(D("0.9949").ParaDouble(), 0.9949);
  EXPECT_EQ(D("-999999999.99").ParaDouble(), -999999999.99);
}

// Rounding works on the decimal value. 1.015 to 2 places is exactly half with an odd 1 kept, so it
// becomes 1.02, while 2.125 stays at the even 2.12. Rounding to more places than the value has
// leaves its text unchanged.
TEST(Decimal, ArredondaMetadesAoParNoValorDecimal) {
  struct Caso {
    const char* v;
    int casas;
    const char* esperado;
  } casos[] = {{"1.015", 2, "1.02"},   // the binary 1.015 is below the half: the decimal is not
               {"2.675", 2, "2.68"},   {"2.125", 2, "2.12"},   {"2.135", 2, "2.14"},
               {"-2.125", 2, "-2.12"}, {"-2.135", 2, "-2.14"}, {"2.1251", 2, "2.13"},
               {"499999999.995", 2, "500000000.00"},
               {"12.12345", 4, "12.1234"}, {"12.12355", 4, "12.1236"}, {"0.00005", 4, "0.0000"},
               {"0.5", 0, "0"},        {"1.5", 0, "2"},        {"7.25", 3, "7.25"}};
  for (const auto& c : casos) EXPECT_EQ(D(c.v).Arredondado(c.casas).Texto(), c.esperado) << c.v << " " << c.casas;
  // EmUnidades counts units of the last place after rounding: -0.015 at 2 places is -1.5 units,
  // rounded to the even -2. The hundredths of 92233720368547758.08 come to one past the int64
  // maximum and throw.
  EXPECT_EQ(TDecimal::DeDouble(1.015).EmUnidades(2), 102);
  EXPECT_EQ(D("45.678").EmUnidades(4), 456780);
  EXPECT_EQ(D("-0.015").EmUnidades(2), -2);
  EXPECT_THROW(D("92233720368547758.08").EmUnidades(2), EConvertError);
}

TEST(Decimal, ContasExatasEComparacao) {
  // Sums that binary doubles miss.
  EXPECT_EQ((D("33.3333") + D("33.3333") + D("33.3334")).Texto(), "100.0000");
  EXPECT_EQ(D("100") - D("66.6666"), D("33.3334"));
  EXPECT_EQ((TDecimal::DeDouble(0.1) + TDecimal::DeDouble(0.2)).Texto(), "0.3");
  // Products keep every decimal (up to 18).
  EXPECT_EQ((D("45.678") * D("5.899")).Texto(), "269.454522");
  EXPECT_EQ((D("33.3333333333") * D("3")).Arredondado(2).Texto(), "100.00");
  EXPECT_EQ((D("999999999.99") * D("0.5")).Arredondado(2).Texto(), "500000000.00");
  EXPECT_EQ((D("0.123456789") * D("0.123456789123")).Texto(), "0.015241578765375706");
  // Equal by value whatever the decimals.
  EXPECT_EQ(D("1.5"), D("1.50000"));
  EXPECT_LT(D("0.9949"), D("1"));
  EXPECT_GT(D("-0.001"), D("-0.01"));
  EXPECT_TRUE(TDecimal().Zero());
  EXPECT_TRUE(D("-0.5").Negativo());
  EXPECT_EQ(TDecimal::Unidades(-125, 2).Texto(), "-1.25");
  EXPECT_THROW(TDecimal::Unidades(1, 19), EConvertError);
  // Beyond the range: an error, never a wrapped value.
  const TDecimal grande = D("10000000000000000000");
  // The sum would need 20 integer digits plus 18 decimals, so it throws, while the 36-digit
  // product of eighteen nines fits.
  EXPECT_THROW(grande * grande, EConvertError);
  EXPECT_THROW(grande + D("0.000000000000000001"), EConvertError);
  EXPECT_EQ((D("999999999999999999") * D("999999999999999999")).Texto(), "999999999999999998000000000000000001");
}

// TextoBR groups thousands with dots and uses a comma as the decimal point. It pads up to min
// decimals and rounds to max, dropping trailing zeros beyond min, so -0.001 rounds to zero and
// loses its sign.
TEST(Decimal, TextoBrasileiro) {
  struct Caso {
    const char* v;
    int min, max;
    const char* esperado;
  } casos[] = {{"1234567.891", 2, 2, "1.234.567,89"}, {"5.899", 2, 10, "5,899"},  {"10", 2, 4, "10,00"},
               {"33.3333", 4, 4, "33,3333"},       {"0.004", 2, 4, "0,004"},   {"-1.015", 2, 2, "-1,02"},
               {"-0.001", 2, 2, "0,00"},           {"999", 0, 0, "999"},      {"1000", 0, 2, "1.000"},
               {"0.12345678901", 2, 10, "0,123456789"}};
  for (const auto& c : casos) EXPECT_EQ(D(c.v).TextoBR(c.min, c.max), c.esperado) << c.v;
}

}  // namespace platform_Decimal_test
}  // namespace
