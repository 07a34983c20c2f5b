// The cost-centre allocation on the items page of a demo note, offscreen,
// against the real stand-in: the shares of an item in the item-data panel
// (by percentage and by quantity, with the editor's refusals), a share
// removed, a cost centre created in the editor, and one cost centre for all
// items with the company rule of the fixed-type CFOPs.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <algorithm>
#include <string>
#include <vector>

#include "JanelasItensTeste.h"
#include "platform/IniFile.h"
#include "ui/Dialogs.h"
#include "windows/items/PaginaItensNFe.h"
#include "windows/items/RateioCentroCustoPainel.h"

namespace {

using itens::TRateioCentroCustoItens;
using namespace itensteste;

// Fixture for the allocation panel on the items page: the panel is built on the base's page and
// window, both get company data with cost centres switched on in percentage kind ("P"), and the
// window is shown. Each test then clicks through handlers and calls Espera() before checking the
// page, the dialogs or the store.
class RateioNaPagina : public PaginaItensFixture {
 protected:
  void SetUp() override {
    PaginaItensFixture::SetUp();
    // The panel takes the page and window that the base SetUp creates, so this must follow
    // PaginaItensFixture::SetUp().
    rateio = new TRateioCentroCustoItens(*pagina, janela.get());
    // The kind is set before show(), so the first display already works by percentage.
    Contexto("P");
    janela->show();
  }
  // Gives the page and the panel the same client data with cost centres on and the given kind. "P"
  // is percentage and "V" is quantity, as the editor's labels in the tests show.
  void Contexto(const char* tipo) {
    auto d = Cliente();
    d.EmpresaAtivaUsaCC = true;
    d.EmpresaAtivaTipoCC = tipo;
    pagina->SetDadosBasicos(d, perfil.get());
    rateio->SetDadosBasicos(d, true, true);
  }
  // Work pending in either the page or the panel counts, so a wait covers a reload started by the
  // panel as well as one started by the page.
  bool Trabalhando() const override { return pagina->Trabalhando() || rateio->Trabalhando(); }
  // Selects the grid row and opens the item-data popup the way the edit button does. The ASSERT
  // stops only this helper, not the calling test.
  void AbrePainel(int linha) {
    pagina->gridItensNFe->selectRow(linha);
    pagina->btnEditarDadosItensClick();
    Espera();
    ASSERT_TRUE(pagina->PopupDetalheProduto->Aberto());
  }
  // Opens the share editor; false when it refused to open.
  bool AbreEditor() {
    rateio->btnAddProdCentroCustoClick();
    Espera();
    return rateio->PopupCentroCustoItem->Aberto();
  }
  // Picks the cost centre by its text, then sets the number. QDoubleSpinBox clamps to its range,
  // so in percentage kind any value above 100 becomes 100 before the save sees it.
  void Salva(const char* centro, double valor) {
    rateio->edtListaCentroCusto->setCurrentText(QString::fromUtf8(centro));
    rateio->edtVrCentroCusto->setValue(valor);
    rateio->btnSalvaCentroCustoClick();
    Espera();
  }
  // Counts the stored shares of one item row straight from the table, independent of what the
  // grids show.
  int Rateios(int item) { return Conta("NFE_PROD_CENTRO_CUSTO WHERE NFPRODCC_FK_NFPROD = " + std::to_string(item)); }
  // Returns an empty string when no dialog was shown, so tests can compare without indexing an
  // empty list.
  std::string UltimoDialogo() const { return dialogos.Texts().empty() ? std::string() : dialogos.Texts().back(); }

  TRateioCentroCustoItens* rateio = nullptr;
};

// Percentage kind on item OL-900 (grid row 2, id 9103), which starts with no share.
TEST_F(RateioNaPagina, RateioPorPercentualNoPainelDoItem) {
  Abre(NotaHoje());
  // The tab under the grid shows the current item's shares.
  ASSERT_FALSE(pagina->tcItemDadosExtra->isHidden());
  EXPECT_TRUE(pagina->tcItemDadosExtra->isTabVisible(0));
  pagina->gridItensNFe->selectRow(0);
  EXPECT_FALSE(rateio->gridDetalheCentroCusto->isHidden());
  // Row 0, the rice item, holds two shares in the demo data.
  EXPECT_EQ(rateio->gridDetalheCentroCusto->model()->rowCount(), 2);
  EXPECT_EQ(rateio->gridDetalheCentroCusto->model()->headerData(3, Qt::Horizontal).toString().toStdString(),
            "Valor Unitário");
  pagina->gridItensNFe->selectRow(2);
  // With no share the tab's grid is hidden rather than shown empty.
  EXPECT_TRUE(rateio->gridDetalheCentroCusto->isHidden());

  AbrePainel(2);  // OL-900: no share
  EXPECT_FALSE(rateio->grpCentroCustoItem->isHidden());
  EXPECT_EQ(rateio->gridCentroCustoProduto->model()->rowCount(), 0);
  EXPECT_EQ(rateio->lblTotalCentroCusto->text().toStdString(), "Total informado: 0,0000 %");
  ASSERT_TRUE(AbreEditor());
  EXPECT_EQ(rateio->tbcCentroCusto->currentWidget(), rateio->tbRateioCentroCusto);
  EXPECT_EQ(rateio->lblValorCentroCusto->text().toStdString(), "Percentual do centro de custo");
  // In percentage kind the editor caps the input at 100 and opens with the whole 100 open.
  EXPECT_DOUBLE_EQ(rateio->edtVrCentroCusto->maximum(), 100);
  EXPECT_DOUBLE_EQ(rateio->edtVrCentroCusto->value(), 100);
  EXPECT_EQ(rateio->edtListaCentroCusto->count(), 4);  // the active ones
  // Index -1 means no cost centre is chosen, which is why the save below is refused.
  EXPECT_EQ(rateio->edtListaCentroCusto->currentIndex(), -1);
  EXPECT_EQ(rateio->lblProdutoCentroCusto->text().toStdString(), "OL-900 - OLEO DE SOJA REFINADO 900 ML CAIXA 20 UN");

  // No cost centre chosen: nothing written, the editor stays.
  rateio->btnSalvaCentroCustoClick();
  EXPECT_EQ(UltimoDialogo(), "Informe um centro de custo antes de gravar!");
  EXPECT_TRUE(rateio->PopupCentroCustoItem->Aberto());
  // 60 of 100 is saved and the editor closes.
  Salva("COMERCIAL", 60);
  EXPECT_FALSE(rateio->PopupCentroCustoItem->Aberto());
  EXPECT_EQ(rateio->gridCentroCustoProduto->model()->rowCount(), 1);
  EXPECT_EQ(rateio->lblTotalCentroCusto->text().toStdString(), "Total informado: 60,0000 %");

  // 40 open: 50 is refused and the number falls back to 40.
  ASSERT_TRUE(AbreEditor());
  // The editor reopens with the rest: 100 − 60 = 40.
  EXPECT_DOUBLE_EQ(rateio->edtVrCentroCusto->value(), 40);
  // 50 is above the 40 that is open, so it is refused, nothing is written and the spin box is set
  // back to the open 40.
  Salva("LOGÍSTICA E EXPEDIÇÃO", 50);
  EXPECT_EQ(UltimoDialogo(),
            "O percentual informado, é superior ao permitido. \rO percentual permitid é:\r100 - soma dos percentuais "
            "informados anteriormente.");
  EXPECT_DOUBLE_EQ(rateio->edtVrCentroCusto->value(), 40);
  EXPECT_EQ(Rateios(kItemOleo), 1);
  // 40 closes the item: 60 + 40 = 100, two rows.
  Salva("LOGÍSTICA E EXPEDIÇÃO", 40);
  EXPECT_EQ(Rateios(kItemOleo), 2);
  EXPECT_EQ(rateio->lblTotalCentroCusto->text().toStdString(), "Total informado: 100,0000 %");
  // The tab under the grid follows.
  EXPECT_EQ(rateio->tableExibeCentroCusto.RecordCount(), 2);

  // Complete: the editor does not open.
  EXPECT_FALSE(AbreEditor());
  EXPECT_EQ(UltimoDialogo(), "O percentual do centro de custo já foi completado.");

  // Remove the first share (answered Yes), then nothing is left to remove.
  rateio->gridCentroCustoProduto->selectRow(0);
  // The queued answer is consumed by the confirmation dialog that the remove handler shows.
  dialogos.Answer(ui::TModalResult::mrYes);
  rateio->btnDetProdRemoveCentroCustoClick();
  Espera();
  EXPECT_EQ(dialogos.Shown().back().Text, "Deseja realmente excluir o centro de custo relacionado ao item da NF-e?");
  EXPECT_EQ(UltimoAviso(), "Registro excluido com sucesso!");
  EXPECT_EQ(Rateios(kItemOleo), 1);
  EXPECT_EQ(rateio->gridCentroCustoProduto->model()->rowCount(), 1);
  // Answered No: nothing goes.
  dialogos.Answer(ui::TModalResult::mrNo);
  rateio->btnDetProdRemoveCentroCustoClick();
  Espera();
  EXPECT_EQ(Rateios(kItemOleo), 1);
  {
    // While this object lives, the database refuses DELETE on the share table. The user sees the
    // error warning and the row stays.
    testsupport::RecusaNoBanco recusa(Servidor().dataDir(), "DELETE", "NFE_PROD_CENTRO_CUSTO");
    dialogos.Answer(ui::TModalResult::mrYes);
    rateio->btnDetProdRemoveCentroCustoClick();
    Espera();
    EXPECT_EQ(UltimoAviso(), "Erro. Ocorreu um erro ao excuir centro de custo no produto da NF-e! ");
  }
  EXPECT_EQ(Rateios(kItemOleo), 1);
  // The last share is deleted behind the page's back. The panel is then closed and reopened so it
  // rereads an empty list, and removing finds nothing.
  Executa("DELETE FROM NFE_PROD_CENTRO_CUSTO WHERE NFPRODCC_FK_NFPROD = 9103");
  pagina->btnCancelarItemClick();
  AbrePainel(2);
  rateio->btnDetProdRemoveCentroCustoClick();
  EXPECT_EQ(UltimoDialogo(), "Não há dados para serem excluídos!");
}

// Quantity kind ("V") on the same item, with a quantity that has three decimals.
TEST_F(RateioNaPagina, RateioPorQuantidadeEOutroTipo) {
  Contexto("V");
  // A quantity of three decimals, whose total in the note is 297,29.
  Executa("UPDATE NFE_PROD SET NFPROD_QTDE = 2.125, NFPROD_VALOR_TOTAL = 297.29 WHERE NFPROD_ID = 9103");
  Abre(NotaHoje());
  AbrePainel(2);
  ASSERT_TRUE(AbreEditor());
  EXPECT_EQ(rateio->lblValorCentroCusto->text().toStdString(), "Informe a quantidade.");
  // In quantity kind the spin box is effectively unbounded, and the editor opens with the whole
  // quantity 2.125.
  EXPECT_DOUBLE_EQ(rateio->edtVrCentroCusto->maximum(), 1e13);
  EXPECT_DOUBLE_EQ(rateio->edtVrCentroCusto->value(), 2.125);
  // 2.1251 exceeds 2.125: refused, and the number falls back to the open quantity.
  Salva("ADMINISTRATIVO", 2.1251);
  EXPECT_EQ(UltimoDialogo(), "A quantidade informada, é superior ao permitido. ");
  EXPECT_DOUBLE_EQ(rateio->edtVrCentroCusto->value(), 2.125);
  Salva("ADMINISTRATIVO", 1.3333);
  EXPECT_FALSE(rateio->PopupCentroCustoItem->Aberto());
  // 1.3333 × 139.90 = 186.52867, which rounds to 186.53 of the 297.29 total.
  EXPECT_EQ(rateio->lblTotalCentroCusto->text().toStdString(),
            "Quantidade informada: 1,3333 de 2,1250 (R$ 186,53 de R$ 297,29)");
  // The rest completes the item: its value is what is open of the total.
  ASSERT_TRUE(AbreEditor());
  // Open quantity: 2.1250 − 1.3333 = 0.7917.
  EXPECT_DOUBLE_EQ(rateio->edtVrCentroCusto->value(), 0.7917);
  Salva("COMERCIAL", 0.7917);
  // The second share is worth 297.29 − 186.53 = 110.76, so the values add up to the note's total
  // exactly.
  EXPECT_EQ(rateio->lblTotalCentroCusto->text().toStdString(),
            "Quantidade informada: 2,1250 de 2,1250 (R$ 297,29 de R$ 297,29)");

  // The item's shares and the tab under the grid show them as stored: the
  // quantity with its four decimals, the unit value with its own.
  auto texto = [](QTableView* g, int linha, int coluna) {
    // Reads a cell's display text from the view's model, so the checks see the formatting the user
    // sees.
    return g->model()->data(g->model()->index(linha, coluna)).toString().toStdString();
  };
  auto* item = rateio->gridCentroCustoProduto;
  ASSERT_EQ(item->model()->rowCount(), 2);
  std::vector<std::string> cabecalhos;
  for (int col = 0; col < item->model()->columnCount(); ++col)
    cabecalhos.push_back(item->model()->headerData(col, Qt::Horizontal).toString().toStdString());
  EXPECT_EQ(cabecalhos, (std::vector<std::string>{"Cód. Centro Custo", "Descrição", "Percentual", "Qtde",
                                                  "Valor Unitário", "Valor Total"}));
  EXPECT_EQ(texto(item, 0, 3), "1,3333");
  EXPECT_EQ(texto(item, 0, 4), "139,90");
  EXPECT_EQ(texto(item, 0, 5), "R$ 186,53");
  EXPECT_EQ(texto(item, 1, 3), "0,7917");
  EXPECT_EQ(texto(item, 1, 5), "R$ 110,76");
  pagina->btnCancelarItemClick();
  // Reselecting the row after closing the popup refreshes the tab under the grid.
  pagina->gridItensNFe->selectRow(2);
  auto* aba = rateio->gridDetalheCentroCusto;
  ASSERT_FALSE(aba->isHidden());
  ASSERT_EQ(aba->model()->rowCount(), 2);
  cabecalhos.clear();
  for (int col = 0; col < aba->model()->columnCount(); ++col)
    cabecalhos.push_back(aba->model()->headerData(col, Qt::Horizontal).toString().toStdString());
  EXPECT_EQ(cabecalhos,
            (std::vector<std::string>{"Código", "Descrição", "Qtde", "Valor Unitário", "Valor Total", "Percentual"}));
  std::vector<std::string> linhas;
  for (int r = 0; r < 2; ++r)
    linhas.push_back(texto(aba, r, 0) + " " + texto(aba, r, 2) + " " + texto(aba, r, 3) + " " + texto(aba, r, 4) +
                     " " + texto(aba, r, 5));
  // Sorted, so the comparison does not depend on the order the tab lists its rows in.
  std::sort(linhas.begin(), linhas.end());
  // Shares by quantity show 0,0000 in the percentage column.
  EXPECT_EQ(linhas, (std::vector<std::string>{"ADM 1,3333 139,90 R$ 186,53 0,0000", "COM 0,7917 139,90 R$ 110,76 0,0000"}));

  // The rice item's shares are percentages, shown with four decimals; the
  // editor refuses to mix.
  Executa("UPDATE NFE_PROD_CENTRO_CUSTO SET NFPRODCC_VALOR = 33.3333 WHERE NFPRODCC_ID = 9601");
  pagina->gridItensNFe->selectRow(0);
  AbrePainel(0);
  EXPECT_EQ(texto(rateio->gridCentroCustoProduto, 0, 2), "33,3333");
  EXPECT_FALSE(AbreEditor());
  EXPECT_EQ(UltimoDialogo(),
            "Já existem registros informados anteriormente, para trabalhar com outro tipo de centro de custo [ "
            "PERCENTUAL ].\rAcerte na configuração do sistema, ou exclua os centros de custos informados "
            "anteriormente.");
}

// Another workstation shares the item while the editor is open: the save is
// refused with what is open, and the editor stays, showing it.
TEST_F(RateioNaPagina, OutraEstacaoRateouEnquantoOEditorEstavaAberto) {
  // Here a row is written directly for item 9103 after the editor opened with 100 open.
  Abre(NotaHoje());
  AbrePainel(2);
  ASSERT_TRUE(AbreEditor());
  EXPECT_DOUBLE_EQ(rateio->edtVrCentroCusto->value(), 100);
  // 66.6667 % is added outside the panel, leaving 33.3333 open, which the editor does not know
  // yet.
  Executa("INSERT INTO NFE_PROD_CENTRO_CUSTO (NFPRODCC_ID, NFPRODCC_FK_NFPROD, NFPRODCC_FK_CENTRO_CUSTO, "
          "NFPRODCC_TIPO, NFPRODCC_VALOR, QTD_ITEM, VLR_UNIT_ITEM, VLR_TOTAL_ITEM) VALUES (9950, 9103, 9552, 'P', "
          "66.6667, 0, 0, 0)");
  // 60 passed the editor's own check against 100, but the save rechecks the store. It is refused
  // with the open amount appended, and the editor stays open.
  Salva("ADMINISTRATIVO", 60);
  EXPECT_EQ(UltimoDialogo(),
            "O percentual informado, é superior ao permitido. \rO percentual permitid é:\r100 - soma dos percentuais "
            "informados anteriormente.\rEm aberto no item: 33,3333 %");
  EXPECT_TRUE(rateio->PopupCentroCustoItem->Aberto());
  EXPECT_DOUBLE_EQ(rateio->edtVrCentroCusto->value(), 33.3333);
  // The other share is shown now.
  EXPECT_EQ(rateio->gridCentroCustoProduto->model()->rowCount(), 1);
  EXPECT_EQ(rateio->lblTotalCentroCusto->text().toStdString(), "Total informado: 66,6667 %");
  // 66.6667 + 33.3333 = 100, so this save completes the item and closes the editor.
  Salva("ADMINISTRATIVO", 33.3333);
  EXPECT_FALSE(rateio->PopupCentroCustoItem->Aberto());
  EXPECT_EQ(rateio->lblTotalCentroCusto->text().toStdString(), "Total informado: 100,0000 %");
  EXPECT_EQ(Rateios(kItemOleo), 2);
}

TEST_F(RateioNaPagina, CentroDeCustoCriadoNoEditor) {
  Abre(NotaHoje());
  // Row 3 is item 9104, which has no share.
  AbrePainel(3);
  ASSERT_TRUE(AbreEditor());
  rateio->btnAddCentroCustoClick();
  ASSERT_EQ(rateio->tbcCentroCusto->currentWidget(), rateio->tbNovoCentroCusto);
  EXPECT_EQ(rateio->edtCodCC->maxLength(), 20);
  EXPECT_EQ(rateio->edtNomeCC->maxLength(), 40);
  // Saves the new-centre page. An empty code is refused first.
  rateio->Rectangle28Click();
  Espera();
  EXPECT_EQ(UltimoDialogo(), "Código não informado.\rPara adicionar um novo centro de custo, é preciso informar um código.");
  // " adm " is refused as the existing ADM, so the check ignores surrounding blanks and letter
  // case.
  rateio->edtCodCC->setText(" adm ");
  rateio->edtNomeCC->setText("OUTRO");
  rateio->Rectangle28Click();
  Espera();
  EXPECT_EQ(UltimoDialogo(),
            "O código informado, já está cadastrado na base de dados. \rPor favor digite um código novo!");
  // A refusal keeps the user on the new-centre page.
  EXPECT_EQ(rateio->tbcCentroCusto->currentWidget(), rateio->tbNovoCentroCusto);
  // "Cancelar" empties the page and goes back.
  rateio->Rectangle29Click();
  EXPECT_EQ(rateio->tbcCentroCusto->currentWidget(), rateio->tbRateioCentroCusto);
  EXPECT_TRUE(rateio->edtCodCC->text().isEmpty());

  rateio->btnAddCentroCustoClick();
  rateio->edtCodCC->setText("PES");
  // The name is stored trimmed: " PESQUISA " appears as "PESQUISA".
  rateio->edtNomeCC->setText(" PESQUISA ");
  rateio->Rectangle28Click();
  Espera();
  EXPECT_EQ(rateio->tbcCentroCusto->currentWidget(), rateio->tbRateioCentroCusto);
  // The new centre joins the four active ones and is selected at once.
  EXPECT_EQ(rateio->edtListaCentroCusto->count(), 5);
  EXPECT_EQ(rateio->edtListaCentroCusto->currentText().toStdString(), "PESQUISA");
  EXPECT_EQ(Conta("CENTRO_CUSTO WHERE CC_CODIGO = 'PES' AND CC_FK_EMPRESA = 2 AND CC_SITUACAO = 'A'"), 1);
  // And the share goes to it.
  rateio->btnSalvaCentroCustoClick();
  Espera();
  EXPECT_EQ(Conta("NFE_PROD_CENTRO_CUSTO INNER JOIN CENTRO_CUSTO ON (CC_ID = NFPRODCC_FK_CENTRO_CUSTO) WHERE "
                  "NFPRODCC_FK_NFPROD = 9104 AND CC_CODIGO = 'PES' AND NFPRODCC_VALOR = 100"),
            1);
}

// "One cost centre for all items" replaces every item's shares with one full share.
TEST_F(RateioNaPagina, UmCentroDeCustoParaTodosOsItens) {
  // The rice item had three shares.
  Executa("UPDATE NFE_PROD_CENTRO_CUSTO SET NFPRODCC_VALOR = 50 WHERE NFPRODCC_ID = 9601;"
          "UPDATE NFE_PROD_CENTRO_CUSTO SET NFPRODCC_VALOR = 30 WHERE NFPRODCC_ID = 9602;"
          "INSERT INTO NFE_PROD_CENTRO_CUSTO (NFPRODCC_ID, NFPRODCC_FK_NFPROD, NFPRODCC_FK_CENTRO_CUSTO, NFPRODCC_TIPO,"
          " NFPRODCC_VALOR, QTD_ITEM) VALUES (9610, 9101, 9554, 'P', 20, 0);");
  Abre(NotaHoje());
  EXPECT_FALSE(rateio->btnInfoCentroCustoTodosItens->isHidden());
  pagina->gridItensNFe->selectRow(0);
  EXPECT_EQ(rateio->gridDetalheCentroCusto->model()->rowCount(), 3);
  rateio->btnInfoCentroCustoTodosItensClick();
  Espera();
  ASSERT_TRUE(rateio->PopupCentroCustoUnico->Aberto());
  EXPECT_EQ(rateio->edtCentroCustoUnico->count(), 4);
  // No CFOP warning, since company 2 is not named in the client settings yet.
  EXPECT_TRUE(dialogos.Texts().empty());  // company 2 is not the company of the CFOP rule
  // Saves the single-centre popup. With no choice made it is refused.
  rateio->Rectangle39Click();
  EXPECT_EQ(UltimoDialogo(), "Informe um centro de custo antes de gravar!");
  rateio->edtCentroCustoUnico->setCurrentText("ADMINISTRATIVO");
  rateio->Rectangle39Click();
  Espera();
  EXPECT_EQ(UltimoDialogo(), "Centro de custo gravado com sucesso!");
  EXPECT_FALSE(rateio->PopupCentroCustoUnico->Aberto());
  EXPECT_FALSE(pagina->gridItensNFe->isHidden());
  for (int item : {kItemArroz, kItemFeijao, kItemOleo, kItemAcucar}) EXPECT_EQ(Rateios(item), 1) << item;
  // Every item of the note gets 100 % on ADMINISTRATIVO (id 9551).
  EXPECT_EQ(Conta("NFE_PROD_CENTRO_CUSTO WHERE NFPRODCC_FK_NFPROD BETWEEN 9101 AND 9104 AND NFPRODCC_VALOR = 100 AND "
                  "NFPRODCC_FK_CENTRO_CUSTO = 9551"),
            4);
  // The tab under the grid now shows the rice item's single share.
  EXPECT_EQ(rateio->gridDetalheCentroCusto->model()->rowCount(), 1);

  // A failing write is reported, never as a success.
  {
    // Each item already holds a share, and refusing UPDATE on the table makes this write fail. The
    // user must be told of the error.
    testsupport::RecusaNoBanco recusa(Servidor().dataDir(), "UPDATE", "NFE_PROD_CENTRO_CUSTO");
    rateio->btnInfoCentroCustoTodosItensClick();
    Espera();
    rateio->edtCentroCustoUnico->setCurrentText("COMERCIAL");
    rateio->Rectangle39Click();
    Espera();
    EXPECT_EQ(UltimoDialogo(), "Ocorreu um erro ao gravar o centro de custo!");
  }

  // The company of the CFOP rule is warned about the return note's items.
  platform::TMemIniFile ini(home.path() / "cliente.ini");
  ini.WriteString("CLIENTE", "EMPRESA_CFOP_SEM_CC", "2");
  ini.UpdateFile();
  itens::TNotaItens retorno = NotaHoje();
  retorno.Id = std::to_string(ids::kNFeRetorno);
  Abre(retorno);
  // Cleared, so the count below sees only what this click shows.
  dialogos.Clear();
  rateio->btnInfoCentroCustoTodosItensClick();
  Espera();
  ASSERT_EQ(dialogos.Texts().size(), 1u);
  // rfind with position 0 matches only at the start: a prefix check on the warning.
  EXPECT_EQ(dialogos.Texts()[0].rfind("Foi identificado alguns itens com CFOP, que não permite inclusão de centro de "
                                      "custo.\n\r\n\r Abaixo a listagem",
                                      0),
            0u);
  // After the warning the popup still opens for the other items.
  EXPECT_TRUE(rateio->PopupCentroCustoUnico->Aberto());
  rateio->edtCentroCustoUnico->setCurrentText("ADMINISTRATIVO");
  rateio->Rectangle39Click();
  Espera();
  // Neither item of the return note gets a share here.
  EXPECT_EQ(Rateios(kItemRetorno), 0);
  EXPECT_EQ(Rateios(kItemUsinagem), 0);
}

TEST_F(RateioNaPagina, SemCentroDeCustoNaEmpresa) {
  // A company that does not use cost centres shows none of it.
  auto d = Cliente();
  d.EmpresaAtivaUsaCC = false;
  pagina->SetDadosBasicos(d, perfil.get());
  // Cost centres are off, so the page tab, the all-items button and the item panel group are all
  // hidden.
  rateio->SetDadosBasicos(d, false, true);
  Abre(NotaHoje());
  EXPECT_TRUE(pagina->tcItemDadosExtra->isHidden());
  EXPECT_TRUE(rateio->btnInfoCentroCustoTodosItens->isHidden());
  AbrePainel(0);
  EXPECT_TRUE(rateio->grpCentroCustoItem->isHidden());
  pagina->btnCancelarItemClick();
  // No active cost centre: the all-items button does nothing visible.
  rateio->SetDadosBasicos(Cliente(), true, true);
  Executa("UPDATE CENTRO_CUSTO SET CC_SITUACAO = 'I'");
  rateio->btnInfoCentroCustoTodosItensClick();
  Espera();
  EXPECT_FALSE(rateio->PopupCentroCustoUnico->Aberto());
  EXPECT_TRUE(dialogos.Texts().empty());
}

}  // namespace
