// The item-relation window, offscreen, against the real stand-in: search,
// show and edit a product, remove one supplier's code, required fields and
// the spreadsheet upload.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <fstream>

#include "JanelasItensTeste.h"
#include "support/TempDir.h"
#include "ui/Dialogs.h"
#include "windows/items/RelacaoItens.h"

namespace {

using itens::TfrmRelacaoItens;
using itens::TState;
using namespace itensteste;

// Each test builds a fresh window after the base SetUp and destroys it in TearDown before the base
// fixture's own teardown runs.
class RelacaoItensJanela : public JanelaItensFixture {
 protected:
  void SetUp() override {
    JanelaItensFixture::SetUp();
    perfil = Perfil();
    // The window gets a lambda, not the profile itself. It reads `perfil` at each call, so a test
    // that replaces `perfil` changes what the window sees.
    j = std::make_unique<TfrmRelacaoItens>([this] { return perfil.get(); });
  }
  void TearDown() override {
    j.reset();
    JanelaItensFixture::TearDown();
  }
  // A fatal ASSERT inside this helper returns only from the helper, so a calling test keeps
  // running after a timed-out wait.
  void Espera() { ASSERT_TRUE(EsperaAte([&] { return !j->Trabalhando(); })); }
  // `campo` and `ordem` are combo box positions, not field ids. The wait lasts until the window
  // stops working, so the grid is filled before the caller reads it.
  void Pesquisa(int campo, const char* texto, int ordem) {
    j->edtCampoPesquisa->setCurrentIndex(campo);
    j->edtPesquisa->setText(QString::fromUtf8(texto));
    j->edtOrdenar->setCurrentIndex(ordem);
    j->btnSearchClick();
    Espera();
  }
  int Linhas() { return j->GridListaItens->model()->rowCount(); }

  std::unique_ptr<admin::TPerfilUsuario> perfil;
  std::unique_ptr<TfrmRelacaoItens> j;
};

TEST_F(RelacaoItensJanela, PesquisaMostraEditaEExcluiRelacao) {
  ui::TDialogRecorder dialogos;
  // ChamaForm fills the title and the active-firm label from the client data: the name on the
  // first line, then CNPJ, city and state.
  j->ChamaForm(Cliente());
  EXPECT_EQ(j->windowTitle().toStdString(), "Relação de Itens da Empresa");
  EXPECT_EQ(j->lblEmpresaAtiva->text().toStdString(), "COMERCIO EXEMPLO DE VILA VELHA LTDA\n11.444.777/0001-61 - VILA VELHA - ES");
  // Editar is enabled before any search. Yet with an empty list, both Editar and Visualizar raise
  // a message instead of opening the data tab.
  EXPECT_TRUE(j->btnEditar->isEnabled());
  EXPECT_EQ(janelasteste::Erro([&] { j->btnEditarClick(); }), "Não há dados para editar.");
  EXPECT_EQ(janelasteste::Erro([&] { j->btnVisualizarClick(); }), "Não há dados para ser exibidos.");

  Pesquisa(2, "7318", 2);
  ASSERT_EQ(Linhas(), 3);
  // The fifth column, index 4, is titled Tipo Item.
  EXPECT_EQ(j->GridListaItens->model()->headerData(4, Qt::Horizontal).toString().toStdString(), "Tipo Item");

  // View: read-only groups, no "Gravar"; "Editar" meanwhile does nothing.
  j->GridListaItens->selectRow(0);
  // Viewing opens the data tab in TVisualizando. The data group is disabled, Gravar is hidden, and
  // the fields show the selected product, code 2001, with one supplier code.
  j->btnVisualizarClick();
  Espera();
  ASSERT_EQ(j->tcRelacaoItens->currentWidget(), j->tbDados);
  EXPECT_EQ(j->iState(), TState::TVisualizando);
  EXPECT_FALSE(j->grpDadosItem->isEnabled());
  EXPECT_TRUE(j->btnGravar->isHidden());
  EXPECT_EQ(j->edtCodItem->text(), "2001");
  EXPECT_EQ(j->edtTipoItem->currentText().toStdString(), "MATERIAL DE MANUTENÇÃO");
  EXPECT_EQ(j->gridFornecedores->model()->rowCount(), 1);
  // Editar while viewing leaves the state at TVisualizando; Voltar then clears ProdutoID.
  j->btnEditarClick();
  EXPECT_EQ(j->iState(), TState::TVisualizando);
  j->btnVoltarClick();
  EXPECT_TRUE(j->ProdutoID().empty());

  // Edit product 9404 with a second code of its supplier; remove that code only.
  Executa("INSERT INTO RELACAO_PROD_FORNEC (RELPF_ID, RELPF_FK_PRODUTO, RELPF_FK_FORNECEDOR, RELPF_FK_EMPRESA, "
          "RELPF_COD_PRODUTO) VALUES (8473, 9404, 9452, 2, 'PF-M8X30-B')");
  // Row 0 is again product 9404, code 2001, now with the inserted second supplier code.
  j->GridListaItens->selectRow(0);
  j->btnEditarClick();
  Espera();
  EXPECT_EQ(j->iState(), TState::TEditando);
  EXPECT_TRUE(j->grpDadosItem->isEnabled());
  EXPECT_FALSE(j->btnGravar->isHidden());
  ASSERT_EQ(j->gridFornecedores->model()->rowCount(), 2);
  // The test does not rely on the supplier grid's order, so the row is found by the code in column
  // 0.
  int linhaB = j->gridFornecedores->model()->index(0, 0).data().toString() == "PF-M8X30-B" ? 0 : 1;
  j->gridFornecedores->selectRow(linhaB);
  j->acDeleteRelacaoFornecedor->trigger();
  Espera();
  // A successful removal shows no dialog; the grid is reloaded to one row, and only row 8473 is
  // gone from the database.
  EXPECT_TRUE(dialogos.Texts().empty());
  EXPECT_EQ(j->gridFornecedores->model()->rowCount(), 1);
  EXPECT_EQ(Conta("RELACAO_PROD_FORNEC WHERE RELPF_ID = 8473"), 0);
  EXPECT_EQ(Conta("RELACAO_PROD_FORNEC WHERE RELPF_ID = 9473"), 1);

  // Required fields, then the save and the list read again.
  j->edtDescricao->setText("  ");
  // A blank description gives the description message. With the code also cleared, the code
  // message wins, so the code is checked before the description.
  EXPECT_EQ(janelasteste::Erro([&] { j->btnGravarClick(); }), "Erro. Informe a descrição do item.");
  j->edtCodItem->clear();
  EXPECT_EQ(janelasteste::Erro([&] { j->btnGravarClick(); }), "Erro. Informe o código do item.");
  j->edtCodItem->setText("2001");
  j->edtDescricao->setText("PARAFUSO M8");
  j->edtTipoItem->setCurrentIndex(j->edtTipoItem->findText("EMBALAGEM"));
  j->btnGravarClick();
  // After the save, the window returns to the listing tab and shows the grid. All three conditions
  // are awaited together, since the save finishes in the background.
  ASSERT_TRUE(EsperaAte([&] { return !j->Trabalhando() && j->tcRelacaoItens->currentWidget() == j->tbListagem && j->GridListaItens->isVisible(); }));
  // The chosen type EMBALAGEM is stored as its id, and a save that worked shows no dialog.
  EXPECT_EQ(Conta("PRODUTOS WHERE PROD_ID = 9404 AND PROD_DESCRICAO = 'PARAFUSO M8' AND PROD_FK_TIPO_ITEM = 13"), 1);
  EXPECT_TRUE(dialogos.Texts().empty());
}

// With DELETE refused on RELACAO_PROD_FORNEC, the removal reports one error dialog, and the
// supplier grid keeps its only row.
TEST_F(RelacaoItensJanela, RemocaoRecusadaERelatada) {
  ui::TDialogRecorder dialogos;
  j->ChamaForm(Cliente());
  Pesquisa(0, "2001", 0);
  j->GridListaItens->selectRow(0);
  j->btnEditarClick();
  Espera();
  testsupport::RecusaNoBanco recusa(Servidor().dataDir(), "DELETE", "RELACAO_PROD_FORNEC");
  j->gridFornecedores->selectRow(0);
  j->acDeleteRelacaoFornecedor->trigger();
  Espera();
  EXPECT_EQ(dialogos.Texts(), std::vector<std::string>{"Erro. Não foi possivel excluir a relação do item com o fornecedor."});
  EXPECT_EQ(j->gridFornecedores->model()->rowCount(), 1);
}

TEST_F(RelacaoItensJanela, PlanilhaEnviadaOuCancelada) {
  ui::TDialogRecorder dialogos;
  // Respostas supplies the file dialog's answers and records its filters; with no file queued, the
  // dialog is cancelled.
  janelasteste::Respostas respostas;
  j->ChamaForm(Cliente());
  // Cancelling the file dialog after the notice sends nothing.
  j->btnImportarPlanilhaClick();
  // The only dialog is the warning shown before the file dialog, which offered two filters;
  // nothing was inserted.
  ASSERT_EQ(dialogos.Texts().size(), 1u);
  EXPECT_EQ(dialogos.Shown()[0].Type, ui::TMsgDlgType::mtWarning);
  EXPECT_EQ(respostas.filtros.size(), 2u);
  EXPECT_EQ(Conta("IMPORTACAO_PLANILHA_ITEM"), 0);

  testsupport::TempDir dir;
  const auto arquivo = dir.path() / "itens.xls";
  // The explicit length 14 keeps the two zero bytes, where a plain C string would end.
  std::ofstream(arquivo, std::ios::binary) << std::string("\xD0\xCF\x11\xE0\0\0planilha", 14);
  respostas.arquivos.push_back(arquivo.string());
  dialogos.Clear();
  j->btnImportarPlanilhaClick();
  Espera();
  // The warning comes first again, then the success text.
  ASSERT_EQ(dialogos.Texts().size(), 2u);
  EXPECT_EQ(dialogos.Texts()[1], "Seu arquivo foi gravado com sucesso! \rNossos servidores logo irá processar os dados "
                                 "de entrada. Dentro de alguns minutos consulte os itens.");
  // LENGTH of 14 shows the whole file, zero bytes included, was stored under firm 2 with situation
  // N.
  EXPECT_EQ(Conta("IMPORTACAO_PLANILHA_ITEM WHERE IMPI_FK_EMPRESA = 2 AND IPMI_SIT_PROCESSAMENTO = 'N' AND "
                  "LENGTH(IMPI_ARQ_BINARIO) = 14"),
            1);
}

TEST_F(RelacaoItensJanela, AberturaPeloPrincipal) {
  // Null client data gives the bare Erro. message; data without an active firm gives the
  // activation message.
  EXPECT_EQ(janelasteste::Erro([] { itens::AbreRelacaoItens(nullptr, {}, ""); }), "Erro.");
  auto semEmpresa = Cliente();
  semEmpresa.EmpresaAtivaID.clear();
  EXPECT_EQ(janelasteste::Erro([&] { itens::AbreRelacaoItens(&semEmpresa, {}, ""); }),
            "Ative uma empresa antes de continuar!");
  const auto d = Cliente();
  itens::AbreRelacaoItens(&d, {}, "rodapé");
  auto& janela = itens::frmRelacaoItens({});
  EXPECT_TRUE(janela.isVisible());
  EXPECT_EQ(janela.lblCopyright->text().toStdString(), "rodapé");
  // Without a profile and not staff of the firm: "Editar" is disabled.
  EXPECT_FALSE(janela.btnEditar->isEnabled());
  janela.close();
  // frmRelacaoItens returns the window that AbreRelacaoItens showed; after closing it,
  // LiberaFrmRelacaoItens releases it.
  itens::LiberaFrmRelacaoItens();
}

}  // namespace
