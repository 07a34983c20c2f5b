// Voided NF-e number ranges: the checks of a typed range, and create, read
// and delete on the real central stand-in (company 2 holds three demo ranges,
// 9801 already integrated by the firm).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/MemTable.h"
#include "support/CentralFixture.h"
#include "support/FalhaLeitura.h"
#include "support/Messages.h"
#include "windows/manager/NumeracaoInutilizada.h"

using namespace manager;

namespace {

// Each typed range goes through Valida and the thrown message is compared, "(sem exceção)" meaning
// none was thrown. The limit counts both ends: 1 to 50 is 50 numbers and passes, 1 to 51 is 51 and
// fails, and 999999950 to 999999999 is also 50 numbers of 9 digits. The last case has all three
// fields wrong and expects the De message, so the De check runs before the others.
TEST(FaixaInutilizada, ConferenciasNaOrdem) {
  struct Caso {
    TFaixaInutilizada digitada;
    std::string erro;  // empty: accepted
  };
  const std::vector<Caso> casos = {
      {{"1", "50", "1"}, ""},
      {{" 7 ", " 8 ", " 1 "}, ""},
      {{"999999950", "999999999", "999"}, ""},
      {{"1", "51", "1"}, "A Faixa máxima de Inutilização deve ser de 50 registros."},
      {{"1", "999999999", "1"}, "A Faixa máxima de Inutilização deve ser de 50 registros."},
      {{"10", "9", "1"}, "O número De deve ser menor ou igual ao de Até."},
      {{"1", "2", "1a"}, "Informe a Série."},
      {{"1", "2", ""}, "Informe a Série."},
      {{"", "2", "1"}, "Informe o início do Intervalo [De]."},
      {{"-1", "2", "1"}, "Informe o início do Intervalo [De]."},
      {{"1.5", "2", "1"}, "Informe o início do Intervalo [De]."},
      {{"1", "", "1"}, "Informe o término do Intervalo [Até]."},
      {{"1", "2 OR 1=1", "1"}, "Informe o término do Intervalo [Até]."},
      {{"1234567890", "1234567899", "1"}, "O número De deve ter no máximo 9 dígitos."},
      {{"1", "99999999999999999999", "1"}, "O número Até deve ter no máximo 9 dígitos."},
      {{"1", "2", "1000"}, "A Série deve ter no máximo 3 dígitos."},
      {{"x", "", ""}, "Informe o início do Intervalo [De]."},  // the first check wins
  };
  for (const auto& c : casos) {
    // MessageOf turns whatever Valida throws into its text.
    const std::string msg = testsupport::MessageOf([&] { TNumeracaoInutilizada::Valida(c.digitada); });
    EXPECT_EQ(msg, c.erro.empty() ? "(sem exceção)" : c.erro)
        << c.digitada.De << " / " << c.digitada.Ate << " / " << c.digitada.Serie;
  }
  // Valida also returns the range it accepted, with the spaces and the tab around each field gone.
  const TFaixaInutilizada f = TNumeracaoInutilizada::Valida({" 7 ", "8\t", " 1"});
  EXPECT_EQ(f.De, "7");
  EXPECT_EQ(f.Ate, "8");
  EXPECT_EQ(f.Serie, "1");
}

// SqlLista filters on the company, the first argument of SetContexto; SqlFaixa adds the three
// fields as quoted text to that same query.
TEST(FaixaInutilizada, ConsultasDaLista) {
  TNumeracaoInutilizada n;
  n.SetContexto("7", "3");
  EXPECT_EQ(n.SqlLista(),
            "SELECT     NFENI_ID, NFENI_FK_EMPRESA,     NFENI_DE, NFENI_ATE, NFENI_SERIE,     NFENI_FK_USUARIO, "
            "NFENI_DATA_HORA,     NFENI_INTEGRADO FROM     dbo.NFE_NUMERACAO_INUTILIZADA N WHERE     "
            "N.NFENI_FK_EMPRESA = 7");
  EXPECT_EQ(n.SqlFaixa({"1", "5", "2"}), n.SqlLista() +
                                             " AND     N.NFENI_DE = '1' AND     N.NFENI_ATE = '5' AND     "
                                             "N.NFENI_SERIE = '2'");
}

class Faixas : public testsupport::CentralFixture {
 protected:
  // Reads the company's ranges into the list, as the window does.
  static void Recarrega(TNumeracaoInutilizada& n) {
    // The read goes into a separate table first; Aplica then moves it into tblNumInut, as the
    // window does.
    platform::TMemTable lida;
    ASSERT_TRUE(n.Carrega(lida));
    n.Aplica(lida);
  }
  static std::vector<std::string> Lista(TNumeracaoInutilizada& n) {
    std::vector<std::string> out;
    // A closed table, as left for a company without ranges, yields an empty list.
    if (!n.tblNumInut.Active()) return out;
    for (n.tblNumInut.First(); !n.tblNumInut.Eof(); n.tblNumInut.Next())
      out.push_back(n.tblNumInut.FieldByName("NFENI_DE").AsString() + "-" +
                    n.tblNumInut.FieldByName("NFENI_ATE").AsString() + "/" +
                    n.tblNumInut.FieldByName("NFENI_SERIE").AsString());
    return out;
  }
};

TEST_F(Faixas, IncluiRecusaRepetidaEExclui) {
  TNumeracaoInutilizada n;
  n.SetContexto("2", "3");
  Recarrega(n);
  EXPECT_EQ(Lista(n), (std::vector<std::string>{"1530-1535/1", "1540-1540/1", "10-12/2"}));

  // The same range sent a second time is refused, even though the first one was typed with spaces,
  // so the duplicate check compares trimmed values.
  EXPECT_EQ(n.Grava(TNumeracaoInutilizada::Valida({" 2001 ", "2050", "1"})), TGravacaoFaixa::Gravada);
  EXPECT_EQ(n.Grava(TNumeracaoInutilizada::Valida({"2001", "2050", "1"})), TGravacaoFaixa::JaCadastrada);
  Recarrega(n);
  ASSERT_EQ(Lista(n).size(), 4u);
  EXPECT_EQ(Lista(n).back(), "2001-2050/1");
  n.tblNumInut.Last();
  // A new row starts as not integrated, carries user 3 (the second argument of SetContexto) and
  // gets a date and time.
  EXPECT_EQ(n.tblNumInut.FieldByName("NFENI_INTEGRADO").AsString(), "N");
  EXPECT_EQ(n.tblNumInut.FieldByName("NFENI_FK_USUARIO").AsInteger(), 3);
  EXPECT_FALSE(n.tblNumInut.FieldByName("NFENI_DATA_HORA").IsNull());

  // The range the firm integrated is never removed; the new one is.
  n.tblNumInut.First();
  std::string id;
  // The first demo row is the integrated one: it is refused and the id is left empty.
  EXPECT_EQ(n.PreparaExclusao(id), TExclusaoFaixa::Integrada);
  EXPECT_TRUE(id.empty());
  n.tblNumInut.Last();
  ASSERT_EQ(n.PreparaExclusao(id), TExclusaoFaixa::Pode);
  // The id filled in by PreparaExclusao for the new row is what Exclui deletes, which brings back
  // the three demo rows.
  n.Exclui(id);
  Recarrega(n);
  EXPECT_EQ(Lista(n), (std::vector<std::string>{"1530-1535/1", "1540-1540/1", "10-12/2"}));
}

// Company 1 has no ranges, so Aplica leaves the list closed and there is no row to delete.
TEST_F(Faixas, EmpresaSemFaixasFechaALista) {
  TNumeracaoInutilizada n;
  n.SetContexto("1", "1");
  Recarrega(n);
  EXPECT_FALSE(n.tblNumInut.Active());
  std::string id;
  EXPECT_EQ(n.PreparaExclusao(id), TExclusaoFaixa::SemRegistro);
}

TEST_F(Faixas, FalhasDoServidorSaoRelatadas) {
  // From here on, reading, saving and deleting each end in a message with its own opening words
  // instead of a result.
  testsupport::ApontaParaServidorAusente(home.path());
  TNumeracaoInutilizada n;
  n.SetContexto("2", "3");
  platform::TMemTable lida;
  EXPECT_TRUE(testsupport::EhFalhaDeLeitura(testsupport::MessageOf([&] { n.Carrega(lida); }),
                                            testsupport::TFalhaEsperada::SemComunicacao, "localhost:1"));
  const std::string gravar = testsupport::MessageOf([&] { n.Grava({"1", "2", "1"}); });
  EXPECT_EQ(gravar.rfind("Erro ao salvar a Faixa de Numeração Inutilizada. ", 0), 0u) << gravar;
  const std::string excluir = testsupport::MessageOf([&] { n.Exclui("9802"); });
  EXPECT_EQ(excluir.rfind("Ocorreu um erro ao excluir o registro. ", 0), 0u) << excluir;
}

}  // namespace
