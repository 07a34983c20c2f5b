// The stock-control window, offscreen, against the real stand-in: the list
// of items without product, the sign that opens the product panel only with
// the right, the relation refused for a product without type, a new product
// with its type that relates the item, and the refresh.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QStackedWidget>
#include <QTableView>

#include "JanelasItensTeste.h"
#include "platform/MemTable.h"
#include "ui/Dialogs.h"
#include "windows/items/ControleEstoque.h"
#include "windows/items/PainelProdutos.h"
#include "windows/items/TiposItem.h"

namespace {

using itens::TfrmControleEstoque;
using namespace itensteste;

class ControleEstoqueJanela : public JanelaItensFixture {
 protected:
  void SetUp() override {
    JanelaItensFixture::SetUp();
    perfil = Perfil();
    j = std::make_unique<TfrmControleEstoque>([this] { return perfil.get(); });
    j->Prepara(Cliente());
    j->show();  // runs "Atualizar"
    Espera();
  }
  void TearDown() override {
    j.reset();
    JanelaItensFixture::TearDown();
  }
  void Espera() { ASSERT_TRUE(EsperaAte([&] { return !j->Trabalhando(); })); }
  int Linhas() { return j->ListView->model()->rowCount(); }
  // The list row of item `id`.
  int Linha(int id) {
    for (int r = 0; r < j->tableListaProdutos.RecordCount(); ++r)
      if (itens::InteiroDaCelula(j->tableListaProdutos, r, "NFPROD_ID") == id) return r;
    return -1;
  }

  std::unique_ptr<admin::TPerfilUsuario> perfil;
  std::unique_ptr<TfrmControleEstoque> j;
};

TEST_F(ControleEstoqueJanela, ListaESinalComDireito) {
  EXPECT_EQ(j->windowTitle().toStdString(), "Controle de Estoque - Código Interno");
  ASSERT_EQ(Linhas(), 7);
  EXPECT_TRUE(j->ListView->isVisible());
  // A click on the row itself, not on its sign, does nothing.
  j->ListViewItemClickEx(0, false);
  EXPECT_FALSE(j->PopupPesquisaItens->Aberto());
  // Without the edit right of the product relation nothing happens either.
  auto* guardado = perfil.release();
  j->ListViewItemClickEx(0, true);
  EXPECT_FALSE(j->PopupPesquisaItens->Aberto());
  perfil.reset(guardado);
  perfil->RelacionamentoProdutosEditar = false;
  j->ListViewItemClickEx(0, true);
  EXPECT_FALSE(j->PopupPesquisaItens->Aberto());
  perfil->RelacionamentoProdutosEditar = true;
  j->ListViewItemClickEx(0, true);
  ASSERT_TRUE(j->PopupPesquisaItens->Aberto());
  EXPECT_EQ(j->PopupPesquisaItens->lblCodigoFornecedor->text(), "BR-1045-25");
  EXPECT_EQ(j->PopupPesquisaItens->lblFornecedor->text().toStdString(), "INDUSTRIA CAPIXABA DE USINAGEM LTDA");
}

TEST_F(ControleEstoqueJanela, RelacionarExigeTipoDoProduto) {
  ui::TDialogRecorder dialogos;
  const int linha = Linha(kItemAcucar);
  ASSERT_GE(linha, 0);
  j->ListViewItemClickEx(linha, true);
  auto* painel = j->PopupPesquisaItens;
  EXPECT_EQ(janelasteste::Erro([&] { painel->btnAlterarProdutoClick(); }), "Selecione um produto para alteração! ");
  painel->edtPesquisaProduto->setText("1004");
  painel->btnPesquisaProdutosClick();
  Espera();
  painel->ListViewListaProduto->selectRow(0);
  EXPECT_EQ(janelasteste::Erro([&] { painel->btnRelacionarClick(); }),
            "Antes de relacionar o item, altere o mesmo, para informar o tipo de produto!");
  // Editing the product with a type relates the item by the save itself.
  painel->btnAlterarProdutoClick();
  Espera();
  ASSERT_EQ(painel->tbcRelacaoItens->currentWidget(), painel->tbEditProduto);
  ASSERT_NE(painel->edtAlteracaoTipoProduto, nullptr);
  EXPECT_EQ(painel->edtAlteracaoTipoProduto->currentIndex(), -1);
  EXPECT_EQ(janelasteste::Erro([&] { painel->Rectangle22Click(); }), "Tipo de produto é obrigatório.");
  painel->edtAlteracaoTipoProduto->setCurrentIndex(painel->edtAlteracaoTipoProduto->findText("MERCADORIA PARA REVENDA"));
  painel->Rectangle22Click();
  Espera();
  EXPECT_EQ(dialogos.Texts(), std::vector<std::string>{"Dados gravado com sucesso!"});
  EXPECT_EQ(painel->tbcRelacaoItens->currentWidget(), painel->tbListaProdutos);
  EXPECT_TRUE(painel->Aberto());
  EXPECT_EQ(Item(kItemAcucar, "NFPROD_FK_PRODUTO"), "9411");
  EXPECT_EQ(Item(kItemAcucar, "NFPROD_FK_TIPO_ITEM"), "1");
  // "Atualizar": the item leaves the list.
  painel->Fecha();
  j->btnAtualizaDadosClick();
  Espera();
  EXPECT_EQ(Linhas(), 6);
  EXPECT_EQ(Linha(kItemAcucar), -1);
}

TEST_F(ControleEstoqueJanela, NovoProdutoComTipo) {
  ui::TDialogRecorder dialogos;
  const int linha = Linha(kItemOleo);
  j->ListViewItemClickEx(linha, true);
  auto* painel = j->PopupPesquisaItens;
  painel->btnNovoProdutoClick();
  Espera();
  ASSERT_EQ(painel->tbcRelacaoItens->currentWidget(), painel->tbNovoProduto);
  EXPECT_EQ(painel->edtNewTipoProduto->count(), 21);
  painel->edtCodigoProduto->setText("OL-INT");
  painel->edtDescricaoProduto->setText("OLEO DE SOJA");
  painel->edtUnidade->setText("CX");
  EXPECT_EQ(janelasteste::Erro([&] { painel->btnSalvarProdutoNovoClick(); }), "O Tipo de produto é obrigatório");
  painel->edtNewTipoProduto->setCurrentIndex(painel->edtNewTipoProduto->findText("MATÉRIA-PRIMA"));
  painel->btnSalvarProdutoNovoClick();
  Espera();
  EXPECT_EQ(dialogos.Texts(), std::vector<std::string>{"Dados gravado com sucesso!"});
  EXPECT_FALSE(painel->Aberto());
  // The row shows its product from memory; the server has the item related.
  EXPECT_EQ(itens::TextoDaCelula(j->tableListaProdutos, linha, "PROD_CODIGO"), "OL-INT");
  EXPECT_EQ(itens::TextoDaCelula(j->tableListaProdutos, linha, "TP_DESCRICAO"), "MATÉRIA-PRIMA");
  const std::string novo = Item(kItemOleo, "NFPROD_FK_PRODUTO");
  ASSERT_FALSE(novo.empty());
  EXPECT_EQ(Item(kItemOleo, "NFPROD_FK_TIPO_ITEM"), "8");
  EXPECT_EQ(Valor("SELECT * FROM PRODUTOS WHERE PROD_ID = " + novo, "PROD_FK_TIPO_ITEM"), "8");
  // Relating the other listed item to a product with a type.
  dialogos.Clear();
  j->ListViewItemClickEx(Linha(kItemAcucar), true);
  painel->edtPesquisaProduto->setText("OL-INT");
  painel->btnPesquisaProdutosClick();
  Espera();
  painel->ListViewListaProduto->selectRow(0);
  painel->btnRelacionarClick();
  Espera();
  EXPECT_EQ(dialogos.Texts(), std::vector<std::string>{"Item relacionado com sucesso!"});
  EXPECT_EQ(Item(kItemAcucar, "NFPROD_FK_PRODUTO"), novo);
  EXPECT_EQ(Linha(kItemAcucar), -1);  // refreshed
  EXPECT_EQ(Linha(kItemOleo), -1);
}

TEST_F(ControleEstoqueJanela, AberturaPeloPrincipal) {
  EXPECT_EQ(janelasteste::Erro([] { itens::AbreControleEstoque(nullptr, {}, ""); }), "Erro.");
  auto semEmpresa = Cliente();
  semEmpresa.EmpresaAtivaID.clear();
  EXPECT_EQ(janelasteste::Erro([&] { itens::AbreControleEstoque(&semEmpresa, {}, ""); }),
            "Ative uma empresa antes de continuar!");
}

}  // namespace
