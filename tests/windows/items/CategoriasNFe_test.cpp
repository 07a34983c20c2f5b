// The category panels of the NF-e page, offscreen, against the real
// stand-in: the register (add, name typed in the grid, delete, the server's
// clean-up on closing), the classification of a note and the list filter.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QTableView>

#include "JanelasItensTeste.h"
#include "windows/items/CategoriasNFe.h"

namespace {

using itens::TCategoriasNFe;
using namespace itensteste;

class CategoriasNFe : public JanelaItensFixture {
 protected:
  void SetUp() override {
    JanelaItensFixture::SetUp();
    lista = new QListWidget(janela.get());
    c = std::make_unique<TCategoriasNFe>(janela.get(), categorias, lista);
    c->SetDadosBasicos(Cliente());
    c->PesquisaNFe = [this] { ++pesquisas; };
    janela->show();
  }
  void TearDown() override {
    c.reset();  // before the window's table and list
    JanelaItensFixture::TearDown();
  }
  void Espera() { ASSERT_TRUE(EsperaAte([&] { return !c->Trabalhando(); })); }
  int Linhas() { return c->gridCategoria->model()->rowCount(); }

  platform::TMemTable categorias;  // the window's category table
  QListWidget* lista = nullptr;     // the window's checkable list
  std::unique_ptr<TCategoriasNFe> c;
  int pesquisas = 0;
};

TEST_F(CategoriasNFe, CadastroNaGrade) {
  c->btnCategoriaClick();
  Espera();
  ASSERT_TRUE(c->PopupCategoria->Aberto());
  EXPECT_EQ(Linhas(), 3);
  EXPECT_EQ(c->gridCategoria->model()->headerData(0, Qt::Horizontal).toString().toStdString(), "Identificação");

  // "Adicionar": a new row, in edit; the name typed and confirmed is stored in upper case.
  c->btnNovaCategoriaClick();
  Espera();
  ASSERT_EQ(Linhas(), 4);
  const QModelIndex atual = c->gridCategoria->currentIndex();
  ASSERT_TRUE(atual.isValid());
  EXPECT_EQ(atual.column(), 1);
  const std::string id = c->gridCategoria->model()->index(atual.row(), 0).data().toString().toStdString();
  ASSERT_TRUE(c->gridCategoria->model()->setData(atual, "compras"));
  Espera();
  EXPECT_EQ(Valor("SELECT * FROM CATEGORIA WHERE CAT_ID = " + id, "CAT_DESCRICAO"), "COMPRAS");
  EXPECT_EQ(c->gridCategoria->model()->index(atual.row(), 1).data().toString(), "compras");  // as typed

  // Delete the current row: asked nothing, the list is read again.
  c->gridCategoria->selectRow(0);
  const std::string primeiro = c->gridCategoria->model()->index(0, 0).data().toString().toStdString();
  c->btnExcluirCategoriaClick();
  Espera();
  EXPECT_EQ(UltimoAviso(), "Registro excluído com sucesso!");
  EXPECT_EQ(Linhas(), 3);
  EXPECT_EQ(Conta("CATEGORIA WHERE CAT_ID = " + primeiro), 0);

  // An added category left without a name goes when the list closes.
  c->btnNovaCategoriaClick();
  Espera();
  EXPECT_EQ(Conta("CATEGORIA WHERE CAT_FK_EMPRESA = 2"), 4);
  c->PopupCategoria->Fecha();
  Espera();
  EXPECT_FALSE(c->PopupCategoria->recFundo()->isVisible());
  EXPECT_EQ(Conta("CATEGORIA WHERE CAT_FK_EMPRESA = 2"), 3);
}

TEST_F(CategoriasNFe, ExclusaoRecusadaERelatada) {
  c->btnCategoriaClick();
  Espera();
  testsupport::RecusaNoBanco recusa(Servidor().dataDir(), "DELETE", "CATEGORIA");
  c->gridCategoria->selectRow(0);
  c->btnExcluirCategoriaClick();
  Espera();
  EXPECT_EQ(UltimoAviso(), "Ocorreu um erro ao excluir registro. ");
  EXPECT_EQ(Linhas(), 3);
}

TEST_F(CategoriasNFe, ClassificaANota) {
  c->acClassificaNotaExecute(std::to_string(ids::kNFeRetorno));
  Espera();
  ASSERT_TRUE(c->PopupSelCategoria->Aberto());
  ASSERT_EQ(c->edtComboSelCategoria->count(), 3);
  EXPECT_EQ(c->edtComboSelCategoria->currentIndex(), -1);
  // No entry chosen: an error toast and nothing written; the list is searched again.
  c->btnConfirmaSelCategoriaClick();
  Espera();
  EXPECT_EQ(UltimoAviso(), "Ocorreu um erro ao classificar a NF-e. ");
  EXPECT_FALSE(c->PopupSelCategoria->Aberto());
  EXPECT_EQ(pesquisas, 1);
  c->acClassificaNotaExecute(std::to_string(ids::kNFeRetorno));
  Espera();
  c->edtComboSelCategoria->setCurrentIndex(c->edtComboSelCategoria->findText("MATERIAL DE ESCRITÓRIO"));
  c->btnConfirmaSelCategoriaClick();
  Espera();
  EXPECT_EQ(UltimoAviso(), "Classificação da NF-e efetuada com sucesso.");
  EXPECT_EQ(Valor("SELECT * FROM NFE WHERE NFE_ID = 9004", "NFE_FK_CATEGORIA"), "9503");
  EXPECT_EQ(pesquisas, 2);

  // A company without categories.
  Executa("DELETE FROM CATEGORIA");
  c->acClassificaNotaExecute(std::to_string(ids::kNFeRetorno));
  Espera();
  EXPECT_EQ(UltimoAviso(), "Nenhuma categoria cadastrada. ");
  EXPECT_FALSE(c->PopupSelCategoria->Aberto());
}

TEST_F(CategoriasNFe, FiltroDaLista) {
  c->btnFiltraCategoriaClick();
  Espera();
  ASSERT_TRUE(c->PopupFiltraCategoria->Aberto());
  // The window's list, inside the panel, with the company's categories unticked.
  EXPECT_TRUE(c->PopupFiltraCategoria->isAncestorOf(lista));
  EXPECT_FALSE(lista->isHidden());
  ASSERT_EQ(lista->count(), 3);
  EXPECT_TRUE(c->CategoriasMarcadas().empty());
  EXPECT_EQ(categorias.RecordCount(), 3);  // the window's lookup of the ticked names
  lista->item(0)->setCheckState(Qt::Checked);
  lista->item(1)->setCheckState(Qt::Checked);
  c->btnConfirmaFiltroSelCategoriaClick();
  EXPECT_EQ(pesquisas, 1);
  EXPECT_TRUE(c->PopupFiltraCategoria->Aberto());
  EXPECT_EQ(c->CategoriasMarcadas(), (std::vector<std::string>{"MANUTENÇÃO E REPAROS", "MATERIAL DE ESCRITÓRIO"}));
  // "Cancelar" keeps the ticks; opening the filter again empties them.
  c->btnCancelaFiltroCategoriaClick();
  EXPECT_FALSE(c->PopupFiltraCategoria->Aberto());
  EXPECT_EQ(c->CategoriasMarcadas().size(), 2u);
  c->btnFiltraCategoriaClick();
  Espera();
  EXPECT_TRUE(c->CategoriasMarcadas().empty());
  c->btnCancelaFiltroCategoriaClick();

  Executa("DELETE FROM CATEGORIA");
  c->btnFiltraCategoriaClick();
  Espera();
  EXPECT_EQ(UltimoAviso(), "Nenhuma categoria foi criada! ");
  EXPECT_FALSE(c->PopupFiltraCategoria->Aberto());
}

}  // namespace
