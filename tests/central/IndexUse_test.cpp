// Every read the program sends finds its rows through an index of the
// stand-in's schema: the statement SQLite prepares for it reads no table that
// grows with the firm's documents from end to end (IndexUse.h says which may
// be). The reads are the windows' (window-reads.txt) and the others the
// program's tests send (program-reads.txt), as the program writes them,
// translated as the stand-in translates them; beside them the dashboard views.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <regex>
#include <string>

#include "central/CentralDatabase.h"
#include "central/CentralService.h"
#include "central/SqlTranslator.h"
#include "support/Caminhos.h"
#include "support/TempDir.h"

#include "IndexUse.h"
#include "LeiturasDaFixture.h"

namespace index_use_test {
namespace {

using testcentral::VarridasSemIndice;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class IndexUse : public ::testing::Test {
 protected:
  // The schema is enough: without statistics SQLite plans a read the same
  // way on an empty file and on one of millions of rows.
  IndexUse() : db_(dir_.path() / "central.db") {}

  std::string Traduz(const std::string& sql) {
    return central::TranslateSql(sql, [this](const std::string& c) { return db_.KindOf(c); }).sql;
  }

  testsupport::TempDir dir_;
  central::CentralDatabase db_;
};

TEST_F(IndexUse, EveryReadOfTheProgramFindsItsRowsThroughAnIndex) {
  const std::string pasta = std::string(TRELVANO_SOURCE_DIR) + "/tests/central/fixtures/";
  int lidas = 0;
  for (const char* arquivo : {"window-reads.txt", "program-reads.txt"}) {
    for (auto l : testcentral::LeFixture(pasta + arquivo)) {
      for (const char* marcador : {"{DE}", "{ATE}", "{D30}"}) testcentral::Substitui(l.sql, marcador, "01.03.2025");
      testcentral::Substitui(l.sql, "{CHAVE_SAIDA_9001}", "32250311444777000161550010000015471310015471");
      SCOPED_TRACE(std::string(arquivo) + ":" + std::to_string(l.linha) + ": " + l.sql);
      const auto t = central::TranslateSql(l.sql, [this](const std::string& c) { return db_.KindOf(c); });
      if (t.sequence) continue;
      // The windows' empty templates ("WHERE 1=2") read nothing.
      static const std::regex modelo(R"(WHERE\s+1\s*=\s*2\s*$)", std::regex::icase);
      if (std::regex_search(l.sql, modelo)) continue;
      // A read that names no id lists a register (the companies, the users).
      static const std::regex sempre(R"(\b1\s*=\s*1\b)"), id(R"(=\s*\d)");
      const bool lista = !std::regex_search(std::regex_replace(l.sql, sempre, ""), id);
      EXPECT_THAT(VarridasSemIndice(db_, t.sql, lista), IsEmpty());
      ++lidas;
    }
  }
  EXPECT_GT(lidas, 200);

  for (const char* view : {"TDSViewTrelvanoNFSemManifestar", "TDSViewTrelvanoUltConsulta", "TDSViewTrelvanoUltNFSaida",
                           "TDSViewTrelvanoNFEntradaMes", "TDSViewTrelvanoNFSaidaMes", "TDSViewTrelvanoCTeEntradaMes",
                           "TDSViewTrelvanoDownloadPendente"}) {
    SCOPED_TRACE(view);
    const auto* v = central::FindDashboardView(view);
    ASSERT_NE(v, nullptr);
    EXPECT_THAT(VarridasSemIndice(db_, v->sql), IsEmpty());
  }
}

// What the check above sees: a read through an index is not reported, the
// same read on a file without that index is, and so is a read by a column
// no index starts with.
TEST_F(IndexUse, AReadWithoutItsIndexIsReported) {
  const std::string itens =
      Traduz("SELECT N.NFE_ID, (SELECT COUNT(P.NFPROD_ID) FROM NFE_PROD P WHERE P.NFPROD_FK_NFE = N.NFE_ID) AS ITENS "
             "FROM dbo.NFE N WHERE N.NFE_FK_EMPRESA = 2 AND N.NFE_TIPO = 'N' "
             "AND N.NFE_DATA_EMISSAO BETWEEN '01.03.2025 00:00:00' AND '31.03.2025 23:59:59'");
  EXPECT_THAT(VarridasSemIndice(db_, itens), IsEmpty());
  db_.Execute("DROP INDEX IX_NFE_PROD_NOTA");
  EXPECT_THAT(VarridasSemIndice(db_, itens), ElementsAre("NFE_PROD"));
  EXPECT_THAT(VarridasSemIndice(db_, Traduz("SELECT NFE_ID FROM NFE WHERE NFE_NUMERO = '4521'")), ElementsAre("NFE"));
  EXPECT_THAT(VarridasSemIndice(db_, Traduz("SELECT COUNT(*) AS N FROM NFE_EVENTOS")), ElementsAre("NFE_EVENTOS"));
  // Tables of fixed rows may be read whole; a register only by a read that lists it.
  EXPECT_THAT(VarridasSemIndice(db_, Traduz("SELECT * FROM dbo.UF ORDER BY UF_SIGLA")), IsEmpty());
  const std::string empresas = Traduz("SELECT * FROM dbo.EMPRESA WHERE EMP_RAZAO = 'X'");
  EXPECT_THAT(VarridasSemIndice(db_, empresas), ElementsAre("EMPRESA"));
  EXPECT_THAT(VarridasSemIndice(db_, empresas, true), IsEmpty());
}

}  // namespace
}  // namespace index_use_test
