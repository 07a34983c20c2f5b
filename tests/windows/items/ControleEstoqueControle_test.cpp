// The stock-control window's logic against the real stand-in: the items
// without product since the cut-off, and the product saves "with type".
#include <gtest/gtest.h>

#include "ItensTeste.h"
#include "platform/IniFile.h"
#include "platform/MemTable.h"
#include "windows/items/ControleEstoqueControle.h"
#include "windows/items/TiposItem.h"

namespace {

using itens::TControleEstoqueControle;
using itens::TGravacaoProduto;
using namespace itensteste;

class ControleEstoqueControle : public ItensFixture {
 protected:
  void SetUp() override {
    ItensFixture::SetUp();
    c.SetDadosBasicos(Cliente());
  }
  // Moves the list's cursor to item `id`.
  static void VaiPara(platform::TMemTable& t, int id) {
    ASSERT_TRUE(t.Locate("NFPROD_ID", platform::TFieldValue(static_cast<std::int64_t>(id))));
  }
  TControleEstoqueControle c;
};

TEST_F(ControleEstoqueControle, ItensSemProdutoDesdeOCorte) {
  // Beside the demo: an authorised note without items, an item of a
  // cancelled note and one of a CT-e row.
  Executa("INSERT INTO NFE (NFE_ID, NFE_FK_EMPRESA, NFE_NUMERO, NFE_SITUACAO, NFE_TIPO, NFE_DATA_CADASTRO) VALUES "
          "(8001, 2, '1', 'A', 'N', '2024-05-01 10:00:00');"
          "INSERT INTO NFE_PROD (NFPROD_ID, NFPROD_FK_NFE, NFPROD_CODPROD_EMIT) VALUES (8102, 9011, 'FRETE');");
  platform::TMemTable t;
  ASSERT_TRUE(c.CarregaItensSemProduto(t));
  // 9103, 9104 (today's note), 9121, 9122, 9131, 9132, 9151; not the cancelled note's items.
  ASSERT_EQ(t.RecordCount(), 7);
  for (int r = 0; r < t.RecordCount(); ++r) {
    EXPECT_GT(itens::InteiroDaCelula(t, r, "NFPROD_ID"), 0) << "row " << r;
    EXPECT_NE(itens::TextoDaCelula(t, r, "NFE_ID"), "8001");
    EXPECT_NE(itens::TextoDaCelula(t, r, "NFPROD_ID"), "9141");
    EXPECT_NE(itens::TextoDaCelula(t, r, "NFPROD_ID"), "8102");
  }
  t.First();
  EXPECT_EQ(t.FieldByName("NFE_NUMERO").AsString(), "1187");
  const auto item = TControleEstoqueControle::ItemAtual(t);
  EXPECT_EQ(item.CodigoFornecedor, "BR-1045-25");
  EXPECT_EQ(item.CNPJFornecedor, "27.987.654/0001-07");

  // A cut-off after every registration lists nothing; the setting lives in cliente.ini.
  platform::TMemIniFile ini(home.path() / "cliente.ini");
  ini.WriteString("CLIENTE", "DATA_CORTE_ESTOQUE", "01.01.2099");
  ini.UpdateFile();
  ASSERT_TRUE(c.CarregaItensSemProduto(t));
  EXPECT_EQ(t.RecordCount(), 0);
}

TEST_F(ControleEstoqueControle, NovoProdutoComTipoRelacionaOItem) {
  platform::TMemTable t;
  ASSERT_TRUE(c.CarregaItensSemProduto(t));
  VaiPara(t, kItemOleo);
  const auto item = TControleEstoqueControle::ItemAtual(t);
  EXPECT_EQ(item.IdProduto, 0);
  int novo = 0;
  ASSERT_EQ(c.Produtos.GravaNovoProduto({"OL-INT", "OLEO", "15079011", "CX", 1}, item, novo), TGravacaoProduto::Gravado);
  EXPECT_EQ(Valor("SELECT * FROM PRODUTOS WHERE PROD_ID = " + std::to_string(novo), "PROD_FK_TIPO_ITEM"), "1");
  EXPECT_EQ(Item(kItemOleo, "NFPROD_FK_PRODUTO"), std::to_string(novo));
  EXPECT_EQ(Item(kItemOleo, "NFPROD_FK_TIPO_ITEM"), "1");
  // It leaves the list.
  ASSERT_TRUE(c.CarregaItensSemProduto(t));
  EXPECT_FALSE(t.Locate("NFPROD_ID", platform::TFieldValue(static_cast<std::int64_t>(kItemOleo))));
}

TEST_F(ControleEstoqueControle, AlteracaoComTipoRelacionaOItem) {
  platform::TMemTable t;
  ASSERT_TRUE(c.CarregaItensSemProduto(t));
  VaiPara(t, kItemAcucar);
  const auto item = TControleEstoqueControle::ItemAtual(t);
  platform::TMemTable produtos;
  ASSERT_TRUE(c.Produtos.PesquisaProdutos("P.PROD_ID = 9411", produtos));
  const auto acucar = itens::TProdutosControle::ProdutoAtual(produtos);
  EXPECT_EQ(acucar.IdTipo, 0);
  ASSERT_EQ(c.Produtos.GravaAlteracaoProduto(acucar, {"1004", "ACUCAR CRISTAL 1 KG", "17019900", "FD", 1}, &item),
            TGravacaoProduto::Gravado);
  EXPECT_EQ(Valor("SELECT * FROM PRODUTOS WHERE PROD_ID = 9411", "PROD_FK_TIPO_ITEM"), "1");
  EXPECT_EQ(Item(kItemAcucar, "NFPROD_FK_PRODUTO"), "9411");
  EXPECT_EQ(Item(kItemAcucar, "NFPROD_FK_TIPO_ITEM"), "1");
  // The item's write refused: reported, not passed over.
  testsupport::RecusaNoBanco recusa(Servidor().dataDir(), "UPDATE", "NFE_PROD");
  VaiPara(t, kItemOleo);
  const auto oleo = TControleEstoqueControle::ItemAtual(t);
  EXPECT_EQ(c.Produtos.GravaAlteracaoProduto(acucar, {"1004", "ACUCAR", "17019900", "FD", 1}, &oleo),
            TGravacaoProduto::Erro);
}

TEST(ControleEstoquePermissao, SoComODireitoDeEdicao) {
  EXPECT_FALSE(TControleEstoqueControle::PodeRelacionar(nullptr));
}

}  // namespace
