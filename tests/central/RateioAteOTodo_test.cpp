// The stand-in refuses a cost-centre share that would take its item past
// the whole, whichever program writes it: writes of shares sent to the real
// stand-in as the program sends them (PUT, POST, DELETE of the record), by
// percentage and by quantity, within, at and past the whole, on items past
// it from before. A refused write changes nothing and is answered with
// the reason, in Portuguese, after "ERRO".
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "IndexUse.h"
#include "central/CentralDatabase.h"
#include "platform/MemTable.h"
#include "server/RestEntityTrelvano.h"
#include "support/BancoCentral.h"
#include "support/CentralRows.h"
#include "support/CentralServer.h"
#include "support/TempDir.h"

namespace rateio_ate_o_todo_test {
namespace {

using platform::TFieldType;

const char* const kPassaDoPercentual =
    "ERRO: O centro de custo não foi gravado: com ele, os percentuais dos centros de custo do item passariam de "
    "100%. Confira os centros de custo já informados para o item.";
const char* const kPassaDaQuantidade =
    "ERRO: O centro de custo não foi gravado: com ele, as quantidades dos centros de custo do item passariam da "
    "quantidade do item. Confira os centros de custo já informados para o item.";

// A share as the program writes it: kind, percentage (NFPRODCC_VALOR) and
// quantity (QTD_ITEM).
struct Parte {
  const char* tipo;
  double percentual = 0;
  double quantidade = 0;
};

// The share record of `id` on `item` in `t`, with the fields the program sends.
void Registro(platform::TMemTable& t, int id, int item, const Parte& p, int usuario) {
  t.FieldDefs().Add("NFPRODCC_ID", TFieldType::ftInteger);
  t.FieldDefs().Add("NFPRODCC_FK_NFPROD", TFieldType::ftInteger);
  t.FieldDefs().Add("NFPRODCC_FK_CENTRO_CUSTO", TFieldType::ftInteger);
  t.FieldDefs().Add("NFPRODCC_TIPO", TFieldType::ftString, 2);
  t.FieldDefs().Add("NFPRODCC_VALOR", TFieldType::ftFloat);
  t.FieldDefs().Add("NFPRODCC_FK_USUARIO", TFieldType::ftInteger);
  t.FieldDefs().Add("QTD_ITEM", TFieldType::ftFloat);
  t.Open();
  t.Append();
  t.FieldByName("NFPRODCC_ID").SetAsInteger(id);
  t.FieldByName("NFPRODCC_FK_NFPROD").SetAsInteger(item);
  t.FieldByName("NFPRODCC_FK_CENTRO_CUSTO").SetAsInteger(9551);
  t.FieldByName("NFPRODCC_TIPO").SetAsString(p.tipo);
  t.FieldByName("NFPRODCC_VALOR").SetAsFloat(p.percentual);
  t.FieldByName("NFPRODCC_FK_USUARIO").SetAsInteger(usuario);
  t.FieldByName("QTD_ITEM").SetAsFloat(p.quantidade);
  t.Post();
}

enum class Operacao { Inclui, Altera, AlteraUsuario, Exclui };

// One write on an item whose shares are `antes` (written before the rule,
// so an item may be past its whole): the first share has id base+1, the
// next base+2 ...; `alvo` is the share written (a new one: base+9).
struct Caso {
  const char* nome;
  double quantidadeDoItem;
  std::vector<Parte> antes;
  Operacao operacao;
  int alvo;  // 1, 2 ...: a share of `antes`; 9: a new one
  Parte escrita;
  const char* recusa;  // nullptr: accepted
};

class RateioAteOTodo : public ::testing::Test {
 protected:
  testsupport::CentralServer servidor_{false};
  testsupport::ScopedAppHome home_;
  void SetUp() override { servidor_.WriteClientSettings(home_.path()); }

  std::string Soma(int item, const char* coluna) {
    return testsupport::LeValor("SELECT SUM(" + std::string(coluna) +
                                    ") AS S FROM NFE_PROD_CENTRO_CUSTO WHERE NFPRODCC_FK_NFPROD = " +
                                    std::to_string(item),
                                "S");
  }
  int Partes(int item) {
    return std::stoi(testsupport::LeValor(
        "SELECT COUNT(*) AS N FROM NFE_PROD_CENTRO_CUSTO WHERE NFPRODCC_FK_NFPROD = " + std::to_string(item), "N"));
  }
};

TEST_F(RateioAteOTodo, UmaGravacaoQuePassariaDoTodoERecusadaDeQualquerPrograma) {
  const Parte P60{"P", 60}, P40{"P", 40}, P100{"P", 100}, V3{"V", 0, 3}, V2{"V", 0, 2}, V1{"V", 0, 1};
  const Caso casos[] = {
      {"percentual dentro do todo", 5, {P60}, Operacao::Inclui, 9, {"P", 40}, nullptr},
      {"três terços a quatro casas", 5, {{"P", 33.3333}, {"P", 33.3333}}, Operacao::Inclui, 9, {"P", 33.3334},
       nullptr},
      // The previous program works out what is open in hundredths: after
      // 33,3333 % it offers 66,67 % (the item would hold 100,0033 %).
      {"o aberto em centésimos do programa anterior", 5, {{"P", 33.3333}}, Operacao::Inclui, 9, {"P", 66.67},
       kPassaDoPercentual},
      {"percentual além do todo", 5, {P100}, Operacao::Inclui, 9, {"P", 0.0001}, kPassaDoPercentual},
      {"outro tipo que não V conta como percentual", 5, {P60}, Operacao::Inclui, 9, {"X", 50}, kPassaDoPercentual},
      {"percentual aumentado além do todo", 5, {P60, P40}, Operacao::Altera, 2, {"P", 40.5}, kPassaDoPercentual},
      // The previous program's "one cost centre for all items" rewrites the
      // first share as the whole item and keeps the others.
      {"o primeiro feito o todo com os outros mantidos", 5, {P60, P40}, Operacao::Altera, 1, P100,
       kPassaDoPercentual},
      {"percentual diminuído", 5, {P60, P40}, Operacao::Altera, 2, {"P", 10}, nullptr},
      {"o usuário posto antes da exclusão num item além do todo", 5, {P60, P60}, Operacao::AlteraUsuario, 2, P60,
       nullptr},
      {"percentual diminuído num item além do todo", 5, {P60, P60}, Operacao::Altera, 2, {"P", 50}, nullptr},
      {"exclusão num item além do todo", 5, {P60, P60}, Operacao::Exclui, 2, P60, nullptr},
      {"percentual acrescentado num item além do todo", 5, {P60, P60}, Operacao::Inclui, 9, {"P", 1},
       kPassaDoPercentual},
      {"quantidade até o todo", 5, {V3}, Operacao::Inclui, 9, V2, nullptr},
      {"quantidade de quatro casas até o todo", 2.125, {{"V", 0, 1.1}}, Operacao::Inclui, 9, {"V", 0, 1.025}, nullptr},
      {"quantidade além do todo", 5, {V3, V2}, Operacao::Inclui, 9, {"V", 0, 0.0001}, kPassaDaQuantidade},
      {"quantidade aumentada além do todo", 5, {V3, V1}, Operacao::Altera, 2, {"V", 0, 2.5}, kPassaDaQuantidade},
      {"quantidade diminuída num item além do todo", 5, {V3, V3}, Operacao::Altera, 2, V1, nullptr},
      {"as partes de um tipo não contam no outro", 5, {{"V", 0, 5}}, Operacao::Inclui, 9, P100, nullptr},
  };
  int item = 70000;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    ++item;
    const int base = item * 10;
    std::string sql = "INSERT INTO NFE_PROD (NFPROD_ID, NFPROD_FK_NFE, NFPROD_QTDE) VALUES (" + std::to_string(item) +
                      ", 9001, " + std::to_string(c.quantidadeDoItem) + ");";
    for (std::size_t i = 0; i < c.antes.size(); ++i) {
      const auto& p = c.antes[i];
      sql += "INSERT INTO NFE_PROD_CENTRO_CUSTO (NFPRODCC_ID, NFPRODCC_FK_NFPROD, NFPRODCC_FK_CENTRO_CUSTO, "
             "NFPRODCC_TIPO, NFPRODCC_VALOR, QTD_ITEM) VALUES (" +
             std::to_string(base + 1 + static_cast<int>(i)) + ", " + std::to_string(item) + ", 9551, '" + p.tipo +
             "', " + std::to_string(p.percentual) + ", " + std::to_string(p.quantidade) + ");";
    }
    testsupport::ExecutaSemOsGatilhosDe(servidor_.dataDir(), "NFE_PROD_CENTRO_CUSTO", sql);
    const std::string percentual = Soma(item, "NFPRODCC_VALOR"), quantidade = Soma(item, "QTD_ITEM");
    const int partes = Partes(item);

    const int id = base + c.alvo;
    TRestEntityTrelvano rest("NFE_PROD_CENTRO_CUSTO", "NFPRODCC_ID", false);
    platform::TMemTable registro;
    Registro(registro, id, item, c.escrita, c.operacao == Operacao::AlteraUsuario ? 7 : 3);
    std::string resposta;
    switch (c.operacao) {
      case Operacao::Inclui: resposta = rest.put(registro); break;
      case Operacao::Altera:
      case Operacao::AlteraUsuario: resposta = rest.post(registro, std::to_string(id)); break;
      case Operacao::Exclui: resposta = rest.Delete(registro, std::to_string(id)); break;
    }
    if (!c.recusa) {
      EXPECT_THAT(resposta, ::testing::HasSubstr("Sucess:"));
      continue;
    }
    EXPECT_THAT(resposta, ::testing::HasSubstr(c.recusa));
    EXPECT_THAT(resposta, ::testing::Not(::testing::HasSubstr("Sucess:")));
    // Nothing of the write is there.
    EXPECT_EQ(Soma(item, "NFPRODCC_VALOR"), percentual);
    EXPECT_EQ(Soma(item, "QTD_ITEM"), quantidade);
    EXPECT_EQ(Partes(item), partes);
  }
}

// Each statement of the rule finds its rows through an index or a key,
// whatever the number of shares and items of the file.
TEST(RateioAteOTodoIndices, CadaRegraAchaSuasLinhasPorUmIndice) {
  testsupport::TempDir dir;
  central::CentralDatabase db(dir.path() / "central.db");
  const auto gatilhos = db.Query(
      "SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND tbl_name = 'NFE_PROD_CENTRO_CUSTO'");
  ASSERT_EQ(gatilhos.size(), 2u);
  static const std::regex corpo(R"(BEGIN\s+([\s\S]*);\s*END$)");
  // Outside a trigger, NEW and OLD are values, and RAISE is refused.
  static const std::regex registro(R"((NEW|OLD)\.\w+)"), recusa(R"(RAISE\(ABORT,\s*'[^']*'\))");
  for (const auto& g : gatilhos) {
    SCOPED_TRACE(g["name"].get<std::string>());
    std::smatch m;
    const std::string sql = g["sql"];
    ASSERT_TRUE(std::regex_search(sql, m, corpo)) << sql;
    const std::string busca = std::regex_replace(std::regex_replace(m[1].str(), recusa, "NULL"), registro, "?");
    EXPECT_THAT(testcentral::VarridasSemIndice(db, busca), ::testing::IsEmpty()) << busca;
  }
}

}  // namespace
}  // namespace rateio_ate_o_todo_test
