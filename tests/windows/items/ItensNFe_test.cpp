// Items of a received note against the real stand-in with the demo data:
// the items read, the item-data save with the type rule of the fixed-type
// CFOPs, and one type set on ticked or all items.
#include <gtest/gtest.h>

#include "ItensTeste.h"
#include "platform/MemTable.h"
#include "windows/items/ItensNFe.h"
#include "windows/items/TiposItem.h"

namespace {

using itens::TDadosItem;
using itens::TItensNFeControle;
using namespace itensteste;

class ItensNFe : public ItensFixture {
 protected:
  void SetUp() override {
    ItensFixture::SetUp();
    c.SetDadosBasicos(Cliente());
    c.PausaEntreItens = std::chrono::milliseconds(0);
  }
  TItensNFeControle c;
};

TEST(CFOPTipoFixo, ListaExataSemAparar) {
  EXPECT_EQ(itens::kCFOPTipoFixo.size(), 40u);
  for (const char* cfop : {"5902", "6914", "5949", "5124"}) EXPECT_TRUE(itens::CFOPTipoFixo(cfop)) << cfop;
  for (const char* cfop : {"5102", "5949 ", " 5949", "59490", "", "1102"}) EXPECT_FALSE(itens::CFOPTipoFixo(cfop)) << cfop;
}

TEST_F(ItensNFe, ItensDaNotaComProdutoInterno) {
  platform::TMemTable t;
  ASSERT_TRUE(c.CarregaItensNFe(std::to_string(ids::kNFeHoje), t));
  ASSERT_EQ(t.RecordCount(), 4);
  // Field order is the grid's column order.
  EXPECT_EQ(t.Fields(3).FieldName(), "TOTALPEDIDO");
  EXPECT_EQ(t.Fields(10).FieldName(), "PRODUTOINTERNO");
  EXPECT_EQ(t.Fields(18).FieldName(), "TP_DESCRICAO");
  t.First();
  EXPECT_EQ(t.FieldByName("PRODUTOINTERNO").AsString(), "1001  |  ARROZ BRANCO TIPO 1 5 KG");
  EXPECT_EQ(t.FieldByName("INFOPEDIDO").AsString(), "PC-2025-014 - 1");
  EXPECT_FALSE(t.FieldByName("selecionar").AsBoolean());
  t.SetRecNo(3);
  EXPECT_EQ(t.FieldByName("PRODUTOINTERNO").AsString(), "PRODUTO NÃO RELACIONADO");
  EXPECT_EQ(t.FieldByName("TOTALPEDIDO").AsInteger(), 0);

  // An item related to a product of another company reads as unrelated.
  Executa("UPDATE NFE_PROD SET NFPROD_FK_PRODUTO = 9420 WHERE NFPROD_ID = 9101");
  ASSERT_TRUE(c.CarregaItensNFe(std::to_string(ids::kNFeHoje), t));
  t.First();
  EXPECT_EQ(t.FieldByName("PRODUTOINTERNO").AsString(), "PRODUTO NÃO RELACIONADO");

  // Another company's note, an unknown note and a note id that is no id give nothing.
  auto outra = Cliente();
  outra.EmpresaAtivaID = "1";
  TItensNFeControle c1;
  c1.SetDadosBasicos(outra);
  EXPECT_FALSE(c1.CarregaItensNFe(std::to_string(ids::kNFeHoje), t));
  EXPECT_FALSE(c.CarregaItensNFe("999999", t));
  EXPECT_FALSE(c.CarregaItensNFe("9001 OR 1=1", t));
  EXPECT_EQ(t.RecordCount(), 0);
}

TEST_F(ItensNFe, TiposOferecidosPorDescricao) {
  platform::TMemTable tipos;
  ASSERT_TRUE(TItensNFeControle::CarregaTipoItem(tipos));
  EXPECT_EQ(tipos.RecordCount(), 17);
  EXPECT_EQ(itens::DescricoesDosTipos(tipos).front(), "ATIVO IMOBILIZADO");
  EXPECT_EQ(itens::IdDoTipo(tipos, "MATERIAL DE MANUTENÇÃO"), 33);
  EXPECT_EQ(itens::IdDoTipo(tipos, "OUTRAS ENTRADAS"), 0);  // not offered
  platform::TMemTable um;
  EXPECT_TRUE(TItensNFeControle::CarregaTipoItemProduto("33", um));
  EXPECT_FALSE(TItensNFeControle::CarregaTipoItemProduto("2", um));
}

TEST_F(ItensNFe, DadosDoItemComOPrimeiroTipoSemTipoETipoFixo) {
  platform::TMemTable tipos;
  ASSERT_TRUE(TItensNFeControle::CarregaTipoItem(tipos));
  const std::string primeiro = itens::DescricoesDosTipos(tipos).front();

  // The first type of the list is a real choice.
  ASSERT_TRUE(c.GravaDadosItem(std::to_string(kItemOleo), TDadosItem{"  PC-77 ", " 3 ", primeiro}, tipos));
  EXPECT_EQ(Item(kItemOleo, "NFPROD_FK_TIPO_ITEM"), "7");
  EXPECT_EQ(Item(kItemOleo, "NFPROD_NUM_PED"), "PC-77");
  EXPECT_EQ(Item(kItemOleo, "NFPROD_NUM_ITEM_PED"), "3");
  EXPECT_EQ(Item(kItemOleo, "NFPROD_CONTROLE_ESTOQUE"), "N");
  EXPECT_EQ(Item(kItemOleo, "NFPROD_FK_USUARIO"), "3");
  // Values the save does not change stay exactly as stored.
  EXPECT_EQ(Conta("NFE_PROD WHERE NFPROD_ID = 9103 AND NFPROD_VALOR_UNITARIO = 139.9 AND NFPROD_QTDE = 10"), 1);
  EXPECT_EQ(Item(kItemOleo, "NFPROD_DESCPROD_EMIT"), "OLEO DE SOJA REFINADO 900 ML CAIXA 20 UN");

  // No type chosen stores none (null, which the note list counts as an item
  // still without type).
  ASSERT_TRUE(c.GravaDadosItem(std::to_string(kItemOleo), TDadosItem{"", "", ""}, tipos));
  EXPECT_EQ(Conta("NFE_PROD WHERE NFPROD_ID = 9103 AND NFPROD_FK_TIPO_ITEM IS NULL"), 1);
  EXPECT_EQ(Item(kItemOleo, "NFPROD_NUM_PED"), "");

  // A fixed-type CFOP keeps the type it has, with or without one.
  Executa("UPDATE NFE_PROD SET NFPROD_FK_TIPO_ITEM = 38 WHERE NFPROD_ID = 9131");
  ASSERT_TRUE(c.GravaDadosItem(std::to_string(kItemRetorno), TDadosItem{"X", "1", primeiro}, tipos));
  EXPECT_EQ(Item(kItemRetorno, "NFPROD_FK_TIPO_ITEM"), "38");
  EXPECT_EQ(Item(kItemRetorno, "NFPROD_NUM_PED"), "X");
  ASSERT_TRUE(c.GravaDadosItem(std::to_string(kItemUsinagem), TDadosItem{"", "", primeiro}, tipos));
  EXPECT_EQ(Item(kItemUsinagem, "NFPROD_FK_TIPO_ITEM"), "");
}

TEST_F(ItensNFe, TipoNosItensMarcadosOuEmTodos) {
  platform::TMemTable t;
  ASSERT_TRUE(c.CarregaItensNFe(std::to_string(ids::kNFeHoje), t));
  // Nothing ticked: all four items.
  EXPECT_EQ(TItensNFeControle::ItensParaTipo(t).size(), 4u);
  // Two ticked: those two.
  for (int linha : {2, 4}) {
    t.SetRecNo(linha);
    t.Edit();
    t.FieldByName("selecionar").SetAsBoolean(true);
    t.Post();
  }
  const auto marcados = TItensNFeControle::ItensParaTipo(t);
  ASSERT_EQ(marcados.size(), 2u);
  const auto r = c.GravaTipoItemTodosProdutos(marcados, 35);
  EXPECT_TRUE(r.Sucesso());
  EXPECT_EQ(r.Gravados, 2);
  EXPECT_EQ(Item(kItemFeijao, "NFPROD_FK_TIPO_ITEM"), "35");
  EXPECT_EQ(Item(kItemAcucar, "NFPROD_FK_TIPO_ITEM"), "35");
  EXPECT_EQ(Item(kItemArroz, "NFPROD_FK_TIPO_ITEM"), "1");
  EXPECT_EQ(Item(kItemOleo, "NFPROD_FK_TIPO_ITEM"), "");

  // The return note's items both have fixed-type CFOPs: passed over.
  ASSERT_TRUE(c.CarregaItensNFe(std::to_string(ids::kNFeRetorno), t));
  const auto retorno = c.GravaTipoItemTodosProdutos(TItensNFeControle::ItensParaTipo(t), 35);
  EXPECT_EQ(retorno.Ignorados, 2);
  EXPECT_EQ(retorno.Gravados, 0);
  EXPECT_EQ(Item(kItemRetorno, "NFPROD_FK_TIPO_ITEM"), "");

  // A run asked to stop writes nothing more.
  std::atomic<bool> parar{true};
  EXPECT_TRUE(c.GravaTipoItemTodosProdutos(marcados, 5, &parar).Interrompido);
  EXPECT_EQ(Item(kItemFeijao, "NFPROD_FK_TIPO_ITEM"), "35");
}

TEST_F(ItensNFe, GravacoesRecusadasSaoRelatadas) {
  platform::TMemTable tipos;
  ASSERT_TRUE(TItensNFeControle::CarregaTipoItem(tipos));
  testsupport::RecusaNoBanco recusa(Servidor().dataDir(), "UPDATE", "NFE_PROD");
  EXPECT_FALSE(c.GravaDadosItem(std::to_string(kItemOleo), TDadosItem{"1", "1", "EMBALAGEM"}, tipos));
  const auto r = c.GravaTipoItemTodosProdutos({{std::to_string(kItemOleo), "5102"}, {"9132", "5124"}}, 13);
  EXPECT_FALSE(r.Sucesso());
  EXPECT_EQ(r.Falhas, 1);
  EXPECT_EQ(r.Ignorados, 1);
  EXPECT_EQ(Item(kItemOleo, "NFPROD_FK_TIPO_ITEM"), "");
  // An item that is not there is no success either.
  EXPECT_FALSE(c.GravaTipoItem("999999", 13));
}

}  // namespace
