// The relation of items to purchase orders and issued notes on the items page
// of demo notes, offscreen, against the real stand-in: the orders of the
// current item in the tab under the grid, the order panel (search, the
// order's items, the note's quantity and unit value with their decimals, the
// relation and a second one kept beside it, the items read again while the panel opens), and the
// issued-notes panel opened by a return CFOP with the referenced keys.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <string>
#include <vector>

#include "JanelasItensTeste.h"
#include "platform/IniFile.h"
#include "ui/Dialogs.h"
#include "windows/items/PaginaItensNFe.h"
#include "windows/items/PedidoCompraPainel.h"

namespace {

using itens::TPedidoCompraItens;
using namespace itensteste;

class PedidosNaPagina : public PaginaItensFixture {
 protected:
  void SetUp() override {
    PaginaItensFixture::SetUp();
    pedidos = new TPedidoCompraItens(*pagina, janela.get());
    pagina->SetDadosBasicos(Cliente(), perfil.get());
    pedidos->SetDadosBasicos(Cliente(), true);
    janela->show();
  }
  bool Trabalhando() const override { return pagina->Trabalhando() || pedidos->Trabalhando(); }
  void Seleciona(int linha) {
    pagina->gridItensNFe->selectRow(linha);
    Espera();
  }
  static std::vector<std::string> Relacoes(int item) {
    platform::TMemTable t;
    TRestEntityTrelvano rest("", "", false);
    rest.get(t, "SELECT * FROM PED_COMPRA_REL WHERE PCREL_FK_NFEPROD = " + std::to_string(item) + " ORDER BY PCREL_ID");
    std::vector<std::string> v;
    if (t.Active() && t.FindField("PCREL_FK_PCPROD"))
      for (t.First(); !t.Eof(); t.Next()) v.push_back(t.FieldByName("PCREL_FK_PCPROD").AsString());
    return v;
  }
  static std::string Celula(QTableView* g, int linha, int coluna) {
    return g->model()->index(linha, coluna).data().toString().toStdString();
  }
  // Relates the current item to row `linha` of the chosen order's items.
  void Confirma(int linha) {
    pedidos->gridItemPedCompra->selectRow(linha);
    pedidos->btnConfirmaItemPedidoClick();
    Espera();
    ASSERT_TRUE(EsperaAte([&] { return !pedidos->PopupPedCompra->Aberto(); }));
  }
  // Opens the order panel for the current item and the order of row `linha`.
  void EscolhePedido(int linha) {
    pedidos->btnSelPedidoNotasClick();
    Espera();
    ASSERT_TRUE(pedidos->PopupPedCompra->Aberto());
    pedidos->GridPedCompra->selectRow(linha);
    pedidos->GridPedCompraCellDblClick();
    Espera();
    ASSERT_EQ(pedidos->tbcPedCompra->currentWidget(), pedidos->tbItensPedido);
  }
  int LinhaAtual() { return pagina->tableViewNFProduto.RecNo() - 1; }

  TPedidoCompraItens* pedidos = nullptr;
};

TEST_F(PedidosNaPagina, RelacaoComPedidoENovaRelacao) {
  // The oil item with a quantity of three decimals and a unit value of three.
  Executa("UPDATE NFE_PROD SET NFPROD_QTDE = 45.678, NFPROD_VALOR_UNITARIO = 5.899, NFPROD_VALOR_TOTAL = 269.45 "
          "WHERE NFPROD_ID = 9103");
  Abre(NotaHoje());
  EXPECT_FALSE(pedidos->btnSelPedidoNotas->isHidden());
  EXPECT_TRUE(pagina->tcItemDadosExtra->isTabVisible(1));
  // The rice item is related to order PC-2025-014; the oil item to none.
  Seleciona(0);
  EXPECT_FALSE(pedidos->gridDadosPedCompraRel->isHidden());
  ASSERT_EQ(pedidos->gridDadosPedCompraRel->model()->rowCount(), 1);
  EXPECT_EQ(Celula(pedidos->gridDadosPedCompraRel, 0, 0), "PC-2025-014");
  Seleciona(2);
  EXPECT_TRUE(pedidos->gridDadosPedCompraRel->isHidden());

  // The supplier's open orders, then the search by number. Meanwhile the
  // note's items are read again under the page's own overlay.
  pedidos->btnSelPedidoNotasClick();
  EXPECT_TRUE(pagina->gridItensNFe->isHidden());
  auto* aviso = pagina->findChild<QLabel*>("Mensagem");
  ASSERT_NE(aviso, nullptr);
  EXPECT_EQ(aviso->text().toStdString(), "aguarde. atualizando itens...");
  Espera();
  EXPECT_FALSE(pagina->gridItensNFe->isHidden());
  EXPECT_EQ(pagina->findChild<QLabel*>("Mensagem"), nullptr);
  ASSERT_EQ(LinhaAtual(), 2);
  ASSERT_TRUE(pedidos->PopupPedCompra->Aberto());
  EXPECT_EQ(pedidos->lblTituloPedidoCompra->text().toStdString(),
            "PEDIDO COMPRA - [ ATACADISTA SERRANA DE ALIMENTOS LTDA ]");
  EXPECT_EQ(pedidos->tbcPedCompra->currentWidget(), pedidos->tbListaPedido);
  ASSERT_EQ(pedidos->GridPedCompra->model()->rowCount(), 2);
  pedidos->edtPesquisaPedidoCompra->setText("019");
  pedidos->btnPesqPedidoCompraClick();
  Espera();
  ASSERT_EQ(pedidos->GridPedCompra->model()->rowCount(), 1);
  pedidos->GridPedCompra->selectRow(0);
  pedidos->GridPedCompraCellDblClick();
  Espera();
  ASSERT_EQ(pedidos->tbcPedCompra->currentWidget(), pedidos->tbItensPedido);
  EXPECT_EQ(pedidos->lblNumeroPedido->text().toStdString(), "PC-2025-019");
  EXPECT_EQ(pedidos->lblItemNotaPedido->text().toStdString(), "OL-900 - OLEO DE SOJA REFINADO 900 ML CAIXA 20 UN");
  // The note's quantity and unit value with the decimals they have.
  EXPECT_EQ(pedidos->edtQtdeItemPedido->text().toStdString(), "45,678");
  EXPECT_EQ(pedidos->edtVrUnitItemPedido->text().toStdString(), "5,899");
  EXPECT_EQ(pedidos->edtVrTotalItemPedido->text().toStdString(), "269,45");
  ASSERT_EQ(pedidos->gridItemPedCompra->model()->rowCount(), 2);
  // The order's items as the ERP keeps them, without a balance of our own.
  std::vector<std::string> cabecalhos;
  for (int col = 0; col < pedidos->gridItemPedCompra->model()->columnCount(); ++col)
    cabecalhos.push_back(
        pedidos->gridItemPedCompra->model()->headerData(col, Qt::Horizontal).toString().toStdString());
  EXPECT_EQ(cabecalhos, (std::vector<std::string>{"PCPROD_ID", "PCPROD_FK_PC", "PCPROD_COD_PRODUTO",
                                                  "PCPROD_DESC_PRODUTO", "Quantidade", "PCPROD_VALOR_UNITARIO",
                                                  "PCPROD__VALOR_TOTAL"}));
  // "Voltar" goes back to the list with the search emptied.
  pedidos->btnVoltarClick();
  EXPECT_EQ(pedidos->tbcPedCompra->currentWidget(), pedidos->tbListaPedido);
  EXPECT_TRUE(pedidos->edtPesquisaPedidoCompra->text().isEmpty());
  pedidos->Rectangle45Click();
  EXPECT_FALSE(pedidos->PopupPedCompra->Aberto());

  // Related to the order's first item; the grid is not read again by the relation.
  EscolhePedido(1);
  Confirma(0);
  EXPECT_EQ(UltimoAviso(), "Produto relacionado com sucesso!");
  EXPECT_EQ(Relacoes(kItemOleo), (std::vector<std::string>{"9663"}));
  ASSERT_EQ(LinhaAtual(), 2);
  EXPECT_EQ(pagina->tableViewNFProduto.FieldByName("NFPROD_ID").AsInteger(), kItemOleo);
  EXPECT_EQ(pagina->tableViewNFProduto.FieldByName("TOTALPEDIDO").AsInteger(), 0);

  // Opening the panel again reads the items again, the item still current.
  EscolhePedido(1);
  EXPECT_FALSE(pagina->gridItensNFe->isHidden()) << "the grid shows again after the read";
  ASSERT_EQ(LinhaAtual(), 2);
  EXPECT_EQ(pagina->tableViewNFProduto.FieldByName("NFPROD_ID").AsInteger(), kItemOleo);
  EXPECT_EQ(pagina->tableViewNFProduto.FieldByName("TOTALPEDIDO").AsInteger(), 1);
  EXPECT_EQ(pagina->tableViewNFProduto.FieldByName("INFOPEDIDO").AsString(), "PC-2025-019 - 0001");
  EXPECT_EQ(Celula(pedidos->gridDadosPedCompraRel, 0, 0), "PC-2025-019");

  // Another item of the order: a second relation row beside the first.
  Confirma(1);
  EXPECT_EQ(UltimoAviso(), "Produto relacionado com sucesso!");
  EXPECT_EQ(Relacoes(kItemOleo), (std::vector<std::string>{"9663", "9664"}));
  EXPECT_EQ(Item(kItemOleo, "NFPROD_NUM_ITEM_PED"), "0002");

  // A refused relation row (to an item of the other order) is reported and
  // leaves the item as it was.
  {
    testsupport::RecusaNoBanco recusa(Servidor().dataDir(), "INSERT", "PED_COMPRA_REL");
    EscolhePedido(0);
    Confirma(1);
    EXPECT_EQ(UltimoAviso(), "Erro ao relacionar o pedido com o item da NF-e.\r");
  }
  EXPECT_EQ(Relacoes(kItemOleo), (std::vector<std::string>{"9663", "9664"}));
  EXPECT_EQ(Item(kItemOleo, "NFPROD_NUM_ITEM_PED"), "0002");
  EXPECT_TRUE(pedidos->btnConfirmaItemPedido->isEnabled());
}

TEST_F(PedidosNaPagina, ProdutoRecusadoENenhumItem) {
  Abre(NotaHoje());
  Seleciona(3);
  platform::TMemIniFile ini(home.path() / "cliente.ini");
  ini.WriteString("CLIENTE", "EMPRESA_PRODUTO_PEDIDO", "2");
  ini.WriteString("CLIENTE", "PRODUTO_PEDIDO_RECUSADO", "1004");
  ini.UpdateFile();
  EscolhePedido(1);
  pedidos->gridItemPedCompra->selectRow(1);  // product 1004
  pedidos->btnConfirmaItemPedidoClick();
  EXPECT_EQ(UltimoAviso(), "Item não disponível, aguardando alteração do pedido de compra no Protheus.\r");
  EXPECT_TRUE(Relacoes(kItemAcucar).empty());
  pedidos->tableItemPedCompra.EmptyDataSet();
  pedidos->btnConfirmaItemPedidoClick();
  EXPECT_EQ(UltimoAviso(), "Nenhum item selecionado!.\r");
}

TEST_F(PedidosNaPagina, RelacaoComNotaEmitidaPeloCFOPDeRetorno) {
  itens::TNotaItens retorno;
  retorno.Id = std::to_string(ids::kNFeRetorno);
  retorno.Numero = "1187";
  retorno.CNPJEmitente = Valor("SELECT NFE_CNPJ_EMIT FROM NFE WHERE NFE_ID = 9004", "NFE_CNPJ_EMIT");
  retorno.RazaoEmitente = "INDUSTRIA CAPIXABA DE USINAGEM LTDA";
  const std::string chave = Valor("SELECT NFSAIDA_CHAVE FROM NF_SAIDA WHERE NFSAIDA_ID = 9001", "NFSAIDA_CHAVE");
  Abre(retorno);

  // CFOP 5902: the notes issued to the supplier, searched by the referenced key.
  Seleciona(0);
  pedidos->btnSelPedidoNotasClick();
  Espera();
  ASSERT_TRUE(pedidos->PopupNotasSaida->Aberto());
  EXPECT_FALSE(pedidos->PopupPedCompra->Aberto());
  EXPECT_EQ(pedidos->lblTituloNotasEmitidas->text().toStdString(),
            "[ NOTAS EMITIDAS PARA: INDUSTRIA CAPIXABA DE USINAGEM LTDA ]");
  EXPECT_EQ(pedidos->edtPesqNotaSaida->toPlainText().toStdString(), chave + ";");
  EXPECT_EQ(pedidos->edtCampoPesqNotasSaidas->currentText().toStdString(), "Chave NF-e");
  ASSERT_EQ(pedidos->gridNotaEmitida->model()->rowCount(), 1);
  EXPECT_EQ(Celula(pedidos->gridNotaEmitida, 0, 0), "1546");
  // By a number that is not the note's: nothing.
  pedidos->edtPesqNotaSaida->setPlainText("1547");
  pedidos->edtCampoPesqNotasSaidas->setCurrentIndex(0);
  pedidos->btnPesqNotaSaidaClick();
  Espera();
  EXPECT_EQ(pedidos->gridNotaEmitida->model()->rowCount(), 0);
  pedidos->edtPesqNotaSaida->setPlainText(";1546");
  pedidos->btnPesqNotaSaidaClick();
  Espera();
  ASSERT_EQ(pedidos->gridNotaEmitida->model()->rowCount(), 1);

  pedidos->gridNotaEmitida->selectRow(0);
  pedidos->gridNotaEmitidaCellDblClick();
  Espera();
  ASSERT_EQ(pedidos->tbcNotasSaida->currentWidget(), pedidos->tbItensNotaSaida);
  EXPECT_EQ(pedidos->lblNumeroNotaSaida->text().toStdString(), "1546");
  EXPECT_EQ(pedidos->lblChaveNotaSaida->text().toStdString(), chave);
  ASSERT_EQ(pedidos->gridItemNFSaida->model()->rowCount(), 1);
  EXPECT_EQ(Celula(pedidos->gridItemNFSaida, 0, 0), "BR-1045-25");
  pedidos->gridItemNFSaida->selectRow(0);
  pedidos->btnConfirmaRelacaoItemNFSaidaClick();
  Espera();
  EXPECT_EQ(UltimoAviso(), "Produto relacionado com sucesso!");
  ASSERT_TRUE(EsperaAte([&] { return !pedidos->PopupNotasSaida->Aberto(); }));
  EXPECT_TRUE(pedidos->edtPesqNotaSaida->toPlainText().isEmpty());
  EXPECT_EQ(Item(kItemRetorno, "NFPROD_FK_PRODUTO"), "9407");
  ASSERT_EQ(LinhaAtual(), 0);
  // The panel opened again shows the item with its product.
  pedidos->btnSelPedidoNotasClick();
  Espera();
  ASSERT_TRUE(pedidos->PopupNotasSaida->Aberto());
  ASSERT_EQ(LinhaAtual(), 0);
  EXPECT_EQ(pagina->tableViewNFProduto.FieldByName("PRODUTOINTERNO").AsString(),
            "BR-1045-25  |  BARRA REDONDA ACO SAE 1045 D 1 POL");
  pedidos->Rectangle50Click();

  // CFOP 5124: the order panel (the supplier has no order).
  Seleciona(1);
  pedidos->btnSelPedidoNotasClick();
  Espera();
  ASSERT_TRUE(pedidos->PopupPedCompra->Aberto());
  EXPECT_EQ(pedidos->GridPedCompra->model()->rowCount(), 0);
  pedidos->Rectangle45Click();

  // An issued item whose code is no product of the company: the error, nothing written.
  Executa("UPDATE NF_SAIDA_PROD SET NFSPROD_COD_ITEM = 'SEM-PRODUTO' WHERE NFSPROD_FK_NFSIDA = 9001");
  Executa("UPDATE NFE_PROD SET NFPROD_CFOP = '6902' WHERE NFPROD_ID = 9132");
  Abre(retorno);
  Seleciona(1);
  pedidos->btnSelPedidoNotasClick();
  Espera();
  ASSERT_TRUE(pedidos->PopupNotasSaida->Aberto());
  pedidos->gridNotaEmitida->selectRow(0);
  pedidos->gridNotaEmitidaCellDblClick();
  Espera();
  pedidos->btnConfirmaRelacaoItemNFSaidaClick();
  Espera();
  EXPECT_EQ(UltimoAviso(), "Erro ao relacionar item NF-e saída com item da NF-e Entrada.\r");
  EXPECT_EQ(Item(kItemUsinagem, "NFPROD_FK_PRODUTO"), "");
}

TEST_F(PedidosNaPagina, UsuarioQueNaoEClienteNaoVe) {
  auto d = Cliente();
  d.UsuarioClientePelm = false;
  pagina->SetDadosBasicos(d, nullptr);
  pedidos->SetDadosBasicos(d, false);
  Abre(NotaHoje());
  EXPECT_TRUE(pedidos->btnSelPedidoNotas->isHidden());
  EXPECT_FALSE(pagina->tcItemDadosExtra->isTabVisible(1));
}

}  // namespace
