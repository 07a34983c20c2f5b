/*
 * Tests the fiscal validators: state codes and abbreviations, the key's year and month, CNPJ, CPF
 * and GTIN check digits, state registration per state, municipality and country codes,
 * service-list codes, referenced models and import and export numbers. Two helpers support them.
 * One writes a year relative to the current clock as two digits, so checks bound to the year hold
 * whenever the tests run. The other counts how many of the ten possible final digits a check
 * accepts, which tests a check-digit rule without writing out the right digit.
 */
#include "dfe/core/ValidadoresFiscais.h"

#include <gtest/gtest.h>

#include <string>

#include "dfe/core/ValidadorDocumentos.h"
#include "platform/DateTime.h"

namespace core_ValidadoresFiscais_test {

using namespace dfe::util;

namespace {

// Adds deslocamento to the current year and keeps the last two digits, writing tens and units
// separately so that a remainder of 7 becomes "07" rather than "7".
std::string DoisDigitosDoAno(int deslocamento) {
  const int ano = (platform::YearOf(platform::Now()) + deslocamento) % 100;
  return std::string(1, char('0' + ano / 10)) + char('0' + ano % 10);
}

// How many of the ten possible last digits the check accepts.
template <typename Check>
int DigitosAceitos(const std::string& base, Check check) {
  // A check-digit rule accepts exactly one final digit, so a count of 1 means the base is well
  // formed, and 0 means no digit can complete it.
  int aceitos = 0;
  for (char d = '0'; d <= '9'; ++d) aceitos += check(base + d) ? 1 : 0;
  return aceitos;
}

}  // namespace

TEST(ValidadoresFiscais, CodigosEUFs) {
  EXPECT_TRUE(CodigoUFValido(35));
  EXPECT_TRUE(CodigoUFValido(91));
  EXPECT_FALSE(CodigoUFValido(99));
  EXPECT_FALSE(CodigoUFValido(0));
  EXPECT_FALSE(CodigoUFValido(2));  // "2" only occurs inside a two-digit code

  // Only upper case is accepted, EX passes besides the states, and "AC.AL" is refused, so the
  // whole text must be a single abbreviation.
  EXPECT_TRUE(UFValida("SP"));
  EXPECT_TRUE(UFValida("EX"));
  EXPECT_FALSE(UFValida("sp"));
  EXPECT_FALSE(UFValida("XX"));
  EXPECT_FALSE(UFValida(""));
  EXPECT_FALSE(UFValida("AC.AL"));

  // The year and month are four digits, YYMM: month 12 passes, 13 and 00 fail, as do three digits
  // or a letter.
  EXPECT_TRUE(AnoMesChaveValido("2412"));
  EXPECT_FALSE(AnoMesChaveValido("2413"));
  EXPECT_FALSE(AnoMesChaveValido("2400"));
  EXPECT_FALSE(AnoMesChaveValido("241"));
  EXPECT_FALSE(AnoMesChaveValido("24a1"));
}

TEST(ValidadoresFiscais, DocumentosCNPJCPFEGTIN) {
  // Punctuation is ignored, so the formatted CNPJ and CPF pass; a wrong last digit fails, and a
  // number made of one repeated digit is refused.
  EXPECT_TRUE(CNPJValido("11.222.333/0001-81"));
  EXPECT_FALSE(CNPJValido("11.222.333/0001-82"));
  EXPECT_FALSE(CNPJValido("00000000000000"));
  EXPECT_FALSE(CNPJValido("1122233300018"));
  EXPECT_TRUE(CPFValido("123.456.789-09"));
  EXPECT_FALSE(CPFValido("123.456.789-00"));
  EXPECT_FALSE(CPFValido("11111111111"));
  EXPECT_TRUE(CNPJCPFValido("11222333000181"));
  EXPECT_TRUE(CNPJCPFValido("12345678909"));
  EXPECT_FALSE(CNPJCPFValido("12345678900"));
  // ValidarCNPJ reports through the text it returns, and a letter inside the number makes that
  // text non-empty.
  EXPECT_FALSE(ValidarCNPJ("11a22333000181").empty());

  // Each GTIN length, 8, 12, 13 and 14, is checked by its final digit; any text that is not digits
  // fails.
  EXPECT_TRUE(GTINValido("7891000315507"));   // GTIN-13
  EXPECT_FALSE(GTINValido("7891000315508"));
  EXPECT_TRUE(GTINValido("036000291452"));    // GTIN-12
  EXPECT_TRUE(GTINValido("96385074"));        // GTIN-8
  EXPECT_TRUE(GTINValido("17891000315504"));  // GTIN-14
  EXPECT_FALSE(GTINValido("789100031550"));   // 12 digits, wrong digit
  EXPECT_FALSE(GTINValido("SEM GTIN"));
  EXPECT_TRUE(PrefixoGTINValido("7891000315507"));
  EXPECT_TRUE(PrefixoGTINValido("036000291452"));
  EXPECT_FALSE(PrefixoGTINValido("2001234567893"));  // restricted circulation
  EXPECT_FALSE(PrefixoGTINValido("1401234567891"));  // unassigned
}

TEST(ValidadoresFiscais, InscricaoEstadualPorEstado) {
  // Each state has its own layout and punctuation is ignored. Some states appear twice with two
  // accepted layouts, for example BA with eight and nine digits and RO with fourteen and nine. For
  // SP, "ISENTO" and a form starting with "P-" are also accepted.
  struct Caso { const char* uf; const char* ie; };
  const Caso validas[] = {
      {"AC", "01.004.823/001-12"}, {"AL", "240000048"},       {"AP", "030123459"},     {"AM", "999999990"},
      {"BA", "123456-63"},         {"BA", "1000003-06"},      {"CE", "06000001-5"},    {"DF", "07300001001-09"},
      {"ES", "999999990"},         {"GO", "10.987.654-7"},    {"MA", "120000385"},     {"MT", "0013000001-9"},
      {"MS", "283244658"},         {"MG", "062.307.904/0081"}, {"PA", "15-999999-5"},  {"PB", "06000001-5"},
      {"PR", "123.45678-50"},      {"PE", "0321418-40"},      {"PE", "18.1.001.0000004-9"}, {"PI", "012345679"},
      {"RJ", "99.999.99-3"},       {"RN", "20.040.040-1"},    {"RN", "20.0.040.040-0"}, {"RS", "224/3658792"},
      {"RO", "0000000062521-3"},   {"RO", "101.62521-3"},     {"RR", "24006628-1"},    {"SC", "251.040.852"},
      {"SP", "110.042.490.114"},   {"SP", "P-01100424.3/002"}, {"SE", "27123456-3"},   {"TO", "29010227836"},
      {"SP", "ISENTO"},
  };
  for (const auto& c : validas) EXPECT_TRUE(InscEstadualValida(c.ie, c.uf)) << c.uf << " " << c.ie;

  // Refused: a wrong check digit, SP with one digit short, an unknown state "XX", an empty value
  // and a letter among the digits.
  const Caso invalidas[] = {
      {"SP", "110.042.490.115"}, {"SP", "11004249011"}, {"MG", "0623079040082"}, {"RS", "2243658793"},
      {"BA", "12345664"},        {"AL", "250000048"},   {"RJ", "99999994"},      {"SP", ""},
      {"XX", "110042490114"},    {"SC", "25104085a"},   {"TO", "29050227836"},
  };
  for (const auto& c : invalidas) EXPECT_FALSE(InscEstadualValida(c.ie, c.uf)) << c.uf << " " << c.ie;
}

TEST(ValidadoresFiscais, CodigoMunicipio) {
  // Six digits get the seventh appended, so "355030" becomes "3550308", while seven digits come
  // back unchanged. A six-digit base that is refused, or five digits, gives the text "Codigo
  // Invalido".
  EXPECT_EQ(CodigoMunicipioComDigito("355030"), "3550308");
  EXPECT_EQ(CodigoMunicipioComDigito("3304557"), "3304557");
  EXPECT_EQ(CodigoMunicipioComDigito("9999999"), "9999999");
  EXPECT_EQ(CodigoMunicipioComDigito("220191"), "2201919");  // digit outside the rule
  EXPECT_EQ(CodigoMunicipioComDigito("350000"), "Codigo Invalido");
  EXPECT_EQ(CodigoMunicipioComDigito("990030"), "Codigo Invalido");
  EXPECT_EQ(CodigoMunicipioComDigito("35503"), "Codigo Invalido");

  // A listed code passes only with its own seventh digit; another seventh digit, an all-zero
  // municipality part such as 3500000, or a six-digit number fails.
  EXPECT_TRUE(CodigoMunicipioValido(3550308));
  EXPECT_TRUE(CodigoMunicipioValido(5300108));
  EXPECT_TRUE(CodigoMunicipioValido(4314902));
  EXPECT_TRUE(CodigoMunicipioValido(9999999));
  EXPECT_TRUE(CodigoMunicipioValido(2201919));
  EXPECT_FALSE(CodigoMunicipioValido(2201910));  // listed six digits, other seventh
  EXPECT_FALSE(CodigoMunicipioValido(3550309));
  EXPECT_FALSE(CodigoMunicipioValido(3500000));
  EXPECT_FALSE(CodigoMunicipioValido(355030));
}

TEST(ValidadoresFiscais, CodigoPaisEListaServicos) {
  // The result has three values: 1 for a code in the country table, 0 for a code outside it whose
  // last digit checks, and -1 for one whose last digit does not. 12429 gives the same as 2429,
  // since only the last four digits count.
  EXPECT_EQ(ValidarCodigoPais(1058), 1);
  EXPECT_EQ(ValidarCodigoPais(9950), 1);
  EXPECT_EQ(ValidarCodigoPais(8958), 1);
  // Every code of the country table is accepted as it stands.
  EXPECT_EQ(ValidarCodigoPais(1600), 1);
  EXPECT_EQ(ValidarCodigoPais(2496), 1);
  EXPECT_EQ(ValidarCodigoPais(477), 1);    // a country without an ISO code
  EXPECT_EQ(ValidarCodigoPais(12496), 1);  // only the last four digits count
  // Codes outside the table go through the check digit.
  EXPECT_EQ(ValidarCodigoPais(1040), 0);   // remainder below 2 with fourth digit 0
  EXPECT_EQ(ValidarCodigoPais(1041), -1);
  EXPECT_EQ(ValidarCodigoPais(2429), 0);
  EXPECT_EQ(ValidarCodigoPais(2428), -1);
  EXPECT_EQ(ValidarCodigoPais(12429), 0);

  // Only the listed codes pass: 101, 1724 and 4001 are accepted, while nearby numbers such as 109,
  // 714, 1707 and 4002 are refused.
  EXPECT_TRUE(CodigoListaServicoValido(101));
  EXPECT_TRUE(CodigoListaServicoValido(1724));
  EXPECT_TRUE(CodigoListaServicoValido(4001));
  EXPECT_FALSE(CodigoListaServicoValido(109));
  EXPECT_FALSE(CodigoListaServicoValido(714));
  EXPECT_FALSE(CodigoListaServicoValido(1707));
  EXPECT_FALSE(CodigoListaServicoValido(4002));

  // The accepted models depend on the layout version: model 2 is refused under 3.10 but accepted
  // under 4.00, while 3 is refused under 4.00.
  EXPECT_TRUE(ModeloNFReferenciadaValido(1, 3.10));
  EXPECT_FALSE(ModeloNFReferenciadaValido(2, 3.10));
  EXPECT_TRUE(ModeloNFReferenciadaValido(2, 4.00));
  EXPECT_FALSE(ModeloNFReferenciadaValido(3, 4.00));
}

TEST(ValidadoresFiscais, ImportacaoExportacaoEOutros) {
  const std::string ano = DoisDigitosDoAno(0);
  // A DI number is two year digits and ten more: the current and the previous year pass, three
  // years back fails, and so does one digit short.
  EXPECT_TRUE(NumeroDIValido(ano + "1234567890"));
  EXPECT_TRUE(NumeroDIValido(DoisDigitosDoAno(-1) + "1234567890"));
  EXPECT_FALSE(NumeroDIValido(DoisDigitosDoAno(-3) + "1234567890"));
  EXPECT_FALSE(NumeroDIValido(ano + "123456789"));

  // With a check digit, a number starting with 2 (twelve digits in all) or with 4 (eleven) has
  // exactly one valid last digit; one starting with 3 has none.
  EXPECT_EQ(DigitosAceitos("2" + ano + "12345678", NumeroDIComDigitoValido), 1);
  EXPECT_EQ(DigitosAceitos("4" + ano + "1234567", NumeroDIComDigitoValido), 1);
  EXPECT_EQ(DigitosAceitos("3" + ano + "12345678", NumeroDIComDigitoValido), 0);

  // An empty RE and an all-zero one pass; otherwise the year and ten digits must not end in 000,
  // and a year five ahead fails.
  EXPECT_TRUE(NumeroREValido(""));
  EXPECT_TRUE(NumeroREValido("000000000000"));
  EXPECT_TRUE(NumeroREValido(ano + "1234567001"));
  EXPECT_FALSE(NumeroREValido(ano + "1234567000"));
  EXPECT_FALSE(NumeroREValido(DoisDigitosDoAno(5) + "1234567001"));

  // Nine digits starting with the year have exactly one valid last digit; a year two ahead is
  // still accepted, but a year four ahead admits no digit.
  EXPECT_EQ(DigitosAceitos(ano + "123456", DrawbackValido), 1);
  EXPECT_EQ(DigitosAceitos("20" + DoisDigitosDoAno(2) + "123456", DrawbackValido), 1);  // 11 digits: last 9
  EXPECT_EQ(DigitosAceitos(DoisDigitosDoAno(4) + "123456", DrawbackValido), 0);

  // For each possible nineteenth digit, the inner count asks how many twentieth digits pass.
  // Exactly one nineteenth digit admits exactly one twentieth, so the number is eighteen digits
  // plus two check digits; nineteen digits are refused.
  EXPECT_EQ(DigitosAceitos("123456789012345678", [](const std::string& s) {
              return DigitosAceitos(s, RECOPIValido) == 1;
            }), 1);
  EXPECT_FALSE(RECOPIValido("1234567890123456789"));

  // NVE is two letters followed by four digits; a letter short or a digit short fails.
  EXPECT_TRUE(NVEValido("AB1234"));
  EXPECT_FALSE(NVEValido("A12345"));
  EXPECT_FALSE(NVEValido("AB123"));

  // A SUFRAMA number is nine digits whose last is a check digit; a changed last digit or eight
  // digits fail.
  EXPECT_TRUE(SuframaValido("101580100"));
  EXPECT_FALSE(SuframaValido("101580101"));
  EXPECT_FALSE(SuframaValido("10158010"));

  // With true, the text is trimmed and an all-digit number is left-padded with zeros to three
  // digits, while text with a letter is kept; with false, it is only trimmed.
  EXPECT_EQ(AjustarNro(true, " 7 "), "007");
  EXPECT_EQ(AjustarNro(true, "12"), "012");
  EXPECT_EQ(AjustarNro(true, "123"), "123");
  EXPECT_EQ(AjustarNro(true, "A1"), "A1");
  EXPECT_EQ(AjustarNro(false, " 7"), "7");
}

}  // namespace core_ValidadoresFiscais_test
