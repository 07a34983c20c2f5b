/*
 * Checks both directions of the conversion between IBGE municipality codes and TOM codes against
 * the embedded municipality table.
 */
#include "nfse/codes/CodigosMunicipio.h"

#include <gtest/gtest.h>

#include <string>

#include "dfe/core/TabelaMunicipios.h"

namespace nfse {
namespace {

// TOM codes come back as four-character text, keeping their leading zeros.
TEST(CodigosMunicipio, IbgeToTomDaTabela) {
  const struct {
    int32_t ibge;
    const char* tom;
  } casos[] = {
      {1100015, "0033"},  // lowest code, leading zeros kept
      {1101807, "0979"}, {4220000, "1192"}, {4219853, "0950"}, {5222302, "1068"}, {5300108, "9701"},  // Brasília
      {2605459, "3001"},  // Fernando de Noronha
      {5101837, "1182"},  // Boa Esperança do Norte, the newest municipality
      {3550308, "7107"},
  };
  for (const auto& c : casos) EXPECT_EQ(IbgeToTom(c.ibge), c.tom) << c.ibge;
}

TEST(CodigosMunicipio, IbgeToTomForaDaTabela) {
  // Not listed: empty, except 1 to 9999, which come back as they are.
  EXPECT_EQ(IbgeToTom(5300109), "");
  EXPECT_EQ(IbgeToTom(5222303), "");
  EXPECT_EQ(IbgeToTom(1100016), "");
  EXPECT_EQ(IbgeToTom(0), "");
  EXPECT_EQ(IbgeToTom(-1), "");
  EXPECT_EQ(IbgeToTom(10000), "");
  EXPECT_EQ(IbgeToTom(25300), "");
  EXPECT_EQ(IbgeToTom(53001080), "");
  EXPECT_EQ(IbgeToTom(33), "33");
  EXPECT_EQ(IbgeToTom(1), "1");
  EXPECT_EQ(IbgeToTom(9999), "9999");
}

// TomToIbge reads the text as an integer. Leading spaces, a plus sign and zeros are accepted, a
// "$", "0x" or "x" prefix means hexadecimal, and only the low 32 bits of the value count.
TEST(CodigosMunicipio, TomToIbgeFormasDoNumero) {
  const struct {
    const char* tom;
    const char* ibge;
  } casos[] = {
      {"7181", "3554003"},   {"1", "1100106"},       {"0001", "1100106"},       {"+1", "1100106"},
      {" 1", "1100106"},     {"   0033", "1100015"}, {"9701", "5300108"},       {"3001", "2605459"},
      {"1182", "5101837"},   {"$1C0D", "3554003"},                               // 7181 in hexadecimal
      {"0x1c0d", "3554003"}, {"x1C0D", "3554003"},   {"4294974477", "3554003"},  // 2^32 + 7181: only the low 32 bits
                                                                                 // count
      {"9997", "5003157"},
  };
  for (const auto& c : casos) EXPECT_EQ(TomToIbge(c.tom), c.ibge) << c.tom;
}

// Text read as a number that matches no table row gives "-1". This includes negatives, zero and
// 2^32, whose low 32 bits are zero.
TEST(CodigosMunicipio, TomToIbgeSemLinhaDaMinus1) {
  for (const char* tom : {"9998", "10000", "-1", "-7181", "319", "0", "0000", "-0", "4294967296"})
    EXPECT_EQ(TomToIbge(tom), "-1") << tom;
}

// Text that cannot be read as a whole number gives an empty string. This includes trailing spaces,
// a leading tab, a bare sign or prefix, a decimal point and values too long to read.
TEST(CodigosMunicipio, TomToIbgeDeTextoQueNaoENumeroNaoDaMunicipio) {
  // No code was given: never a real municipality.
  for (const char* tom :
       {"", "   ", "abc", "12a", "1 ", "\t1", "+", "-", "$", "0x", "99999999999999999999", "$12345678901234567", "1.0"})
    EXPECT_EQ(TomToIbge(tom), "") << '"' << tom << '"';
}

// A round trip over all 5571 rows: each IBGE code maps to a four-character TOM that maps back, and
// the table's own TOM number, written without padding, maps back too.
TEST(CodigosMunicipio, AsDuasConversoesSeDesfazem) {
  const auto& tabela = dfe::TabelaMunicipios();
  ASSERT_EQ(tabela.size(), 5571u);
  for (const auto& m : tabela) {
    const std::string tom = IbgeToTom(m.CodigoIBGE);
    ASSERT_EQ(tom.size(), 4u) << m.CodigoIBGE;
    ASSERT_EQ(TomToIbge(tom), std::to_string(m.CodigoIBGE));
    ASSERT_EQ(TomToIbge(std::to_string(m.CodigoTOM)), std::to_string(m.CodigoIBGE));
  }
}

}  // namespace
}  // namespace nfse
