/*
 * Checks the municipality and country tables and the lookups built on them. The municipality table
 * is walked once to prove its size, the range of each code and that both codes are unique, and the
 * rows are counted per state. Name lookup by IBGE code and code lookup by name and state are then
 * exercised. The country table is checked against the country-code validator and for exactly one
 * preferred row per ISO code.
 */
#include "dfe/core/TabelaMunicipios.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "dfe/core/TabelaPaises.h"
#include "dfe/core/ValidadoresFiscais.h"

namespace dfe {
namespace {

TEST(TabelaMunicipios, TemUmaLinhaPorMunicipioComCodigosUnicos) {
  const auto& tabela = TabelaMunicipios();
  ASSERT_EQ(tabela.size(), 5571u);
  std::set<int32_t> ibge, tom;
  std::map<int, int> porEstado;
  for (const auto& m : tabela) {
    ibge.insert(m.CodigoIBGE);
    tom.insert(m.CodigoTOM);
    // Every IBGE code must fall between the first and last codes of the table, and every TOM code
    // must fit in four digits.
    EXPECT_TRUE(m.CodigoIBGE >= 1100015 && m.CodigoIBGE <= 5300108) << m.CodigoIBGE;
    EXPECT_TRUE(m.CodigoTOM >= 0 && m.CodigoTOM <= 9999) << m.CodigoTOM;
    EXPECT_FALSE(m.Nome.empty());
    EXPECT_EQ(m.UF.size(), 2u);
    // Dividing the IBGE code by 100000 keeps its first two digits, the state code: 5300108 /
    // 100000 = 53, so Brasília is counted under state 53, which expects exactly one municipality.
    ++porEstado[m.CodigoIBGE / 100000];
  }
  // Sets drop duplicates, so equal sizes mean no two rows share an IBGE code, and none share a TOM
  // code.
  EXPECT_EQ(ibge.size(), tabela.size());
  EXPECT_EQ(tom.size(), tabela.size());
  const std::map<int, int> esperado{{11, 52},  {12, 22},  {13, 62},  {14, 15},  {15, 144}, {16, 16},  {17, 139},
                                    {21, 217}, {22, 224}, {23, 184}, {24, 167}, {25, 223}, {26, 185}, {27, 102},
                                    {28, 75},  {29, 417}, {31, 853}, {32, 78},  {33, 92},  {35, 645}, {41, 399},
                                    {42, 295}, {43, 497}, {50, 79},  {51, 142}, {52, 246}, {53, 1}};
  EXPECT_EQ(porEstado, esperado);
}

// uf is preset to "XX" so the test sees the call overwrite it, both when the code is found and
// when it is not.
TEST(TabelaMunicipios, ObterNomeMunicipio) {
  std::string uf = "XX";
  EXPECT_EQ(util::ObterNomeMunicipio(5300108, uf), "Brasília");
  EXPECT_EQ(uf, "DF");
  EXPECT_EQ(util::ObterNomeMunicipio(2605459, uf), "Fernando de Noronha");
  EXPECT_EQ(uf, "PE");
  EXPECT_EQ(util::ObterNomeMunicipio(5101837, uf), "Boa Esperança do Norte");
  EXPECT_EQ(uf, "MT");
  // Not in the table, or not a state code: empty name and state.
  for (int64_t codigo : {5300109LL, 9900108LL, 0LL, -5300108LL, 530010LL, 53001080LL}) {
    // Reset on each pass so that an empty uf left by the previous pass cannot hide a call that
    // never wrote it; 530010 is one digit short and 53001080 one digit long of 5300108.
    uf = "XX";
    EXPECT_EQ(util::ObterNomeMunicipio(codigo, uf), "") << codigo;
    EXPECT_EQ(uf, "") << codigo;
  }
}

TEST(TabelaMunicipios, ObterCodigoMunicipioPorNomeEEstado) {
  EXPECT_EQ(util::ObterCodigoMunicipio("Brasília", "DF"), 5300108);
  EXPECT_EQ(util::ObterCodigoMunicipio("  BRASILIA ", "df"), 5300108);  // accents, case and blanks ignored
  EXPECT_EQ(util::ObterCodigoMunicipio("São Paulo", "SP"), 3550308);
  EXPECT_EQ(util::ObterCodigoMunicipio("Boa Esperança do Norte", "MT"), 5101837);
  EXPECT_EQ(util::ObterCodigoMunicipio("São Paulo", "RJ"), 0);  // another state
  EXPECT_EQ(util::ObterCodigoMunicipio("Atlântida", "SP"), 0);
  EXPECT_EQ(util::ObterCodigoMunicipio("", "SP"), 0);
}

TEST(TabelaPaises, LinhasDoArquivoPublico) {
  const auto& paises = TabelaPaises();
  ASSERT_EQ(paises.size(), 255u);
  std::map<std::string, int> preferidos;
  for (const auto& p : paises) {
    EXPECT_EQ(util::ValidarCodigoPais(p.CodigoBACEN), 1) << p.CodigoBACEN;
    if (p.Preferido) {
      // emplace reports false in .second when the key is already present, so a second preferred
      // row for one ISO code fails here.
      EXPECT_TRUE(preferidos.emplace(p.SiglaISO, p.CodigoBACEN).second) << p.SiglaISO;
    }
  }
  EXPECT_EQ(preferidos.size(), 249u);  // each ISO code once (254 rows carry one, some share it)
  EXPECT_EQ(preferidos["BR"], 1058);
  EXPECT_EQ(preferidos["PT"], 6076);
  EXPECT_EQ(preferidos["MY"], 4553);
  EXPECT_EQ(preferidos["UM"], 5665);
}

}  // namespace
}  // namespace dfe
