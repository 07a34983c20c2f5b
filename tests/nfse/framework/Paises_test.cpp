#include "nfse/framework/Paises.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/Codepage.h"
#include "platform/IniFile.h"
#include "resources/Resources.h"
#include "support/Files.h"
#include "support/TempDir.h"

namespace nfse {
namespace {

TEST(Paises, SiglaECodigoBacen) {
  EXPECT_EQ(SiglaPaisToCodigoPais("BR"), 1058);
  EXPECT_EQ(SiglaPaisToCodigoPais("US"), 2496);
  EXPECT_EQ(SiglaPaisToCodigoPais("br"), 0);  // letter case counts
  EXPECT_EQ(SiglaPaisToCodigoPais(" BR"), 0);
  EXPECT_EQ(SiglaPaisToCodigoPais(""), 0);
  EXPECT_EQ(SiglaPaisToCodigoPais("ZZ"), 0);
  // Several BACEN codes share these ISO codes; the main territory answers.
  EXPECT_EQ(SiglaPaisToCodigoPais("PT"), 6076);
  EXPECT_EQ(SiglaPaisToCodigoPais("MY"), 4553);
  EXPECT_EQ(SiglaPaisToCodigoPais("UM"), 5665);

  EXPECT_EQ(CodigoPaisToSiglaPais(1058), "BR");
  EXPECT_EQ(CodigoPaisToSiglaPais(4525), "PT");  // Madeira
  EXPECT_EQ(CodigoPaisToSiglaPais(0), "ZZ");
  EXPECT_EQ(CodigoPaisToSiglaPais(9999), "ZZ");
  EXPECT_EQ(CodigoPaisToSiglaPais(477), "ZZ");  // in the BACEN table, without an ISO code
  // Saint Martin: 6980 is the French part, 6998 the Dutch part.
  EXPECT_EQ(CodigoPaisToSiglaPais(6980), "MF");
  EXPECT_EQ(CodigoPaisToSiglaPais(6998), "SX");
  EXPECT_EQ(CodigoPaisToSiglaPais(6971), "SM");
  EXPECT_EQ(CodigoPaisToSiglaPais(2003), "CW");
  EXPECT_EQ(CodigoPaisToSiglaPais(990), "BQ");
}

TEST(Paises, CodigoNumericoIso) {
  EXPECT_EQ(CodigoISOPaisToCodigoPais(76), 1058);
  EXPECT_EQ(CodigoISOPaisToCodigoPais(840), 2496);
  EXPECT_EQ(CodigoISOPaisToCodigoPais(531), 2003);  // Curaçao
  EXPECT_EQ(CodigoISOPaisToCodigoPais(175), 4898);  // Mayotte
  EXPECT_EQ(CodigoISOPaisToCodigoPais(620), 6076);
  EXPECT_EQ(CodigoISOPaisToCodigoPais(0), 0);
  EXPECT_EQ(CodigoISOPaisToCodigoPais(999), 0);
  EXPECT_EQ(CodigoPaisToCodigoISOPais(1058), 76);
  EXPECT_EQ(CodigoPaisToCodigoISOPais(6998), 534);
  EXPECT_EQ(CodigoPaisToCodigoISOPais(1), 0);
  EXPECT_EQ(CodigoPaisToCodigoISOPais(477), 0);
}

TEST(Paises, DescricaoDoArquivoTabServicos) {
  testsupport::ScopedAppHome home;
  EXPECT_EQ(LerDescricaoServicoTxt("1401"), "");  // no file
  testsupport::WriteFileBytes(home.path() / "TabServicos.txt",
                              "140101 Lubrificação de máquinas\r\n"
                              "1401\r\n"
                              "1401   Lubrificação, limpeza e revisão  \r\n"
                              "0107 Suporte técnico\n");
  // The first line holding the code wins, even inside a longer code.
  EXPECT_EQ(LerDescricaoServicoTxt("1401"), "01 Lubrificação de máquinas");
  EXPECT_EQ(LerDescricaoServicoTxt("0107"), "Suporte técnico");
  EXPECT_EQ(LerDescricaoServicoTxt("9999"), "");
  EXPECT_EQ(LerDescricaoServicoTxt(""), "");
  // A line with the code alone gives nothing; the search goes on.
  testsupport::WriteFileBytes(home.path() / "TabServicos.txt", "1401\n1401 Segunda linha\n");
  EXPECT_EQ(LerDescricaoServicoTxt("1401"), "Segunda linha");
  // A Windows-1252 file reads as such.
  testsupport::WriteFileBytes(home.path() / "TabServicos.txt", platform::Utf8ToCp1252("0101 Análise\r\n"));
  EXPECT_EQ(LerDescricaoServicoTxt("0101"), "Análise");
}

TEST(TabServicos, TabelaEmbutidaEmWindows1252) {
  const auto bytes = resources::Find("TabServicos");
  ASSERT_TRUE(bytes.has_value());
  EXPECT_FALSE(platform::IsValidUtf8(*bytes));  // accented letters are single Windows-1252 bytes
  platform::TMemIniFile tabela;
  tabela.SetText(platform::Cp1252ToUtf8(*bytes));
  const auto secoes = tabela.ReadSections();
  ASSERT_EQ(secoes.size(), 536u);
  int quatro = 0, seis = 0;
  for (const auto& s : secoes) {
    (s.size() == 4 ? quatro : seis)++;
    EXPECT_FALSE(tabela.ReadString(s, "Descricao").empty()) << s;
  }
  EXPECT_EQ(quatro, 201);
  EXPECT_EQ(seis, 335);
  EXPECT_EQ(tabela.ReadString("0101", "Descricao"), "Análise e desenvolvimento de sistemas.");
  EXPECT_TRUE(tabela.ReadString("1401", "Descricao").starts_with("Lubrificação, limpeza"));
  EXPECT_EQ(tabela.ReadString("9901", "Descricao"), "Serviços sem a incidência de ISSQN e ICMS.");
  EXPECT_EQ(tabela.ReadString("010101", "Descricao"), "Análise e desenvolvimento de sistemas.");
  EXPECT_EQ(tabela.ReadString("990101", "Descricao"), "Serviços sem a incidência de ISSQN e ICMS");
  EXPECT_EQ(tabela.ReadString("0301", "Descricao"), "");  // a vetoed sub-item
}

}  // namespace
}  // namespace nfse
