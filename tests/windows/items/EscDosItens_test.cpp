// Esc in the item windows: in the middle of an edit (a register's data page,
// the product panel over the stock-control list) it does nothing and what
// was typed stays; at rest it does what the window's way out does. Every
// other way out of an edit asks before it discards what was typed.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>

#include "JanelasItensTeste.h"
#include "support/EscDaJanela.h"
#include "windows/items/CadCentroCusto.h"
#include "windows/items/ControleEstoque.h"
#include "windows/items/PainelProdutos.h"
#include "windows/items/RelacaoItens.h"
#include "ui/Form.h"

namespace items_EscDosItens_test {

using namespace itensteste;

// The recorder and profile are members, so they outlive the windows each test builds as locals;
// those windows reach the profile through lambdas returning perfil.get().
class EscDosItens : public JanelaItensFixture {
 protected:
  void SetUp() override {
    JanelaItensFixture::SetUp();
    perfil = Perfil();
  }
  // Records every dialog text; each test ends expecting it empty, so no way out tried here may
  // show a message.
  ui::TDialogRecorder dialogos;
  std::unique_ptr<admin::TPerfilUsuario> perfil;
};

TEST_F(EscDosItens, CentroDeCustoNovoEEditado) {
  admin::TLigacaoCadastro l;
  l.PerfilUsuario = [this]() -> const admin::TPerfilUsuario* { return perfil.get(); };
  // The same Esc check on a new record and on an edited one, each with a fresh window, so the
  // first pass's edit state cannot carry into the second.
  for (bool editar : {false, true}) {
    SCOPED_TRACE(editar ? "Editar" : "Novo");
    itens::TfrmCadCentroCusto j(l);
    j.ChamaForm(Cliente());
    if (editar) {
      // Editar needs a selected row: search, wait until the grid has at least one row, then select
      // the first.
      j.btnSearch->click();
      ASSERT_TRUE(EsperaAte([&] { return !j.Trabalhando() && j.GridListaCentroCusto->model()->rowCount() > 0; }));
      j.GridListaCentroCusto->selectRow(0);
    }
    (editar ? j.btnEditar : j.btnNovo)->click();
    ASSERT_TRUE(EsperaAte([&] { return !j.Trabalhando() && j.tcCentroCusto->currentWidget() == j.tbDados; }));
    testsupport::EscNoCadastroEmEdicao(j, *j.tcCentroCusto, *j.edtDescricao, *j.btnVoltar, *j.btnSair);
    // Called before j is destroyed at the end of each pass.
    j.Aguarda();
  }
  EXPECT_TRUE(dialogos.Texts().empty());
}

TEST_F(EscDosItens, ItemEditadoNaRelacaoDeItens) {
  // Only the edited case here; the window is reached through a search and a selected row, as in
  // the edited cost centre.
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
  // The true flag is a click on the row's sign, which opens the product panel when the profile has
  // the relation's edit right.
  j.ListViewItemClickEx(0, true);
  auto* painel = j.PopupPesquisaItens;
  ASSERT_TRUE(painel->Aberto());
  // Something typed, so the check can see Esc left it in place.
  painel->edtPesquisaProduto->setText("CAFE");
  testsupport::EscNaoSaiDaEdicao(j);
  EXPECT_TRUE(painel->Aberto());
  EXPECT_EQ(painel->edtPesquisaProduto->text(), "CAFE");
  painel->Fecha();
  // With the panel closed, Esc must do what btnCancelarProdutoNovo does, which hides the window.
  testsupport::EscFazOQueSairFaz(j, *j.btnCancelarProdutoNovo);
  EXPECT_FALSE(j.isVisible());
  EXPECT_TRUE(dialogos.Texts().empty());
}

// The ways out of an edit, window by window: the title bar, "Sair",
// "Voltar", Esc, the program's end, and the close icon of the product panel
// (whose new product is the stock-control window's edit; the panel covers
// that window's own way out).
TEST_F(EscDosItens, CaminhosDeSaidaDeCadaJanelaEmEdicao) {
  using testsupport::TCaminhoDeSaida;
  using testsupport::TComDigitacao;
  // The three windows live for the whole test; each window's setup below closes and reopens its
  // own window before every path.
  admin::TLigacaoCadastro l;
  l.PerfilUsuario = [this]() -> const admin::TPerfilUsuario* { return perfil.get(); };
  itens::TfrmCadCentroCusto centros(l);
  itens::TfrmRelacaoItens relacao([this] { return perfil.get(); });
  itens::TfrmControleEstoque estoque([this] { return perfil.get(); });
  // Holds JanelasPermitemEncerrar's answer from the last "fim do programa" action; that path's
  // check reads it back.
  bool programaPodeEncerrar = false;
  // The program-end path for any window. It asks every window whether the program may end, expects
  // a question when something was typed, and carries the discard question built from the window's
  // caption.
  const auto fimDoPrograma = [&](const ui::TForm& j) {
    return TCaminhoDeSaida{"fim do programa", [&] { programaPodeEncerrar = ui::TForm::JanelasPermitemEncerrar(); },
                           TComDigitacao::Pergunta, true, [&] { return programaPodeEncerrar; },
                           ui::TForm::PerguntaDescarteAoEncerrar(j.Caption())};
  };
  // Five paths for a register window. Voltar counts as left when the tab widget is back on the
  // list page. Esc is Desabilitada with no check. Esc goes to the focused widget, or to the window
  // when nothing has focus.
  const auto doCadastro = [&](ui::TForm& j, QTabWidget& paginas, QWidget* lista, QAbstractButton& sair,
                              QAbstractButton& voltar) {
    const auto fechada = [&j] { return !j.isVisible(); };
    return std::vector<TCaminhoDeSaida>{
        {"barra de título", [&j] { j.close(); }, TComDigitacao::Pergunta, true, fechada},
        {"Sair", [&sair] { sair.click(); }, TComDigitacao::Pergunta, true, fechada},
        {"Voltar", [&voltar] { voltar.click(); }, TComDigitacao::Pergunta, true,
         [&paginas, lista] { return paginas.currentWidget() == lista; }},
        {"Esc", [&j] { testsupport::TeclaEsc(j.focusWidget() ? j.focusWidget() : &j); }, TComDigitacao::Desabilitada,
         false, {}},
        fimDoPrograma(j),
    };
  };
  // Each entry: a name, a setup that opens a fresh edit and then runs the body, a test that the
  // edit is still open, the widget to type into, and its ways out.
  std::vector<testsupport::TJanelaComEdicao> janelas;
  janelas.push_back({"Cadastro de Centro de Custo",
                     [&](const std::function<void()>& corpo) {
                       // EncerraEdicao and close come first, so a path that left the window in
                       // edit does not carry into the next; the new record opens from the list.
                       centros.EncerraEdicao();
                       centros.close();
                       centros.ChamaForm(Cliente());
                       centros.btnNovo->click();
                       ASSERT_TRUE(EsperaAte([&] { return !centros.Trabalhando() && centros.tcCentroCusto->currentWidget() == centros.tbDados; }));
                       corpo();
                     },
                     [&] { return centros.isVisible() && centros.tcCentroCusto->currentWidget() == centros.tbDados; },
                     [&]() -> QWidget* { return centros.edtDescricao; },
                     doCadastro(centros, *centros.tcCentroCusto, centros.tbListagem, *centros.btnSair, *centros.btnVoltar)});
  janelas.push_back({"Relação de Itens",
                     [&](const std::function<void()>& corpo) {
                       relacao.EncerraEdicao();
                       relacao.close();
                       relacao.ChamaForm(Cliente());
                       relacao.btnSearch->click();
                       ASSERT_TRUE(EsperaAte([&] { return !relacao.Trabalhando() && relacao.GridListaItens->model()->rowCount() > 0; }));
                       relacao.GridListaItens->selectRow(0);
                       relacao.btnEditar->click();
                       ASSERT_TRUE(EsperaAte([&] { return !relacao.Trabalhando() && relacao.tcRelacaoItens->currentWidget() == relacao.tbDados; }));
                       corpo();
                     },
                     [&] { return relacao.isVisible() && relacao.tcRelacaoItens->currentWidget() == relacao.tbDados; },
                     [&]() -> QWidget* { return relacao.edtDescricao; },
                     doCadastro(relacao, *relacao.tcRelacaoItens, relacao.tbListagem, *relacao.btnSair, *relacao.btnVoltar)});
  // Taken once before the lambdas; every path and check of the stock-control entry uses this same
  // panel across reopenings.
  auto* painel = estoque.PopupPesquisaItens;
  janelas.push_back({"Controle de Estoque (novo produto)",
                     [&](const std::function<void()>& corpo) {
                       estoque.EncerraEdicao();
                       estoque.close();
                       estoque.Prepara(Cliente());
                       estoque.show();
                       ASSERT_TRUE(EsperaAte([&] { return !estoque.Trabalhando() && estoque.ListView->model()->rowCount() > 0; }));
                       estoque.ListViewItemClickEx(0, true);
                       ASSERT_TRUE(painel->Aberto());
                       painel->btnNovoProduto->click();
                       // Here the edit is the panel's new-product tab, not a page of the window
                       // itself.
                       ASSERT_TRUE(EsperaAte([&] { return !painel->Trabalhando() && painel->tbcRelacaoItens->currentWidget() == painel->tbNovoProduto; }));
                       corpo();
                     },
                     [&] { return painel->Aberto() && painel->tbcRelacaoItens->currentWidget() == painel->tbNovoProduto; },
                     [&]() -> QWidget* { return painel->edtDescricaoProduto; },
                     {{"barra de título", [&] { estoque.close(); }, TComDigitacao::Pergunta, true,
                       [&] { return !estoque.isVisible(); }},
                      {"fechar do painel", [&] { painel->btnFechar()->click(); }, TComDigitacao::Pergunta, true,
                       [&] { return !painel->Aberto(); }},
                      {"Esc", [&] { testsupport::TeclaEsc(painel->edtDescricaoProduto); }, TComDigitacao::Desabilitada,
                       false, {}},
                      fimDoPrograma(estoque)}});
  for (const auto& j : janelas) testsupport::CaminhosDeSaidaDaEdicao(j);
  // Every window leaves its edit and closes before the final wait. centros is awaited through
  // Aguarda, and the other two until Trabalhando turns false.
  for (ui::TForm* j : std::initializer_list<ui::TForm*>{&centros, &relacao, &estoque}) {
    j->EncerraEdicao();
    j->close();
  }
  centros.Aguarda();
  ASSERT_TRUE(EsperaAte([&] { return !relacao.Trabalhando() && !estoque.Trabalhando(); }));
  // Across all windows and paths, no dialog may have been shown.
  EXPECT_TRUE(dialogos.Texts().empty());
}

}  // namespace items_EscDosItens_test
