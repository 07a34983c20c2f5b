// Esc in the item windows: in the middle of an edit (a register's data page,
// the product panel over the stock-control list) it does nothing and what
// was typed stays; at rest it does what the window's way out does.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include "JanelasItensTeste.h"
#include "support/EscDaJanela.h"
#include "windows/items/CadCentroCusto.h"
#include "windows/items/ControleEstoque.h"
#include "windows/items/PainelProdutos.h"
#include "windows/items/RelacaoItens.h"

namespace items_EscDosItens_test {

using namespace itensteste;

class EscDosItens : public JanelaItensFixture {
 protected:
  void SetUp() override {
    JanelaItensFixture::SetUp();
    perfil = Perfil();
  }
  ui::TDialogRecorder dialogos;
  std::unique_ptr<admin::TPerfilUsuario> perfil;
};

TEST_F(EscDosItens, CentroDeCustoNovoEEditado) {
  admin::TLigacaoCadastro l;
  l.PerfilUsuario = [this]() -> const admin::TPerfilUsuario* { return perfil.get(); };
  for (bool editar : {false, true}) {
    SCOPED_TRACE(editar ? "Editar" : "Novo");
    itens::TfrmCadCentroCusto j(l);
    j.ChamaForm(Cliente());
    if (editar) {
      j.btnSearch->click();
      ASSERT_TRUE(EsperaAte([&] { return !j.Trabalhando() && j.GridListaCentroCusto->model()->rowCount() > 0; }));
      j.GridListaCentroCusto->selectRow(0);
    }
    (editar ? j.btnEditar : j.btnNovo)->click();
    ASSERT_TRUE(EsperaAte([&] { return !j.Trabalhando() && j.tcCentroCusto->currentWidget() == j.tbDados; }));
    testsupport::EscNoCadastroEmEdicao(j, *j.tcCentroCusto, *j.edtDescricao, *j.btnVoltar, *j.btnSair);
    j.Aguarda();
  }
  EXPECT_TRUE(dialogos.Texts().empty());
}

TEST_F(EscDosItens, ItemEditadoNaRelacaoDeItens) {
  itens::TfrmRelacaoItens j([this] { return perfil.get(); });
  j.ChamaForm(Cliente());
  j.btnSearch->click();
  ASSERT_TRUE(EsperaAte([&] { return !j.Trabalhando() && j.GridListaItens->model()->rowCount() > 0; }));
  j.GridListaItens->selectRow(0);
  j.btnEditar->click();
  ASSERT_TRUE(EsperaAte([&] { return !j.Trabalhando() && j.tcRelacaoItens->currentWidget() == j.tbDados; }));
  testsupport::EscNoCadastroEmEdicao(j, *j.tcRelacaoItens, *j.edtDescricao, *j.btnVoltar, *j.btnSair);
  EXPECT_TRUE(dialogos.Texts().empty());
}

// The product panel covers the list and its "Voltar" (the window's way
// out): Esc keeps the panel and what was typed in it; once it is closed,
// Esc is "Voltar".
TEST_F(EscDosItens, PainelDeProdutoDoControleDeEstoque) {
  itens::TfrmControleEstoque j([this] { return perfil.get(); });
  j.Prepara(Cliente());
  j.show();
  ASSERT_TRUE(EsperaAte([&] { return !j.Trabalhando() && j.ListView->model()->rowCount() > 0; }));
  j.ListViewItemClickEx(0, true);
  auto* painel = j.PopupPesquisaItens;
  ASSERT_TRUE(painel->Aberto());
  painel->edtPesquisaProduto->setText("CAFE");
  testsupport::EscNaoSaiDaEdicao(j);
  EXPECT_TRUE(painel->Aberto());
  EXPECT_EQ(painel->edtPesquisaProduto->text(), "CAFE");
  painel->Fecha();
  testsupport::EscFazOQueSairFaz(j, *j.btnCancelarProdutoNovo);
  EXPECT_FALSE(j.isVisible());
  EXPECT_TRUE(dialogos.Texts().empty());
}

}  // namespace items_EscDosItens_test
