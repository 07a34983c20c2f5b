#include "dfe/core/pcnAuxiliar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace core_pcnAuxiliar_test {

using namespace dfe;

namespace {

// A valid NF-e key: SP, 2024-05, CNPJ 11.222.333/0001-81, model 55, series 1.
constexpr const char* kChaveCNPJ = "35240511222333000181550010000001231123456785";
// Model 55, series 920: the issuer is the CPF 529.982.247-25 in positions 10-20.
constexpr const char* kChaveCPF = "35240500052998224725559200000001231123456782";

// The key with one digit (position from 1) replaced.
std::string Trocar(std::string chave, std::size_t pos, char digito) {
  chave[pos - 1] = digito;
  return chave;
}

}  // namespace

TEST(XmlTextFilter, Cases) {
  struct Caso {
    bool Espacos;
    std::string Texto;
    bool Acentos;
    std::string Quebra;
    std::string Esperado;
  };
  const std::vector<Caso> casos = {
      {true, "São  Paulo", true, "|", "Sao Paulo"},
      {true, "linha 1\r\nlinha 2\rlinha 3\nfim", true, "|", "linha 1|linha 2|linha 3|fim"},
      {true, "a < b & c > d \"e\" 'f'", true, "|", "a &lt; b &amp; c &gt; d &quot;e&quot; &#39;f&#39;"},
      {true, "ÀÁÂÃÄÅÆ Ç ÈÉÊË ÌÍÎÏ Ð Ñ ÒÓÔÕÖ × Ø ÙÚÛÜ Ý Þ ß", true, "", "AAAAAAA C EEEE IIII D N OOOOO x 0 UUUU Y b B"},
      {true, "àáâãäåæ ç èéêë ìíîï ð ñ òóôõö ÷ ø ùúûü ý ÿ þ", true, "", "aaaaaaa c eeee iiii o n ooooo / 0 uuuu y y b"},
      // Characters outside blank..tilde become blanks when accents are removed.
      {false, "a\tb€c", true, "", "a b c"},
      // Without accent removal the accents stay, escaping still happens and
      // characters outside Windows-1252 do not survive.
      {true, "Ação & Cia 漢", false, "", "Ação &amp; Cia ?"},
      {false, "dois  espaços", false, "", "dois  espaços"},
      // Only blanks and line breaks: nothing is left.
      {true, "  \r\n  \n ", true, "|", ""},
      // An empty replacement removes the line breaks; LF itself keeps them.
      {true, "a\r\nb", true, "", "ab"},
      {true, "a\r\nb", true, "\n", "a\nb"},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(LimparTextoParaXML(c.Espacos, c.Texto, c.Acentos, true, c.Quebra), c.Esperado) << c.Texto;
  }
  // Without the line-break flag, breaks stay (and the ends are trimmed).
  EXPECT_EQ(LimparTextoParaXML(true, " a\nb ", true, false, "|"), "a\nb");
}

TEST(ZeroPadding, KeepsTheRightmostCharacters) {
  EXPECT_EQ(FormatarComZeros(123, 15), "000000000000123");
  EXPECT_EQ(FormatarComZeros(123456, 4), "3456");
  EXPECT_EQ(FormatarComZeros(5, 2), "05");
  EXPECT_EQ(FormatarComZeros(-5, 4), "00-5");
  EXPECT_EQ(FormatarComZeros(7, 0), "");
}

TEST(DecimalFormat, RoundsHalfAwayFromZeroOnTheDecimalForm) {
  EXPECT_EQ(FormatarDecimal(1.5, 2), "1.50");
  EXPECT_EQ(FormatarDecimal(1.005, 2), "1.01");
  EXPECT_EQ(FormatarDecimal(2.675, 2, ','), "2,68");
  EXPECT_EQ(FormatarDecimal(-1.005, 2), "-1.01");
  EXPECT_EQ(FormatarDecimal(9.999, 2), "10.00");
  EXPECT_EQ(FormatarDecimal(-0.001, 2), "0.00");
  EXPECT_EQ(FormatarDecimal(1, 7), "1.0000000");
  EXPECT_EQ(FormatarDecimal(1234567.891, 0), "1234568");
  EXPECT_EQ(FormatarDecimal(0.1 + 0.2, 10), "0.3000000000");
}

TEST(AccessKey, CheckDigit) {
  int digito = -1;
  EXPECT_TRUE(CalcularDigitoChave(digito, std::string(kChaveCNPJ).substr(0, 43)));
  EXPECT_EQ(digito, 5);
  // A key whose weighted sum is a multiple of 11 has the digit 0.
  EXPECT_TRUE(CalcularDigitoChave(digito, "3524051122233300018155001000000123100000004"));
  EXPECT_EQ(digito, 0);
  // 42 digits: false and 0.
  EXPECT_FALSE(CalcularDigitoChave(digito, std::string(kChaveCNPJ).substr(0, 42)));
  EXPECT_EQ(digito, 0);
  // 44 digits: computed from the first 43, but false.
  EXPECT_FALSE(CalcularDigitoChave(digito, kChaveCNPJ));
  EXPECT_EQ(digito, 5);
}

TEST(AccessKey, Validity) {
  EXPECT_TRUE(ChaveDFeValida(kChaveCNPJ));
  EXPECT_TRUE(ChaveDFeValida(kChaveCPF));
  EXPECT_TRUE(ChaveDFeValida("3524 0511.2223 3300 0181 5500 1000 0001 2311 2345 6785"));

  const std::string chave = kChaveCNPJ;
  EXPECT_FALSE(ChaveDFeValida(chave.substr(0, 43)));
  EXPECT_FALSE(ChaveDFeValida(Trocar(chave, 44, '6')));  // check digit off by one
  // State 00 / 99, month 13 / 00: each with its own right check digit.
  for (const std::string& corpo : {"00" + chave.substr(2, 41), "99" + chave.substr(2, 41),
                                   chave.substr(0, 4) + "13" + chave.substr(6, 37),
                                   chave.substr(0, 4) + "00" + chave.substr(6, 37)}) {
    int d = 0;
    ASSERT_TRUE(CalcularDigitoChave(d, corpo));
    EXPECT_FALSE(ChaveDFeValida(corpo + std::to_string(d))) << corpo;
  }
  EXPECT_FALSE(ChaveDFeValida(""));
  EXPECT_FALSE(ChaveDFeValida("abc"));
}

TEST(AccessKey, Parts) {
  EXPECT_EQ(ModeloDaChave(kChaveCNPJ), "55");
  EXPECT_EQ(SerieDaChave(kChaveCNPJ), 1);
  EXPECT_EQ(SerieDaChave(kChaveCPF), 920);
  EXPECT_EQ(TipoEmissaoDaChave(kChaveCNPJ), 1);
  EXPECT_EQ(DocumentoEmitenteDaChave(kChaveCNPJ), "11222333000181");
  EXPECT_EQ(DocumentoEmitenteDaChave(kChaveCPF), "52998224725");
  EXPECT_TRUE(CodigoUFChaveValido(35));
  EXPECT_TRUE(CodigoUFChaveValido(91));
  EXPECT_FALSE(CodigoUFChaveValido(99));
  EXPECT_TRUE(AnoMesChaveValido("2412"));
  EXPECT_FALSE(AnoMesChaveValido("2413"));
  EXPECT_TRUE(CNPJConfere("11222333000181"));
  EXPECT_FALSE(CNPJConfere("11222333000182"));
  EXPECT_TRUE(CPFConfere("52998224725"));
  EXPECT_FALSE(CPFConfere(""));
}

TEST(SubstringSearch, FromAnOffset) {
  EXPECT_EQ(PosicaoDesde("ab", "xxabyyab", 1), 3u);
  EXPECT_EQ(PosicaoDesde("ab", "xxabyyab", 4), 7u);
  EXPECT_EQ(PosicaoDesde("ab", "xxabyyab", 8), 0u);
  EXPECT_EQ(PosicaoDesde("ab", "xxabyyab", 0), 0u);
  EXPECT_EQ(PosicaoDesde("", "xxabyyab", 1), 0u);
}

}  // namespace core_pcnAuxiliar_test
