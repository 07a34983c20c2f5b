// The items page of a demo note, offscreen, against the real stand-in: the
// items read, the item-data panel with the type list (its first type a real
// choice), a new product for an unrelated item and a relation to a chosen
// product through the product panel, one type on ticked items, the
// automatic relation by code and refused writes.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>

#include "JanelasItensTeste.h"
#include "ui/Dialogs.h"
#include "windows/items/PainelProdutos.h"
#include "windows/items/PaginaItensNFe.h"

namespace {

using itens::TNotaItens;
using itens::TPaginaItensNFe;
using namespace itensteste;

class PaginaItens : public JanelaItensFixture {
 protected:
  void SetUp() override {
    JanelaItensFixture::SetUp();
    perfil = Perfil();
    pagina = new TPaginaItensNFe(janela.get(), janela.get());
    pagina->resize(1280, 800);
    pagina->SetDadosBasicos(Cliente(), perfil.get());
    pagina->Controle().PausaEntreItens = std::chrono::milliseconds(0);
    janela->show();
  }
  // Opens the items of `nota`; the answer given to the caller.
  bool Abre(const TNotaItens& nota) {
    int resposta = -1;
    pagina->btnItensNFClick(nota, [&](bool ok) { resposta = ok; });
    EXPECT_TRUE(EsperaAte([&] { return resposta >= 0 && !pagina->Trabalhando(); }));
    return resposta == 1;
  }
  void Espera() { ASSERT_TRUE(EsperaAte([&] { return !pagina->Trabalhando(); })); }
  // Selects row `linha` (0-based) of the items grid.
  void Seleciona(int linha) { pagina->gridItensNFe->selectRow(linha); }
  int Linhas() { return pagina->gridItensNFe->model()->rowCount(); }
  // The item-data panel of row `linha`, open.
  void AbrePainel(int linha) {
    Seleciona(linha);
    pagina->btnEditarDadosItensClick();
    Espera();
    ASSERT_TRUE(pagina->PopupDetalheProduto->Aberto());
  }

  std::unique_ptr<admin::TPerfilUsuario> perfil;
  TPaginaItensNFe* pagina = nullptr;
};

TEST_F(PaginaItens, ItensDaNotaDemo) {
  ASSERT_TRUE(Abre(NotaHoje()));
  EXPECT_EQ(Linhas(), 4);
  EXPECT_EQ(pagina->lblNumeroNFe->text(), "4521");
  EXPECT_TRUE(pagina->gridItensNFe->isVisible());
  EXPECT_TRUE(pagina->btnEditarDadosItens->isEnabled());
  EXPECT_FALSE(pagina->recLegendaPedido->isHidden());
  EXPECT_TRUE(pagina->tcItemDadosExtra->isHidden());  // no feature shows a tab
  auto* m = pagina->gridItensNFe->model();
  EXPECT_EQ(m->headerData(7, Qt::Horizontal).toString().toStdString(),
            "Produto Interno a ser escriturado no livro fiscal");
  EXPECT_EQ(m->index(2, 7).data().toString().toStdString(), "PRODUTO NÃO RELACIONADO");
  EXPECT_EQ(m->index(0, 8).data().toString().toStdString(), "MERCADORIA PARA REVENDA");

  // A user who is not a client of the firm: no product column, no legend,
  // no item-data button.
  auto outro = Cliente();
  outro.UsuarioClientePelm = false;
  pagina->SetDadosBasicos(outro, nullptr);
  EXPECT_EQ(pagina->gridItensNFe->model()->columnCount(), 10);
  EXPECT_EQ(pagina->gridItensNFe->columnWidth(2), 350);
  EXPECT_TRUE(pagina->btnEditarDadosItens->isHidden());
  EXPECT_TRUE(pagina->recLegendaPedido->isHidden());
}

TEST_F(PaginaItens, SemNotaOuSemItens) {
  TNotaItens nenhuma;
  nenhuma.Id = "0";
  EXPECT_FALSE(Abre(nenhuma));
  EXPECT_EQ(UltimoAviso(), "Nenhuma NF-e selecionada. ");
  Executa("INSERT INTO NFE (NFE_ID, NFE_FK_EMPRESA, NFE_NUMERO, NFE_SITUACAO, NFE_TIPO) VALUES (8001, 2, '1', 'A', 'N')");
  TNotaItens vazia = NotaHoje();
  vazia.Id = "8001";
  EXPECT_FALSE(Abre(vazia));
  EXPECT_EQ(UltimoAviso(), "Não há itens disponível para NF-e selecionada. ");
}

TEST_F(PaginaItens, DadosDoItemComOPrimeiroTipo) {
  ASSERT_TRUE(Abre(NotaHoje()));
  AbrePainel(2);  // OL-900, no product, no type
  EXPECT_EQ(pagina->lblDetalheCodFornecedor->text(), "OL-900");
  EXPECT_EQ(pagina->lblDetalheCodInterno->text().toStdString(), "PRODUTO NÃO RELACIONADO");
  // An explicit empty entry stands for "no type", then the 17 types.
  ASSERT_EQ(pagina->edtDetProdTipoItem->count(), 18);
  EXPECT_EQ(pagina->edtDetProdTipoItem->currentIndex(), 0);
  // The "no type" entry reads as such, never as a blank line.
  EXPECT_EQ(pagina->edtDetProdTipoItem->itemText(0).toStdString(), itens::kSemTipo);
  pagina->edtDetProdTipoItem->setCurrentIndex(1);  // the first type
  pagina->edtNumPedCompra->setText(" PC-9 ");
  pagina->btnGravarItemClick();
  Espera();
  EXPECT_FALSE(pagina->PopupDetalheProduto->Aberto());
  EXPECT_EQ(Item(kItemOleo, "NFPROD_FK_TIPO_ITEM"), "7");
  EXPECT_EQ(Item(kItemOleo, "NFPROD_NUM_PED"), "PC-9");
  EXPECT_EQ(pagina->gridItensNFe->model()->index(2, 8).data().toString().toStdString(), "ATIVO IMOBILIZADO");

  // Reopened: the type shown; the empty entry takes it away again.
  AbrePainel(2);
  EXPECT_EQ(pagina->edtDetProdTipoItem->currentText().toStdString(), "ATIVO IMOBILIZADO");
  pagina->edtDetProdTipoItem->setCurrentIndex(0);
  pagina->btnGravarItemClick();
  Espera();
  EXPECT_EQ(Item(kItemOleo, "NFPROD_FK_TIPO_ITEM"), "");
}

TEST_F(PaginaItens, NovoProdutoRelacionaOItemSemProduto) {
  ui::TDialogRecorder dialogos;
  ASSERT_TRUE(Abre(NotaHoje()));
  AbrePainel(3);  // AC-1KG
  pagina->btnSelecioneProdutoClick();
  auto* painel = pagina->PopupRelacaoItens;
  ASSERT_TRUE(painel->Aberto());
  EXPECT_EQ(painel->lblFornecedor->text().toStdString(), "ATACADISTA SERRANA DE ALIMENTOS LTDA");
  EXPECT_EQ(painel->ListViewListaProduto->model()->rowCount(), 0);
  painel->btnNovoProdutoClick();
  EXPECT_EQ(painel->tbcRelacaoItens->currentWidget(), painel->tbNovoProduto);
  EXPECT_EQ(painel->edtNCMProduto->text(), "17019900");
  painel->edtCodigoProduto->setText("AC-INT");
  EXPECT_EQ(janelasteste::Erro([&] { painel->btnSalvarProdutoNovoClick(); }), "Descrição do produto é obrigatório.");
  painel->edtDescricaoProduto->setText("ACUCAR CRISTAL 1 KG");
  painel->edtUnidade->setText("FD");
  painel->btnSalvarProdutoNovoClick();
  Espera();
  ASSERT_EQ(dialogos.Texts(), std::vector<std::string>{"Dados gravado com sucesso!"});
  EXPECT_FALSE(painel->Aberto());
  EXPECT_EQ(pagina->lblDetalheCodInterno->text(), "AC-INT");
  const std::string novo = Valor("SELECT * FROM PRODUTOS WHERE PROD_CODIGO = 'AC-INT'", "PROD_ID");
  ASSERT_FALSE(novo.empty());
  EXPECT_EQ(Item(kItemAcucar, "NFPROD_FK_PRODUTO"), novo);
  // Leaving the panel shows the item's product in the grid.
  pagina->btnCancelarItemClick();
  Espera();
  EXPECT_EQ(pagina->gridItensNFe->model()->index(3, 7).data().toString().toStdString(),
            "AC-INT  |  ACUCAR CRISTAL 1 KG");

  // The same code again is refused with the duplicate warning.
  dialogos.Clear();
  AbrePainel(2);
  pagina->btnSelecioneProdutoClick();
  painel->btnNovoProdutoClick();
  painel->edtCodigoProduto->setText(" AC-INT ");
  painel->edtDescricaoProduto->setText("X");
  painel->edtUnidade->setText("UN");
  painel->btnSalvarProdutoNovoClick();
  Espera();
  ASSERT_EQ(dialogos.Texts().size(), 1u);
  EXPECT_EQ(dialogos.Texts()[0],
            "Já existe um produto cadastrado com o código informado.\rPor favor verifique ou informe outro código.");
  EXPECT_TRUE(painel->Aberto());
}

TEST_F(PaginaItens, RelacionarProdutoEscolhidoPropoeOTipo) {
  ui::TDialogRecorder dialogos;
  ASSERT_TRUE(Abre(NotaHoje()));
  AbrePainel(2);
  pagina->btnSelecioneProdutoClick();
  auto* painel = pagina->PopupRelacaoItens;
  EXPECT_EQ(janelasteste::Erro([&] { painel->btnRelacionarClick(); }), "Não há itens para serem relacionados.");
  // An empty search asks first; "No" leaves the list as it was.
  dialogos.Answer(ui::TModalResult::mrNo);
  painel->btnPesquisaProdutosClick();
  EXPECT_EQ(dialogos.Texts(), std::vector<std::string>{"Deseja carregar todos os itens?"});
  EXPECT_EQ(painel->ListViewListaProduto->model()->rowCount(), 0);
  dialogos.Clear();
  painel->edtPesquisaCampoProdutos->setCurrentIndex(1);
  painel->edtPesquisaProduto->setText("CAFE");
  painel->btnPesquisaProdutosClick();
  Espera();
  ASSERT_EQ(painel->ListViewListaProduto->model()->rowCount(), 1);
  painel->ListViewListaProduto->selectRow(0);
  painel->btnRelacionarClick();
  Espera();
  EXPECT_EQ(dialogos.Texts(), std::vector<std::string>{"Item relacionado com sucesso!"});
  EXPECT_FALSE(painel->Aberto());
  EXPECT_EQ(pagina->lblDetalheCodInterno->text(), "1005");
  EXPECT_EQ(pagina->edtDetProdTipoItem->currentText().toStdString(), "MERCADORIA PARA REVENDA");
  EXPECT_EQ(Item(kItemOleo, "NFPROD_FK_PRODUTO"), "9410");
  EXPECT_EQ(Item(kItemOleo, "NFPROD_FK_TIPO_ITEM"), "");  // proposed, written by "Gravar"
  pagina->btnGravarItemClick();
  Espera();
  EXPECT_EQ(Item(kItemOleo, "NFPROD_FK_TIPO_ITEM"), "1");
}

TEST_F(PaginaItens, TipoNosItensMarcados) {
  ASSERT_TRUE(Abre(NotaHoje()));
  auto* m = pagina->gridItensNFe->model();
  // Tick rows 2 and 4 in the grid's tick column.
  ASSERT_TRUE(m->setData(m->index(1, 0), Qt::Checked, Qt::CheckStateRole));
  ASSERT_TRUE(m->setData(m->index(3, 0), Qt::Checked, Qt::CheckStateRole));
  pagina->btnInformaTipoItemClick();
  Espera();
  ASSERT_TRUE(pagina->PopupInformaTipoItem->Aberto());
  pagina->btnGravaTipoItemTodosProdutosClick();
  EXPECT_EQ(UltimoAviso(), "Informe o tipo de item antes de gravar! ");
  pagina->edtTipoItemTodosProdutos->setCurrentIndex(pagina->edtTipoItemTodosProdutos->findText("EMBALAGEM"));
  pagina->btnGravaTipoItemTodosProdutosClick();
  Espera();
  EXPECT_EQ(UltimoAviso(), "DADOS GRAVADO COM SUCESSO!");
  EXPECT_FALSE(pagina->PopupInformaTipoItem->Aberto());
  EXPECT_EQ(Item(kItemFeijao, "NFPROD_FK_TIPO_ITEM"), "13");
  EXPECT_EQ(Item(kItemAcucar, "NFPROD_FK_TIPO_ITEM"), "13");
  EXPECT_EQ(Item(kItemArroz, "NFPROD_FK_TIPO_ITEM"), "1");
  EXPECT_EQ(Item(kItemOleo, "NFPROD_FK_TIPO_ITEM"), "");
  // Reloaded: no tick left.
  EXPECT_EQ(m->index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
}

TEST_F(PaginaItens, RelacaoAutomaticaPeloCodigo) {
  ui::TDialogRecorder dialogos;
  Executa("INSERT INTO PRODUTOS (PROD_ID, PROD_CODIGO, PROD_DESCRICAO, PROD_FK_EMPRESA) VALUES (8401, 'OL-900', "
          "'OLEO', 2)");
  ASSERT_TRUE(Abre(NotaHoje()));
  dialogos.Answer(ui::TModalResult::mrYes);
  pagina->acRelacionaItemFornecedorExecute();
  Espera();
  EXPECT_EQ(dialogos.Texts(), std::vector<std::string>{"Relacionar todos os itens de entrada com os itens do fornecedor?"});
  EXPECT_EQ(Item(kItemOleo, "NFPROD_FK_PRODUTO"), "8401");
  const std::string criado = Item(kItemAcucar, "NFPROD_FK_PRODUTO");
  ASSERT_FALSE(criado.empty());
  // Created from an item without type: a product without type.
  EXPECT_EQ(Conta("PRODUTOS WHERE PROD_ID = " + criado + " AND PROD_CODIGO = 'AC-1KG' AND PROD_FK_TIPO_ITEM IS NULL"), 1);
  EXPECT_TRUE(pagina->gridItensNFe->isVisible());
  EXPECT_EQ(pagina->gridItensNFe->model()->index(2, 7).data().toString().toStdString(), "OL-900  |  OLEO");
}

TEST_F(PaginaItens, GravacoesRecusadasSaoRelatadas) {
  ui::TDialogRecorder dialogos;
  ASSERT_TRUE(Abre(NotaHoje()));
  testsupport::RecusaNoBanco recusa(Servidor().dataDir(), "UPDATE", "NFE_PROD");
  AbrePainel(2);
  pagina->edtDetProdTipoItem->setCurrentIndex(1);
  pagina->btnGravarItemClick();
  Espera();
  EXPECT_EQ(UltimoAviso(), "Ocorreu um erro ao gravar dados do produto. ");
  EXPECT_TRUE(pagina->PopupDetalheProduto->Aberto());
  EXPECT_FALSE(pagina->gridItensNFe->isHidden());

  // Relating to a chosen product: the error dialog, the panel stays.
  pagina->btnSelecioneProdutoClick();
  auto* painel = pagina->PopupRelacaoItens;
  painel->edtPesquisaProduto->setText("100");
  painel->btnPesquisaProdutosClick();
  Espera();
  painel->ListViewListaProduto->selectRow(0);
  painel->btnRelacionarClick();
  Espera();
  EXPECT_EQ(dialogos.Texts(), std::vector<std::string>{"Ocorreu um erro ao relacionar item!"});
  EXPECT_TRUE(painel->Aberto());
  painel->Fecha();
  pagina->btnCancelarItemClick();
  Espera();

  pagina->btnInformaTipoItemClick();
  Espera();
  pagina->edtTipoItemTodosProdutos->setCurrentIndex(1);
  pagina->btnGravaTipoItemTodosProdutosClick();
  Espera();
  EXPECT_EQ(UltimoAviso(), "OCORREU UM ERRO AO GRAVAR OS DADOS. TENTE NOVAMENTE! ");
  EXPECT_TRUE(pagina->PopupInformaTipoItem->Aberto());
  EXPECT_TRUE(pagina->btnGravaTipoItemTodosProdutos->isEnabled());
  pagina->Rectangle35Click();

  // The automatic relation by code: the overlay goes, the grid comes back
  // and the failure is said.
  dialogos.Clear();
  dialogos.Answer(ui::TModalResult::mrYes);
  pagina->acRelacionaItemFornecedorExecute();
  Espera();
  EXPECT_EQ(UltimoAviso(), "Ocorreu um erro ao relacionar os itens com o fornecedor. ");
  EXPECT_EQ(ui::TLoading::Overlay(), nullptr);
  EXPECT_TRUE(pagina->gridItensNFe->isVisible());
  EXPECT_EQ(Item(kItemOleo, "NFPROD_FK_PRODUTO"), "");
}

}  // namespace
