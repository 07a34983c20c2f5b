// The share of items among cost centres against the real stand-in with the
// demo data (company 2, cost centres 9551..9555): shares by percentage and by
// quantity with their rounding, the editor's stops, one cost centre for all
// items, a cost centre created on the spot and the removal of a share.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ItensTeste.h"
#include "platform/DateTime.h"
#include "platform/Decimal.h"
#include "platform/IniFile.h"
#include "platform/MemTable.h"
#include "windows/items/CentroCusto.h"
#include "windows/items/ItensNFe.h"
#include "windows/items/RateioCentroCusto.h"

namespace {

using itens::TItemRateio;
using itens::TRateioCentroCustoControle;
using namespace itensteste;

constexpr int kADM = 9551, kCOM = 9552, kLOG = 9553, kMAN = 9554;

TEST(Arredondamento, MetadesAoParNoValorDecimal) {
  struct Caso {
    double v, par;
    std::int64_t centavos;
  } casos[] = {{2.125, 2.12, 212}, {2.375, 2.38, 238},  {1.015, 1.02, 102},   {2.675, 2.68, 268},
               {-2.125, -2.12, -212}, {10.0, 10.0, 1000}, {33.3333, 33.33, 3333}, {99.995, 100.0, 10000}};
  for (const auto& c : casos) {
    // An amount of a share goes to the cent as the decimal it is.
    const auto centavos = platform::TDecimal::DeDouble(c.v).Arredondado(2);
    EXPECT_EQ(centavos.ParaDouble(), c.par) << c.v;
    EXPECT_EQ(centavos.EmUnidades(2), c.centavos) << c.v;
  }
  EXPECT_EQ(itens::TipoRateio("V"), itens::TTipoRateio::Quantidade);
  for (const char* t : {"P", "", "v", "X"}) EXPECT_EQ(itens::TipoRateio(t), itens::TTipoRateio::Percentual) << t;
}

TEST(Arredondamento, ValoresDoItem) {
  struct Caso {
    const char* nome;
    double quantidade, unitario;
    std::optional<double> total;
    std::int64_t decimosMilesimos, centavos;  // the item's quantity and total
  } casos[] = {
      {"total pelo produto", 1, 1.015, std::nullopt, 10000, 102},
      {"total da nota", 3, 33.3333333333, 100, 30000, 10000},
      // The note's total may differ from the product by a cent: it is the item's.
      {"um centavo acima do produto", 3, 0.3333333333, 1.01, 30000, 101},
      // Farther than that it is not the note's total.
      {"total de outro item", 3, 33.3333333333, 1399, 30000, 10000},
      {"quinta casa da quantidade", 2.12345, 10, std::nullopt, 21234, 2123},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    TItemRateio i;
    i.Quantidade = c.quantidade;
    i.ValorUnitario = c.unitario;
    i.ValorTotal = c.total;
    const auto v = itens::ValoresItem(i);
    EXPECT_EQ(v.Quantidade.EmUnidades(4), c.decimosMilesimos);
    EXPECT_EQ(v.ValorTotal.EmUnidades(2), c.centavos);
  }
}

class Rateio : public ItensFixture {
 protected:
  void SetUp() override {
    ItensFixture::SetUp();
    Usa("P");
  }
  void Usa(const std::string& tipo) {
    auto d = Cliente();
    d.EmpresaAtivaUsaCC = true;
    d.EmpresaAtivaTipoCC = tipo;
    c.SetDadosBasicos(d);
  }
  // The item as the items page hands it over.
  static TItemRateio ItemRateio(int id) {
    TItemRateio i;
    i.Id = std::to_string(id);
    i.Quantidade = std::stod(Item(id, "NFPROD_QTDE"));
    i.ValorUnitario = std::stod(Item(id, "NFPROD_VALOR_UNITARIO"));
    i.CFOP = Item(id, "NFPROD_CFOP");
    i.ValorTotal = std::stod(Item(id, "NFPROD_VALOR_TOTAL"));
    return i;
  }
  // Replaces the item's shares: (kind, percentage or quantity) on cost
  // centres COM, LOG, MAN ... in turn; by quantity valued at the item's unit
  // value. Written straight into the store, as a file from before the
  // stand-in refused shares past the whole may hold them.
  void Rateios(int item, const std::vector<std::pair<const char*, double>>& rateios) {
    std::string sql = "DELETE FROM NFE_PROD_CENTRO_CUSTO WHERE NFPRODCC_FK_NFPROD = " + std::to_string(item) + ";";
    const auto unitario = platform::TDecimal::DeDouble(std::stod(Item(item, "NFPROD_VALOR_UNITARIO")));
    int centro = kCOM, id = 9900;
    for (const auto& [tipo, valor] : rateios) {
      const bool p = std::string(tipo) == "P";
      const auto parte = platform::TDecimal::DeDouble(valor).Arredondado(4);
      sql += "INSERT INTO NFE_PROD_CENTRO_CUSTO (NFPRODCC_ID, NFPRODCC_FK_NFPROD, NFPRODCC_FK_CENTRO_CUSTO, "
             "NFPRODCC_TIPO, NFPRODCC_VALOR, QTD_ITEM, VLR_UNIT_ITEM, VLR_TOTAL_ITEM) VALUES (" +
             std::to_string(id++) + ", " + std::to_string(item) + ", " + std::to_string(centro++) + ", '" + tipo +
             "', " + (p ? parte.Texto() : "0") + ", " + (p ? "0" : parte.Texto()) + ", " +
             (p ? "0" : unitario.Texto()) + ", " + (p ? "0" : (unitario * parte).Arredondado(2).Texto()) + ");";
    }
    testsupport::ExecutaSemOsGatilhosDe(Servidor().dataDir(), "NFE_PROD_CENTRO_CUSTO", sql);
  }
  // The stand-in made to take any share, as the previous release's did
  // (today's refuses one that takes its item past the whole): what the
  // program itself does when another workstation shares the item meanwhile.
  void ServidorSemARegraDoTodo() {
    Executa("DROP TRIGGER TG_NFE_PROD_CENTRO_CUSTO_INCLUIDO; DROP TRIGGER TG_NFE_PROD_CENTRO_CUSTO_ALTERADO;");
  }
  std::string Soma(int item, const char* campo) {
    return Valor("SELECT SUM(" + std::string(campo) + ") AS S FROM NFE_PROD_CENTRO_CUSTO WHERE NFPRODCC_FK_NFPROD = " +
                     std::to_string(item),
                 "S");
  }
  int Rateios(int item) { return Conta("NFE_PROD_CENTRO_CUSTO WHERE NFPRODCC_FK_NFPROD = " + std::to_string(item)); }
  // Opens the editor on the item as the item-data panel does (its shares read first).
  itens::TEditorRateio Abre(int item) {
    platform::TMemTable rateios;
    c.CarregaCentroCustoItem(std::to_string(item), rateios);
    return c.AbreEditor(ItemRateio(item), rateios);
  }
  static std::string Erro(const std::function<void()>& f) {
    try {
      f();
    } catch (const std::exception& e) {
      return e.what();
    }
    return {};
  }

  TRateioCentroCustoControle c;
};

const char* const kSuperiorP =
    "O percentual informado, é superior ao permitido. \rO percentual permitid é:\r100 - soma dos percentuais "
    "informados anteriormente.";
const char* const kSuperiorV = "A quantidade informada, é superior ao permitido. ";

TEST_F(Rateio, PorPercentualEPorQuantidade) {
  struct Caso {
    const char* nome;
    const char* tipo;                                  // the company's kind
    double quantidade;                                 // NFPROD_QTDE of the item
    std::vector<std::pair<const char*, double>> antes; // its shares before
    double saldo;                                      // what the editor opens with
    double digitado;                                   // what the user types
    const char* recusa;                                // the save's refusal (nullptr: saved)
    double gravado;                                    // the share written
    const char* valor;                                 // by quantity, its value
    double soma;                                       // the item's sum afterwards
  } casos[] = {
      {"percentual sem rateio", "P", 10, {}, 100, 60, nullptr, 60, "", 60},
      {"percentual completa o resto", "P", 10, {{"P", 60}}, 40, 40, nullptr, 40, "", 100},
      {"percentual acima do resto", "P", 10, {{"P", 60}}, 40, 50, kSuperiorP, 0, "", 60},
      {"terços exatos", "P", 10, {{"P", 33.3333}, {"P", 33.3333}}, 33.3334, 33.3334, nullptr, 33.3334, "", 100},
      {"quatro casas, metade ao par", "P", 10, {}, 100, 12.12345, nullptr, 12.1234, "", 12.1234},
      {"percentual em branco", "P", 10, {}, 100, 0, "Percentual não informado!", 0, "", 0},
      {"menos de meio décimo de milésimo", "P", 10, {}, 100, 0.00004, "Percentual não informado!", 0, "", 0},
      {"quantidade 2.125 abre inteira", "V", 2.125, {}, 2.125, 2.125, nullptr, 2.125, "297.29", 2.125},
      {"quantidade acima de 2.125", "V", 2.125, {}, 2.125, 2.1251, kSuperiorV, 0, "", 0},
      {"quantidade 2.12 aceita", "V", 2.125, {}, 2.125, 2.12, nullptr, 2.12, "296.59", 2.12},
      {"quantidade completa o resto", "V", 5, {{"V", 3}}, 2, 2, nullptr, 2, "279.80", 5},
      {"quantidade acima do resto", "V", 5, {{"V", 3}}, 2, 2.01, kSuperiorV, 0, "", 3},
      {"quantidade de quatro milésimos", "V", 0.004, {}, 0.004, 0.004, nullptr, 0.004, "0.56", 0.004},
      {"quantidade em branco", "V", 5, {}, 5, 0, "Quantidade não informada!", 0, "", 0},
  };
  const int item = kItemOleo;  // unit value 139.90
  for (const auto& k : casos) {
    SCOPED_TRACE(k.nome);
    Usa(k.tipo);
    // The item's total follows its quantity, as in a note.
    const auto total = (platform::TDecimal::DeDouble(k.quantidade) * platform::TDecimal::DeDouble(139.9)).Arredondado(2);
    Executa("UPDATE NFE_PROD SET NFPROD_QTDE = " + std::to_string(k.quantidade) +
            ", NFPROD_VALOR_TOTAL = " + total.Texto() + " WHERE NFPROD_ID = 9103");
    Rateios(item, k.antes);
    const auto e = Abre(item);
    EXPECT_DOUBLE_EQ(e.Saldo, k.saldo);
    EXPECT_DOUBLE_EQ(c.SaldoCentroCusto(), k.saldo);
    EXPECT_DOUBLE_EQ(e.Maximo, std::string(k.tipo) == "V" ? 1e13 : 100.0);
    EXPECT_EQ(e.Rotulo, std::string(k.tipo) == "V" ? "Informe a quantidade." : "Percentual do centro de custo");
    const std::string erro = Erro([&] { c.ValidaValor(k.digitado); });
    if (k.recusa) {
      EXPECT_EQ(erro, k.recusa);
    } else {
      ASSERT_EQ(erro, "");
      ASSERT_TRUE(c.GravaCentroCustoItem(ItemRateio(item), kADM, k.digitado));
      const std::string onde = "NFE_PROD_CENTRO_CUSTO WHERE NFPRODCC_FK_NFPROD = 9103 AND NFPRODCC_FK_CENTRO_CUSTO = 9551";
      EXPECT_EQ(Conta(onde), 1);
      const auto v = Valor("SELECT * FROM " + onde, k.tipo[0] == 'V' ? "QTD_ITEM" : "NFPRODCC_VALOR");
      EXPECT_EQ(std::stod(v), k.gravado);
      EXPECT_EQ(Valor("SELECT * FROM " + onde, "NFPRODCC_TIPO"), k.tipo);
      EXPECT_EQ(Valor("SELECT * FROM " + onde, "NFPRODCC_FK_USUARIO"), "3");
      if (k.tipo[0] == 'V') {
        EXPECT_EQ(std::stod(Valor("SELECT * FROM " + onde, "VLR_UNIT_ITEM")), 139.9);
        EXPECT_EQ(std::stod(Valor("SELECT * FROM " + onde, "VLR_TOTAL_ITEM")), std::stod(k.valor));
        EXPECT_DOUBLE_EQ(std::stod(Valor("SELECT * FROM " + onde, "NFPRODCC_VALOR")), 0);
      } else {
        // By percentage the quantity columns hold 0, never NULL.
        EXPECT_EQ(Conta(onde + " AND QTD_ITEM = 0 AND VLR_UNIT_ITEM = 0 AND VLR_TOTAL_ITEM = 0"), 1);
      }
    }
    platform::TMemTable rateios;
    c.CarregaCentroCustoItem(std::to_string(item), rateios);
    const auto soma = TRateioCentroCustoControle::Somas(rateios);
    EXPECT_EQ((k.tipo[0] == 'V' ? soma.Quantidade : soma.Percentual).ParaDouble(), k.soma);
  }
}

TEST_F(Rateio, EditorRecusaCompletoEOutroTipo) {
  // Kind "P", shares of 60 and 40: complete.
  EXPECT_EQ(Erro([&] { Abre(kItemArroz); }), "O percentual do centro de custo já foi completado.");
  // Kind "V", shares of 3 and 2 on a quantity of 5.
  Usa("V");
  Executa("UPDATE NFE_PROD SET NFPROD_QTDE = 5 WHERE NFPROD_ID = 9103");
  Rateios(kItemOleo, {{"V", 3}, {"V", 2}});
  EXPECT_EQ(Erro([&] { Abre(kItemOleo); }), "A quantidade centro de custo já foi completada.");
  // Shares beyond the whole (written elsewhere) leave nothing open either.
  Rateios(kItemOleo, {{"V", 4}, {"V", 2}});
  EXPECT_EQ(Erro([&] { Abre(kItemOleo); }), "A quantidade centro de custo já foi completada.");
  // Shares of the other kind.
  EXPECT_EQ(Erro([&] { Abre(kItemFeijao); }),
            "Já existem registros informados anteriormente, para trabalhar com outro tipo de centro de custo [ "
            "PERCENTUAL ].\rAcerte na configuração do sistema, ou exclua os centros de custos informados "
            "anteriormente.");
  Usa("P");
  EXPECT_EQ(Erro([&] { Abre(kItemOleo); }),
            "Já existem registros informados anteriormente, para trabalhar com outro tipo de centro de custo [ "
            "VALOR ].\rAcerte na configuração do sistema, ou exclua os centros de custos informados "
            "anteriormente.");
  // A refused opening leaves nothing open to save.
  EXPECT_EQ(Erro([&] { c.ValidaValor(1); }), kSuperiorP);
}

TEST_F(Rateio, GravacaoSemIdOuRecusadaNaoConta) {
  const auto item = ItemRateio(kItemOleo);
  {
    testsupport::RecusaNoBanco recusa(Servidor().dataDir(), "INSERT", "NFE_PROD_CENTRO_CUSTO");
    EXPECT_FALSE(c.GravaCentroCustoItem(item, kADM, 10));
  }
  Executa("DELETE FROM SEQUENCIA_ID WHERE SEQ_NOME = 'GERA_ID_NFPROD_CENTRO_CUSTO'");
  EXPECT_FALSE(c.GravaCentroCustoItem(item, kADM, 10));
  EXPECT_EQ(Rateios(kItemOleo), 0);
}

TEST_F(Rateio, RateiosDoItemEDaNota) {
  platform::TMemTable t;
  ASSERT_TRUE(c.CarregaCentroCustoItem(std::to_string(kItemArroz), t));
  ASSERT_EQ(t.RecordCount(), 2);
  EXPECT_DOUBLE_EQ(*TRateioCentroCustoControle::Total(t), 100);
  EXPECT_DOUBLE_EQ(*TRateioCentroCustoControle::TotaQde(t), 0);
  t.First();
  EXPECT_EQ(t.FieldByName("CC_CODIGO").AsString(), "COM");
  EXPECT_EQ(t.FieldByName("CC_DESCRICAO").AsString(), "COMERCIAL");
  EXPECT_FALSE(c.CarregaCentroCustoItem(std::to_string(kItemOleo), t));
  EXPECT_FALSE(TRateioCentroCustoControle::Total(t).has_value());
  EXPECT_FALSE(TRateioCentroCustoControle::TotaQde(t).has_value());

  // The note's shares, by value, each with its item.
  platform::TMemTable nota;
  ASSERT_TRUE(c.CarregaCentroCustoNota(std::to_string(ids::kNFeHoje), nota));
  ASSERT_EQ(nota.RecordCount(), 3);
  std::vector<double> valores;
  for (nota.First(); !nota.Eof(); nota.Next()) valores.push_back(nota.FieldByName("NFPRODCC_VALOR").AsFloat());
  EXPECT_EQ(valores, (std::vector<double>{40, 60, 100}));
  nota.SetFilter("NFPROD_ID = 9101");
  nota.SetFiltered(true);
  EXPECT_EQ(nota.RecordCount(), 2);
  // Another company sees none of them.
  auto outra = c.DadosBasicos();
  outra.EmpresaAtivaID = "1";
  TRateioCentroCustoControle c1;
  c1.SetDadosBasicos(outra);
  EXPECT_FALSE(c1.CarregaCentroCustoNota(std::to_string(ids::kNFeHoje), nota));
  EXPECT_FALSE(c.CarregaCentroCustoNota("9001 OR 1=1", nota));
}

TEST_F(Rateio, UmCentroParaTodosSubstituiOsRateiosDeCadaItem) {
  // The rice item had three shares (50 + 30 + 20), the beans one, the two
  // others none.
  Executa("UPDATE NFE_PROD_CENTRO_CUSTO SET NFPRODCC_VALOR = 50 WHERE NFPRODCC_ID = 9601;"
          "UPDATE NFE_PROD_CENTRO_CUSTO SET NFPRODCC_VALOR = 30 WHERE NFPRODCC_ID = 9602;"
          "INSERT INTO NFE_PROD_CENTRO_CUSTO (NFPRODCC_ID, NFPRODCC_FK_NFPROD, NFPRODCC_FK_CENTRO_CUSTO, NFPRODCC_TIPO,"
          " NFPRODCC_VALOR, QTD_ITEM) VALUES (9610, 9101, 9554, 'P', 20, 0);");
  ASSERT_EQ(Rateios(kItemArroz), 3);
  platform::TMemTable itensNota;
  itens::TItensNFeControle itensControle;
  itensControle.SetDadosBasicos(c.DadosBasicos());
  ASSERT_TRUE(itensControle.CarregaItensNFe(std::to_string(ids::kNFeHoje), itensNota));
  const auto lista = TRateioCentroCustoControle::ItensRateio(itensNota);
  ASSERT_EQ(lista.size(), 4u);
  EXPECT_FALSE(c.TemItemSemCentroCusto(lista));

  // A share written elsewhere without the quantity columns: rewritten, they hold 0.
  Executa("UPDATE NFE_PROD_CENTRO_CUSTO SET QTD_ITEM = NULL, VLR_UNIT_ITEM = NULL, VLR_TOTAL_ITEM = NULL "
          "WHERE NFPRODCC_ID = 9601;");
  const auto r = c.GravaCentroCustoTodosItens(lista, kADM);
  EXPECT_TRUE(r.Sucesso());
  EXPECT_EQ(r.Gravados, 4);
  for (int item : {kItemArroz, kItemFeijao, kItemOleo, kItemAcucar}) {
    SCOPED_TRACE(item);
    EXPECT_EQ(Rateios(item), 1);
    // By percentage: the quantity, unit value and total are 0, never NULL.
    EXPECT_EQ(Conta("NFE_PROD_CENTRO_CUSTO WHERE NFPRODCC_FK_NFPROD = " + std::to_string(item) +
                    " AND NFPRODCC_FK_CENTRO_CUSTO = 9551 AND NFPRODCC_VALOR = 100 AND NFPRODCC_TIPO = 'P' AND "
                    "QTD_ITEM = 0 AND VLR_UNIT_ITEM = 0 AND VLR_TOTAL_ITEM = 0"),
              1);
  }
  // The share kept of the rice item is its first one, rewritten.
  EXPECT_EQ(Conta("NFE_PROD_CENTRO_CUSTO WHERE NFPRODCC_ID = 9601 AND NFPRODCC_FK_CENTRO_CUSTO = 9551"), 1);

  // By quantity: the whole quantity, valued at the unit value.
  Usa("V");
  ASSERT_TRUE(c.GravaCentroCustoTodosItens(lista, kLOG).Sucesso());
  EXPECT_EQ(Rateios(kItemOleo), 1);
  const std::string oleo = "SELECT * FROM NFE_PROD_CENTRO_CUSTO WHERE NFPRODCC_FK_NFPROD = 9103";
  EXPECT_DOUBLE_EQ(std::stod(Valor(oleo, "QTD_ITEM")), 10);
  EXPECT_DOUBLE_EQ(std::stod(Valor(oleo, "VLR_UNIT_ITEM")), 139.9);
  EXPECT_DOUBLE_EQ(std::stod(Valor(oleo, "VLR_TOTAL_ITEM")), 1399);
  EXPECT_DOUBLE_EQ(std::stod(Valor(oleo, "NFPRODCC_VALOR")), 0);
  EXPECT_EQ(Valor(oleo, "NFPRODCC_TIPO"), "V");
  EXPECT_EQ(Valor(oleo, "NFPRODCC_FK_CENTRO_CUSTO"), "9553");
}

TEST_F(Rateio, UmCentroParaTodosComFalhaNuncaPassaDoTodo) {
  Rateios(kItemOleo, {{"P", 50}, {"P", 30}, {"P", 20}});
  const std::vector<TItemRateio> lista = {ItemRateio(kItemOleo), ItemRateio(kItemAcucar)};
  {
    // The extra shares cannot be removed: the item keeps what it had.
    testsupport::RecusaNoBanco recusa(Servidor().dataDir(), "DELETE", "NFE_PROD_CENTRO_CUSTO");
    const auto r = c.GravaCentroCustoTodosItens(lista, kADM);
    EXPECT_FALSE(r.Sucesso());
    EXPECT_EQ(r.Falhas, 1);
    EXPECT_EQ(r.Gravados, 1);
  }
  EXPECT_EQ(Rateios(kItemOleo), 3);
  EXPECT_DOUBLE_EQ(std::stod(Soma(kItemOleo, "NFPRODCC_VALOR")), 100);
  EXPECT_EQ(Rateios(kItemAcucar), 1);

  // Without an id the item without shares stays without.
  Rateios(kItemAcucar, {});
  Executa("DELETE FROM SEQUENCIA_ID WHERE SEQ_NOME = 'GERA_ID_NFPROD_CENTRO_CUSTO'");
  const auto r = c.GravaCentroCustoTodosItens(lista, kADM);
  EXPECT_EQ(r.Falhas, 1);
  EXPECT_EQ(r.Gravados, 1);
  EXPECT_EQ(Rateios(kItemAcucar), 0);
  EXPECT_EQ(Rateios(kItemOleo), 1);
}

TEST_F(Rateio, RegraDaEmpresaDosCFOPSemCentroDeCusto) {
  // The return note: CFOP 5902 (fixed type) and, changed here, 1102.
  Executa("UPDATE NFE_PROD SET NFPROD_CFOP = '1102' WHERE NFPROD_ID = 9132");
  const std::vector<TItemRateio> lista = {ItemRateio(kItemRetorno), ItemRateio(kItemUsinagem)};
  // Company 2 is not the company of the rule: every item takes the share.
  EXPECT_FALSE(c.RegraCFOPSemCentroCusto());
  EXPECT_FALSE(c.TemItemSemCentroCusto(lista));
  auto r = c.GravaCentroCustoTodosItens(lista, kADM);
  EXPECT_EQ(r.Gravados, 2);

  // The client settings name company 2 as the company of the rule.
  Executa("DELETE FROM NFE_PROD_CENTRO_CUSTO WHERE NFPRODCC_FK_NFPROD IN (9131, 9132)");
  platform::TMemIniFile ini(home.path() / "cliente.ini");
  ini.WriteString("CLIENTE", "EMPRESA_CFOP_SEM_CC", "2");
  ini.UpdateFile();
  EXPECT_TRUE(c.RegraCFOPSemCentroCusto());
  EXPECT_TRUE(c.TemItemSemCentroCusto(lista));
  EXPECT_FALSE(c.TemItemSemCentroCusto({ItemRateio(kItemUsinagem)}));
  r = c.GravaCentroCustoTodosItens(lista, kADM);
  EXPECT_TRUE(r.Sucesso());
  EXPECT_EQ(r.Gravados, 1);
  EXPECT_EQ(r.Ignorados, 1);
  EXPECT_EQ(Rateios(kItemRetorno), 0);
  EXPECT_EQ(Rateios(kItemUsinagem), 1);
}

TEST_F(Rateio, CentroDeCustoCriadoNaHora) {
  EXPECT_EQ(Erro([&] { c.ValidaNovoCentroCusto("   ", "NOVO"); }),
            "Código não informado.\rPara adicionar um novo centro de custo, é preciso informar um código.");
  EXPECT_EQ(Erro([&] { c.ValidaNovoCentroCusto(" ADM ", "NOVO"); }),
            "O código informado, já está cadastrado na base de dados. \rPor favor digite um código novo!");
  EXPECT_EQ(Erro([&] { c.ValidaNovoCentroCusto("NCC", "  "); }),
            "Nome não informado.Por favor, informe um nome para o Centro de Custo.");
  // A code that only another company has is free; a quote in it is text.
  Executa("INSERT INTO CENTRO_CUSTO (CC_ID, CC_FK_EMPRESA, CC_CODIGO, CC_DESCRICAO, CC_SITUACAO) VALUES "
          "(9590, 1, 'OUT', 'OUTRA EMPRESA', 'A')");
  EXPECT_EQ(Erro([&] { c.ValidaNovoCentroCusto("OUT", "NOVO"); }), "");
  EXPECT_EQ(Erro([&] { c.ValidaNovoCentroCusto("A'B/C%", "NOVO"); }), "");

  ASSERT_TRUE(c.GravaCentroCusto("  CENTRO DE PESQUISA  ", " PES "));
  const std::string novo = "SELECT * FROM CENTRO_CUSTO WHERE CC_CODIGO = 'PES'";
  EXPECT_EQ(Valor(novo, "CC_DESCRICAO"), "CENTRO DE PESQUISA");
  EXPECT_EQ(Valor(novo, "CC_FK_EMPRESA"), "2");
  EXPECT_EQ(Valor(novo, "CC_SITUACAO"), "A");
  EXPECT_EQ(Valor(novo, "CC_FK_USUARIO"), "3");
  EXPECT_EQ(Valor(novo, "CC_DATA_CADASTRO").substr(0, 10),
            platform::FormatDateTime("yyyy-mm-dd", platform::Now()));
  EXPECT_EQ(Erro([&] { c.ValidaNovoCentroCusto("pes", "OUTRO"); }),
            "O código informado, já está cadastrado na base de dados. \rPor favor digite um código novo!");
  // It is offered at once; the inactive one never is.
  platform::TMemTable lista;
  ASSERT_TRUE(itens::CarregaCentrosCusto(c.DadosBasicos(), lista));
  std::vector<std::string> nomes;
  for (lista.First(); !lista.Eof(); lista.Next()) nomes.push_back(lista.FieldByName("CC_DESCRICAO").AsString());
  EXPECT_EQ(nomes, (std::vector<std::string>{"ADMINISTRATIVO", "CENTRO DE PESQUISA", "COMERCIAL",
                                             "LOGÍSTICA E EXPEDIÇÃO", "MANUTENÇÃO"}));

  {
    testsupport::RecusaNoBanco recusa(Servidor().dataDir(), "INSERT", "CENTRO_CUSTO");
    EXPECT_FALSE(c.GravaCentroCusto("RECUSADO", "REC"));
  }
  Executa("DELETE FROM SEQUENCIA_ID WHERE SEQ_NOME = 'GERA_ID_CENTRO_CUSTO'");
  EXPECT_FALSE(c.GravaCentroCusto("SEM ID", "SID"));
  EXPECT_EQ(Conta("CENTRO_CUSTO WHERE CC_CODIGO IN ('REC', 'SID')"), 0);
}

TEST_F(Rateio, ExclusaoDeUmRateio) {
  auto d = c.DadosBasicos();
  d.UsuarioLogadoID = "1";
  c.SetDadosBasicos(d);
  {
    testsupport::RecusaNoBanco recusa(Servidor().dataDir(), "DELETE", "NFE_PROD_CENTRO_CUSTO");
    EXPECT_FALSE(c.ExcluiCentroCustoItem("9601"));
  }
  EXPECT_EQ(Rateios(kItemArroz), 2);
  // The user who removes it is written on the row first.
  EXPECT_EQ(Valor("SELECT * FROM NFE_PROD_CENTRO_CUSTO WHERE NFPRODCC_ID = 9601", "NFPRODCC_FK_USUARIO"), "1");
  EXPECT_TRUE(c.ExcluiCentroCustoItem("9601"));
  EXPECT_EQ(Rateios(kItemArroz), 1);
  EXPECT_FALSE(c.ExcluiCentroCustoItem("9601"));
  EXPECT_FALSE(c.ExcluiCentroCustoItem(""));
}

// Every way of sharing an item ends with shares whose values add up to the
// item's total to the cent (by quantity) or to 100 % exactly (by
// percentage), never above it: each share of the table is typed in the
// editor in turn, the last one completing the item.
TEST_F(Rateio, OsRateiosSomamOTotalDoItemAoCentavo) {
  struct Caso {
    const char* nome;
    const char* tipo;
    const char *quantidade, *unitario, *total;  // the item, as the note has it
    std::vector<double> partes;                 // typed, in order
    std::vector<std::int64_t> gravados;         // each share: cents (by quantity) or ten-thousandths of a point
  } casos[] = {
      {"três terços de cem", "V", "3", "33.3333333333", "100", {1, 1, 1}, {3333, 3333, 3334}},
      {"sete sétimos de cem", "V", "7", "14.2857142857", "100", {1, 1, 1, 1, 1, 1, 1},
       {1429, 1429, 1429, 1429, 1429, 1429, 1426}},
      {"um bilhão ao meio", "V", "1", "999999999.99", "999999999.99", {0.5, 0.5}, {50000000000, 49999999999}},
      {"quantidade de três casas", "V", "45.678", "5.899", "269.45", {20, 25.678}, {11798, 15147}},
      {"quantidade de três casas inteira", "V", "45.678", "5.899", "269.45", {45.678}, {26945}},
      {"2,125 unidades ao meio", "V", "2.125", "10", "21.25", {1.0625, 1.0625}, {1062, 1063}},
      {"quatro milésimos", "V", "0.004", "12.5", "0.05", {0.001, 0.003}, {1, 4}},
      {"0,9949 de mil", "V", "1", "1000", "1000", {0.9949, 0.0051}, {99490, 510}},
      {"1,015 por unidade", "V", "1", "1.015", "1.02", {1}, {102}},
      {"1,015 em duas unidades", "V", "2", "1.015", "2.03", {1, 1}, {102, 101}},
      // The note's total, a cent above quantity times unit value, is the one reached.
      {"total da nota um centavo acima", "V", "3", "0.3333333333", "1.01", {1, 1, 1}, {33, 33, 35}},
      {"terços em percentual", "P", "10", "139.9", "1399", {33.3333, 33.3333, 33.3334}, {333333, 333333, 333334}},
      {"percentual na quarta casa", "P", "10", "139.9", "1399", {12.12345, 87.8766}, {121234, 878766}},
  };
  const int centros[] = {kADM, kCOM, kLOG, kMAN};
  for (const auto& k : casos) {
    SCOPED_TRACE(k.nome);
    const bool porQuantidade = k.tipo[0] == 'V';
    Usa(k.tipo);
    Executa(std::string("UPDATE NFE_PROD SET NFPROD_QTDE = ") + k.quantidade + ", NFPROD_VALOR_UNITARIO = " +
            k.unitario + ", NFPROD_VALOR_TOTAL = " + k.total + " WHERE NFPROD_ID = 9103");
    Rateios(kItemOleo, {});
    const auto inteiro = porQuantidade ? platform::TDecimal::DeDouble(std::stod(k.quantidade))
                                       : platform::TDecimal::Unidades(100, 0);
    platform::TDecimal digitado;
    for (std::size_t i = 0; i < k.partes.size(); ++i) {
      const auto e = Abre(kItemOleo);
      EXPECT_EQ(e.Saldo, (inteiro - digitado).ParaDouble()) << i;
      ASSERT_EQ(Erro([&] { c.ValidaValor(k.partes[i]); }), "") << i;
      ASSERT_TRUE(c.GravaCentroCustoItem(ItemRateio(kItemOleo), centros[i % 4], k.partes[i])) << i;
      digitado += platform::TDecimal::DeDouble(k.partes[i]).Arredondado(4);
    }
    EXPECT_EQ(Erro([&] { Abre(kItemOleo); }), porQuantidade ? "A quantidade centro de custo já foi completada."
                                                           : "O percentual do centro de custo já foi completado.");
    // The shares as stored, in the order written.
    platform::TMemTable rateios;
    ASSERT_TRUE(c.CarregaCentroCustoItem(std::to_string(kItemOleo), rateios));
    rateios.SetIndexFieldNames("NFPRODCC_ID");
    std::vector<std::int64_t> gravados;
    platform::TDecimal quantidades;
    for (rateios.First(); !rateios.Eof(); rateios.Next()) {
      const auto decimal = [&](const char* campo) {
        return platform::TDecimal::DeDouble(rateios.FieldByName(campo).AsFloat());
      };
      gravados.push_back(porQuantidade ? decimal("VLR_TOTAL_ITEM").EmUnidades(2)
                                       : decimal("NFPRODCC_VALOR").EmUnidades(4));
      if (porQuantidade) {
        // Quantity and value come from the same number.
        quantidades += decimal("QTD_ITEM");
        EXPECT_EQ(decimal("VLR_UNIT_ITEM"), *platform::TDecimal::DeTexto(k.unitario));
      }
    }
    EXPECT_EQ(gravados, k.gravados);
    std::int64_t soma = 0;
    for (auto g : gravados) soma += g;
    EXPECT_EQ(soma, porQuantidade ? platform::TDecimal::DeTexto(k.total)->EmUnidades(2) : 1000000);
    if (porQuantidade) {
      EXPECT_EQ(quantidades, inteiro);
    }
  }
}

// Two workstations open the editor on the same empty item: the second save
// is checked against what the server holds by then and refused with what
// is open; the editor's number follows it.
TEST_F(Rateio, DuasEstacoesNoMesmoItem) {
  struct Caso {
    const char* tipo;
    double primeira, segunda;
    const char* mensagem;
    double aberto;
  } casos[] = {
      {"P", 60, 60,
       "O percentual informado, é superior ao permitido. \rO percentual permitid é:\r100 - soma dos percentuais "
       "informados anteriormente.\rEm aberto no item: 40,0000 %",
       40},
      {"V", 3, 3, "A quantidade informada, é superior ao permitido. \rEm aberto no item: 2,0000", 2},
  };
  Executa("UPDATE NFE_PROD SET NFPROD_QTDE = 5, NFPROD_VALOR_TOTAL = 699.5 WHERE NFPROD_ID = 9103");
  for (const auto& k : casos) {
    SCOPED_TRACE(k.tipo);
    Usa(k.tipo);
    Rateios(kItemOleo, {});
    TRateioCentroCustoControle outra;
    outra.SetDadosBasicos(c.DadosBasicos());
    platform::TMemTable vazio;
    ASSERT_FALSE(c.CarregaCentroCustoItem(std::to_string(kItemOleo), vazio));
    c.AbreEditor(ItemRateio(kItemOleo), vazio);
    outra.AbreEditor(ItemRateio(kItemOleo), vazio);

    c.ValidaValor(k.primeira);
    ASSERT_TRUE(c.GravaCentroCustoItem(ItemRateio(kItemOleo), kADM, k.primeira));
    // The second editor still shows the whole item open, and lets the number through...
    EXPECT_EQ(Erro([&] { outra.ValidaValor(k.segunda); }), "");
    // ... but its save is refused.
    EXPECT_EQ(Erro([&] { outra.GravaCentroCustoItem(ItemRateio(kItemOleo), kCOM, k.segunda); }), k.mensagem);
    EXPECT_EQ(Rateios(kItemOleo), 1);
    EXPECT_EQ(outra.SaldoCentroCusto(), k.aberto);
    // What is open is taken.
    outra.ValidaValor(k.aberto);
    ASSERT_TRUE(outra.GravaCentroCustoItem(ItemRateio(kItemOleo), kCOM, k.aberto));
    platform::TMemTable rateios;
    c.CarregaCentroCustoItem(std::to_string(kItemOleo), rateios);
    const auto soma = TRateioCentroCustoControle::Somas(rateios);
    if (k.tipo[0] == 'P') {
      EXPECT_EQ(soma.Percentual.EmUnidades(4), 1000000);
    } else {
      EXPECT_EQ(soma.Quantidade.EmUnidades(4), 50000);
      EXPECT_EQ(soma.Valor.EmUnidades(2), 69950);
    }
    // A third save finds the item complete.
    EXPECT_EQ(Erro([&] { c.GravaCentroCustoItem(ItemRateio(kItemOleo), kLOG, 1); }),
              k.tipo[0] == 'P' ? "O percentual do centro de custo já foi completado."
                               : "A quantidade centro de custo já foi completada.");
    EXPECT_EQ(c.SaldoCentroCusto(), 0);
  }
}

// The other workstation writes between this one's check and its write (the
// stand-in adds its share as this one's arrives): today's stand-in refuses
// the two together, and the item is not shared past its whole. A stand-in
// that takes them (the previous release's): this share goes again, and the
// item keeps only the other one.
TEST_F(Rateio, OutraEstacaoGravaNoMesmoInstante) {
  const std::string outra =
      "CREATE TRIGGER outra_estacao AFTER INSERT ON NFE_PROD_CENTRO_CUSTO WHEN NEW.NFPRODCC_ID <> 9950 BEGIN "
      "INSERT INTO NFE_PROD_CENTRO_CUSTO (NFPRODCC_ID, NFPRODCC_FK_NFPROD, NFPRODCC_FK_CENTRO_CUSTO, NFPRODCC_TIPO, "
      "NFPRODCC_VALOR, QTD_ITEM, VLR_UNIT_ITEM, VLR_TOTAL_ITEM) VALUES (9950, NEW.NFPRODCC_FK_NFPROD, 9552, 'P', "
      "60, 0, 0, 0); END;";
  Executa(outra);
  {
    platform::TMemTable vazio;
    c.AbreEditor(ItemRateio(kItemOleo), vazio);
    EXPECT_FALSE(c.GravaCentroCustoItem(ItemRateio(kItemOleo), kADM, 60));
    EXPECT_EQ(Rateios(kItemOleo), 0);
  }
  Executa("DROP TRIGGER outra_estacao;");
  ServidorSemARegraDoTodo();
  Executa(outra);
  platform::TMemTable vazio;
  c.AbreEditor(ItemRateio(kItemOleo), vazio);
  EXPECT_EQ(Erro([&] { c.GravaCentroCustoItem(ItemRateio(kItemOleo), kADM, 60); }),
            "Outro usuário informou um centro de custo para este item ao mesmo tempo; este centro de custo não foi "
            "gravado.\rEm aberto no item: 40,0000 %");
  EXPECT_EQ(Rateios(kItemOleo), 1);
  EXPECT_EQ(Conta("NFE_PROD_CENTRO_CUSTO WHERE NFPRODCC_ID = 9950"), 1);
  EXPECT_EQ(c.SaldoCentroCusto(), 40);
  Executa("DROP TRIGGER outra_estacao;");
  // Unable to take its share back, it says so instead of a refusal.
  Rateios(kItemOleo, {});
  Executa(outra);
  testsupport::RecusaNoBanco recusa(Servidor().dataDir(), "DELETE", "NFE_PROD_CENTRO_CUSTO");
  EXPECT_EQ(Erro([&] { c.GravaCentroCustoItem(ItemRateio(kItemOleo), kADM, 30); }),
            "Outro usuário informou um centro de custo para este item ao mesmo tempo, e o centro de custo gravado "
            "agora não pôde ser retirado.\rConfira os centros de custo do item.");
}

// One cost centre for all the items of a note with many: each item gets its
// whole quantity at its whole total, and the note's shares add up to it.
TEST_F(Rateio, UmCentroParaTodosNumaNotaDeQuinhentosItens) {
  Usa("V");
  std::string sql = "DELETE FROM NFE_PROD_CENTRO_CUSTO;";
  const auto unitario = *platform::TDecimal::DeTexto("3.3333333333");
  platform::TDecimal totalNota;
  for (int i = 1; i <= 500; ++i) {
    const auto quantidade = platform::TDecimal::Unidades(10000 + i * 7, 4);  // 1.0007, 1.0014 ...
    const auto total = (unitario * quantidade).Arredondado(2);
    totalNota += total;
    sql += "INSERT INTO NFE_PROD (NFPROD_ID, NFPROD_FK_NFE, NFPROD_CODPROD_EMIT, NFPROD_QTDE, NFPROD_VALOR_UNITARIO, "
           "NFPROD_VALOR_TOTAL, NFPROD_CFOP) VALUES (" +
           std::to_string(20000 + i) + ", 9003, 'P" + std::to_string(i) + "', " + quantidade.Texto() + ", " +
           unitario.Texto() + ", " + total.Texto() + ", '5102');";
  }
  Executa(sql);
  platform::TMemTable itensNota;
  itens::TItensNFeControle itensControle;
  itensControle.SetDadosBasicos(c.DadosBasicos());
  ASSERT_TRUE(itensControle.CarregaItensNFe("9003", itensNota));
  const auto lista = TRateioCentroCustoControle::ItensRateio(itensNota);
  ASSERT_GE(lista.size(), 500u);
  const auto r = c.GravaCentroCustoTodosItens(lista, kLOG);
  EXPECT_TRUE(r.Sucesso());
  EXPECT_EQ(r.Gravados, static_cast<int>(lista.size()));

  platform::TMemTable nota;
  ASSERT_TRUE(c.CarregaCentroCustoNota("9003", nota));
  platform::TDecimal valores;
  int itensNovos = 0;
  for (nota.First(); !nota.Eof(); nota.Next()) {
    if (nota.FieldByName("NFPROD_ID").AsInteger() <= 20000) continue;
    ++itensNovos;
    valores += platform::TDecimal::DeDouble(nota.FieldByName("VLR_TOTAL_ITEM").AsFloat());
  }
  EXPECT_EQ(itensNovos, 500);
  EXPECT_EQ(valores, totalNota);
}

// "One cost centre for all items" while another workstation shares an item
// at the same moment (the stand-in adds the other share as this one's
// whole share arrives, by insert or by update), on a stand-in that takes
// both (the previous release's; today's refuses the two together): the
// whole share goes again, the item keeps only the other one, and the result
// says so.
TEST_F(Rateio, UmCentroParaTodosComOutraEstacaoNoMesmoItem) {
  Usa("P");
  ServidorSemARegraDoTodo();
  for (const char* evento : {"INSERT", "UPDATE"}) {
    SCOPED_TRACE(evento);
    Rateios(kItemOleo, {});
    if (std::string(evento) == "UPDATE") Rateios(kItemOleo, {{"P", 30}});
    Executa(std::string("CREATE TRIGGER outra_estacao AFTER ") + evento +
            " ON NFE_PROD_CENTRO_CUSTO WHEN NEW.NFPRODCC_ID <> 9950 AND NOT EXISTS (SELECT 1 FROM "
            "NFE_PROD_CENTRO_CUSTO WHERE NFPRODCC_ID = 9950) BEGIN "
            "INSERT INTO NFE_PROD_CENTRO_CUSTO (NFPRODCC_ID, NFPRODCC_FK_NFPROD, NFPRODCC_FK_CENTRO_CUSTO, "
            "NFPRODCC_TIPO, NFPRODCC_VALOR, QTD_ITEM, VLR_UNIT_ITEM, VLR_TOTAL_ITEM) VALUES (9950, "
            "NEW.NFPRODCC_FK_NFPROD, 9552, 'P', 60, 0, 0, 0); END;");
    const auto r = c.GravaCentroCustoTodosItens({ItemRateio(kItemOleo)}, kLOG);
    Executa("DROP TRIGGER outra_estacao;");
    EXPECT_FALSE(r.Sucesso());
    EXPECT_EQ(r.Gravados, 0);
    EXPECT_EQ(r.AoMesmoTempo, 1);
    EXPECT_EQ(Rateios(kItemOleo), 1);
    EXPECT_EQ(Conta("NFE_PROD_CENTRO_CUSTO WHERE NFPRODCC_ID = 9950"), 1);
  }
  // Alone, the item is made whole.
  const auto r = c.GravaCentroCustoTodosItens({ItemRateio(kItemOleo)}, kLOG);
  EXPECT_TRUE(r.Sucesso());
  EXPECT_EQ(Rateios(kItemOleo), 1);
  EXPECT_EQ(Conta("NFE_PROD_CENTRO_CUSTO WHERE NFPRODCC_FK_NFPROD = 9103 AND NFPRODCC_FK_CENTRO_CUSTO = 9553 AND "
                  "NFPRODCC_VALOR = 100"),
            1);
}

}  // namespace
