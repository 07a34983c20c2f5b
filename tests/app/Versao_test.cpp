#include "app/Versao.h"

#include <gtest/gtest.h>

namespace {

struct CasoVersao {
  const char* a;
  const char* b;
  int esperado;  // sign of CompararVersoes(a, b)
};

int Sinal(int v) { return (v > 0) - (v < 0); }

TEST(Versao, ComparaPorNumero) {
  const CasoVersao casos[] = {
      {"10.0", "9.9", 1},   {"9.9", "10.0", -1}, {"7.01", "7.01", 0}, {"7.02", "7.01", 1},
      {"7.10", "7.9", 1},   {"7.00", "7.01", -1}, {"7.1", "7.01", 0},  {"7.1.0", "7.1", 0},
      {"7.1.1", "7.1", 1},  {"8", "7.99", 1},     {" 7.01 ", "7.01", 0}, {"", "0.1", -1},
      {"", "", 0},          {"5.0", "4.99", 1},   {"4.9", "4.99", -1}, {"99999999999999999999999", "1", 1},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(Sinal(app::CompararVersoes(c.a, c.b)), c.esperado) << c.a << " vs " << c.b;
    EXPECT_EQ(Sinal(app::CompararVersoes(c.b, c.a)), -c.esperado) << c.b << " vs " << c.a;
  }
}

TEST(Versao, EscolheAMaisNovaPorNumero) {
  EXPECT_EQ(app::VersaoMaisNova({"9.9", "10.0", "7.01"}), "10.0");
  EXPECT_EQ(app::VersaoMaisNova({"7.01", "", " 7.02 "}), "7.02");
  EXPECT_EQ(app::VersaoMaisNova({}), "");
  EXPECT_EQ(app::VersaoMaisNova({"", "  "}), "");
}

TEST(Versao, TextosDoLoginEDaJanelaPrincipal) {
  EXPECT_EQ(app::TextoVersaoLogin(), "7.01 - 20250605");
  EXPECT_EQ(app::TextoVersaoPrincipal(), "7.01 - 20250702");
}

}  // namespace
