/*
 * Tests the access-key helpers: building the 44-digit key from its fields with its check digit,
 * judging whether a key is valid, and reading each field back out of a key. Fixed keys with known
 * digits are the reference. Malformed input shows how each helper fails: false, an empty string,
 * zero, or an EConvertError. The last case shows when the issuer field is read as a CPF and when
 * as a CNPJ.
 */
#include "dfe/core/ChaveAcesso.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/DateTime.h"
#include "platform/Errors.h"

namespace core_ChaveAcesso_test {

using namespace dfe::util;

namespace {

// Keys whose check digits were computed independently of this code.
const std::string kChaveCNPJ = "35240311222333000181550010000001231123456788";   // model 55, CNPJ 11222333000181
const std::string kChaveCPF = "35240300012345678909559200000000011876543218";    // model 55, series 920, CPF
const std::string kChaveCPFRuim = "35240300012345678900559200000000011876543211";  // same with a wrong CPF
const std::string kChaveCTeCPF = "35240300012345678909570010000000013876543216";  // model 57, emission 3
// Two keys refused only because a field is out of range: state code 99, and month 13 in the
// year-month field.
const std::string kChaveUF99 = "99240311222333000181550010000001231123456785";
const std::string kChaveMes13 = "35241311222333000181550010000001231123456780";

}  // namespace

// The CNPJ goes in with its punctuation, and the key still holds the 14 bare digits at positions 6
// to 19.
TEST(ChaveAcesso, GerarChaveAcessoMontaCamposEDigito) {
  const std::string chave =
      GerarChaveAcesso(35, platform::EncodeDate(2024, 3, 15), "11.222.333/0001-81", 1, 123, 1, 12345678, 55);
  EXPECT_EQ(chave, kChaveCNPJ);
  EXPECT_TRUE(ChaveAcessoValida(chave));
}

// Every other round passes 0 and the rest pass -1. Each key must still be valid, and its drawn
// code must differ from the note number 123 and pass CodigoNumericoValido at 8 digits.
TEST(ChaveAcesso, CodigoNumericoZeroGeraCodigoAleatorioValido) {
  for (int i = 0; i < 200; ++i) {
    const std::string chave =
        GerarChaveAcesso(35, platform::EncodeDate(2024, 3, 15), "11222333000181", 1, 123, 1, i % 2 == 0 ? 0 : -1);
    ASSERT_EQ(chave.size(), 44u);
    ASSERT_TRUE(ChaveAcessoValida(chave)) << chave;
    const int64_t codigo = CodigoNumericoDaChave(chave);
    ASSERT_NE(codigo, 123);
    ASSERT_TRUE(CodigoNumericoValido(codigo, 123, 8));
  }
}

TEST(ChaveAcesso, CodigoNumericoNegativoContaComoZero) {
  const std::string chave = GerarChaveAcesso(35, platform::EncodeDate(2024, 3, 1), "11222333000181", 1, 5, 1, -7);
  EXPECT_EQ(chave.substr(35, 8), "00000000");
}

// Each case pairs a code with the note number and a width. Codes equal to the number, all-same
// digits, and runs of consecutive digits after zero-padding to the width are refused. For example,
// 1234567 at 8 digits is 01234567 and is refused, while 1234568 passes.
TEST(ChaveAcesso, CodigoNumericoValidoRecusaListaENumero) {
  struct Caso { int64_t codigo, numero; int digitos; bool valido; };
  const Caso casos[] = {
      {0, 5, 8, false},        {11111111, 5, 8, false}, {99999999, 5, 8, false}, {12345678, 5, 8, false},
      {90123456, 5, 8, false}, {1234567, 5, 8, false},  {1234568, 5, 8, true},   {777, 777, 8, false},
      {9999999, 5, 7, false},  {123456, 5, 7, false},   {9012345, 5, 7, false},  {12345678, 5, 7, true},
      {0, 5, 6, true},
  };
  for (const auto& c : casos)
    EXPECT_EQ(CodigoNumericoValido(c.codigo, c.numero, c.digitos), c.valido) << c.codigo << "/" << c.digitos;
}

// Spaces, dots and dashes are skipped before the 43 digits are counted. A count of 42 or 44 gives
// false, and for 42 the output digit is set to 0.
TEST(ChaveAcesso, CalcularDigitoChaveExigeQuarentaETresDigitos) {
  int digito = -1;
  EXPECT_TRUE(CalcularDigitoChave(digito, kChaveCNPJ.substr(0, 43)));
  EXPECT_EQ(digito, 8);
  EXPECT_TRUE(CalcularDigitoChave(digito, "3524 0311.2223-3300 0181550010000001231123456 78"));
  EXPECT_EQ(digito, 8);
  EXPECT_FALSE(CalcularDigitoChave(digito, kChaveCNPJ.substr(0, 42)));
  EXPECT_EQ(digito, 0);
  EXPECT_FALSE(CalcularDigitoChave(digito, kChaveCNPJ));
}

// The spaced key is valid because separators are ignored. A CPF with a wrong CPF check digit is
// refused even though the key's own digit is correct.
TEST(ChaveAcesso, ChaveAcessoValida) {
  struct Caso { std::string chave; bool valida; };
  const Caso casos[] = {
      {kChaveCNPJ, true},
      {kChaveCPF, true},
      {kChaveCTeCPF, true},
      {"3524 0311.2223.3300.0181 5500 1000 0001 2311 2345 6788", true},
      {kChaveCNPJ.substr(0, 43), false},
      {kChaveCNPJ + "0", false},
      {kChaveCNPJ.substr(0, 43) + "9", false},  // check digit off
      {kChaveUF99, false},
      {kChaveMes13, false},
      {kChaveCPFRuim, false},
      {"", false},
      {"abc", false},
  };
  for (const auto& c : casos) EXPECT_EQ(ChaveAcessoValida(c.chave), c.valida) << c.chave;
}

// On malformed input, readers give an empty model, state 0 or digit 0. A non-numeric model makes
// CodigoNumericoDaChave throw.
TEST(ChaveAcesso, LeituraDosCampos) {
  EXPECT_EQ(ModeloDaChave(kChaveCNPJ), "55");
  EXPECT_EQ(ModeloDaChave("12.34"), "");
  EXPECT_EQ(CodigoUFDaChave(kChaveCNPJ), 35);
  EXPECT_EQ(CodigoUFDaChave("x"), 0);
  EXPECT_EQ(SerieDaChave(kChaveCPF), 920);
  EXPECT_EQ(TipoEmissaoDaChave(kChaveCTeCPF), 3);
  EXPECT_EQ(CodigoNumericoDaChave(kChaveCNPJ), 12345678);
  EXPECT_EQ(DigitoDaChave(kChaveCNPJ), 8);
  EXPECT_EQ(DigitoDaChave("--"), 0);

  // Model 59 keeps a 9-digit series and a 6-digit code, and no emission type.
  const std::string sat = "35240311222333000181" "59" "900001234" "000123" "456789" "0";
  EXPECT_EQ(SerieDaChave(sat), 900001234);
  EXPECT_EQ(TipoEmissaoDaChave(sat), 0);
  EXPECT_EQ(CodigoNumericoDaChave(sat), 456789);
  // Models 62, 66 and 99 keep a 7-digit code.
  const std::string m66 = "35240311222333000181" "66" "001" "000000123" "1" "91234567" "0";
  EXPECT_EQ(CodigoNumericoDaChave(m66), 1234567);

  EXPECT_THROW(CodigoNumericoDaChave("35240311222333000181XX0010000001231123456788"), EConvertError);
}

// A CPF is the last 11 of the 14 issuer digits. For example, 00012345678909 gives 12345678909.
TEST(ChaveAcesso, CNPJCPFEmitenteDaChave) {
  EXPECT_EQ(CNPJCPFEmitenteDaChave(kChaveCNPJ), "11222333000181");
  EXPECT_EQ(CNPJCPFEmitenteDaChave(kChaveCPF), "12345678909");  // series 910-969
  EXPECT_EQ(CNPJCPFEmitenteDaChave(kChaveCTeCPF), "12345678909");  // CT-e, emission 3
  // NF-e with emission 3: character 30 decides.
  const std::string base = "352403" "00012345678909" "55" "001";
  // Here a 2 in that character makes the issuer a CPF. The next case has a 1 there, so the whole
  // field is returned.
  EXPECT_EQ(CNPJCPFEmitenteDaChave(base + "000020001" "3" "123456780"), "12345678909");
  EXPECT_EQ(CNPJCPFEmitenteDaChave(base + "000010001" "3" "123456780"), "00012345678909");
  // MDF-e: series 920-969 is a CPF issuer.
  EXPECT_EQ(CNPJCPFEmitenteDaChave("352403" "00012345678909" "58" "930" "000000001" "1" "123456780"), "12345678909");
  EXPECT_EQ(CNPJCPFEmitenteDaChave("352403" "11222333000181" "58" "001" "000000001" "1" "123456780"),
            "11222333000181");
}

}  // namespace core_ChaveAcesso_test
