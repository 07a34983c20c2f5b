// The cost centres and purchase orders of the management window's items
// page, offscreen, against the real stand-in: a demo client user opens the
// items of a received note, shares an item between two cost centres, gives
// one cost centre to all the note's items and relates an item to a purchase
// order.
#include "windows/manager/CentroCustoGerenciar.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>

#include "JanelaGerenciarTeste.h"
#include "support/CentralRows.h"
#include "windows/items/PaginaItensNFe.h"
#include "windows/items/PedidoCompraPainel.h"
#include "windows/items/RateioCentroCustoPainel.h"
#include "windows/manager/ItensGerenciar.h"

using namespace gerenciar;
using apptest::EsperaAte;

namespace {

class CentroCustoNaJanela : public gerenciarteste::JanelaGerenciar {
 protected:
  static int Conta(const std::string& deOnde) {
    const std::string n = testsupport::LeValor("SELECT COUNT(*) AS N FROM " + deOnde, "N");
    return n.empty() ? -1 : std::stoi(n);
  }
};

TEST_F(CentroCustoNaJanela, ClienteRateiaItensERelacionaPedido) {
  auto& j = Abre();
  itens::TPaginaItensNFe* pagina = PaginaItensDe(j);
  ASSERT_NE(pagina, nullptr);
  auto* rateio = pagina->findChild<itens::TRateioCentroCustoItens*>();
  auto* pedidos = pagina->findChild<itens::TPedidoCompraItens*>();
  ASSERT_NE(rateio, nullptr);
  ASSERT_NE(pedidos, nullptr);
  const auto espera = [&] {
    ASSERT_TRUE(EsperaAte([&] { return !pagina->Trabalhando() && !rateio->Trabalhando() && !pedidos->Trabalhando(); }));
  };
  // The window's rules for a client of the firm whose company shares by percentage.
  EXPECT_FALSE(rateio->btnInfoCentroCustoTodosItens->isHidden());
  EXPECT_TRUE(rateio->btnInfoCentroCustoTodosItens->isEnabled());
  EXPECT_FALSE(pedidos->btnSelPedidoNotas->isHidden());

  j.edtSituacaoManifestoNfe->setCurrentIndex(0);
  j.edtSituacaoNFe->setCurrentIndex(0);
  Pesquisa(j, j.btnPesquisaNFe, j.gridNFe);
  Seleciona(j.Controle().tableNotaFiscal, "NFE_ID", 9001);
  j.btnItensNF->click();
  espera();
  ASSERT_EQ(j.PaginaAtual(), TPagina::tbItensNFe);
  EXPECT_FALSE(pagina->tcItemDadosExtra->isHidden());

  // The sugar item shared 70 / 30 between two cost centres.
  pagina->gridItensNFe->selectRow(3);
  pagina->btnEditarDadosItensClick();
  espera();
  ASSERT_TRUE(pagina->PopupDetalheProduto->Aberto());
  ASSERT_FALSE(rateio->grpCentroCustoItem->isHidden());
  for (const auto& [centro, valor] : {std::pair<const char*, double>{"COMERCIAL", 70}, {"ADMINISTRATIVO", 30}}) {
    rateio->btnAddProdCentroCustoClick();
    espera();
    ASSERT_TRUE(rateio->PopupCentroCustoItem->Aberto());
    rateio->edtListaCentroCusto->setCurrentText(centro);
    rateio->edtVrCentroCusto->setValue(valor);
    rateio->btnSalvaCentroCustoClick();
    espera();
  }
  EXPECT_EQ(Conta("NFE_PROD_CENTRO_CUSTO WHERE NFPRODCC_FK_NFPROD = 9104"), 2);
  EXPECT_EQ(rateio->gridCentroCustoProduto->model()->rowCount(), 2);
  pagina->btnCancelarItemClick();
  EXPECT_EQ(rateio->gridDetalheCentroCusto->model()->rowCount(), 2);

  // The oil item related to order PC-2025-019, item 0001.
  pagina->gridItensNFe->selectRow(2);
  espera();
  pedidos->btnSelPedidoNotasClick();
  espera();
  ASSERT_TRUE(pedidos->PopupPedCompra->Aberto());
  pedidos->GridPedCompra->selectRow(1);
  pedidos->GridPedCompraCellDblClick();
  espera();
  pedidos->gridItemPedCompra->selectRow(0);
  pedidos->btnConfirmaItemPedidoClick();
  espera();
  EXPECT_EQ(TextoDoToast(), "Produto relacionado com sucesso!");
  EXPECT_EQ(Conta("PED_COMPRA_REL WHERE PCREL_FK_NFEPROD = 9103 AND PCREL_FK_PCPROD = 9663"), 1);
  ASSERT_TRUE(EsperaAte([&] { return !pedidos->PopupPedCompra->Aberto(); }));

  // One cost centre for every item of the note.
  rateio->btnInfoCentroCustoTodosItensClick();
  espera();
  ASSERT_TRUE(rateio->PopupCentroCustoUnico->Aberto());
  rateio->edtCentroCustoUnico->setCurrentText("MANUTENÇÃO");
  rateio->Rectangle39Click();
  espera();
  EXPECT_EQ(dialogos_.Texts().back(), "Centro de custo gravado com sucesso!");
  EXPECT_EQ(Conta("NFE_PROD_CENTRO_CUSTO WHERE NFPRODCC_FK_NFPROD BETWEEN 9101 AND 9104"), 4);
  EXPECT_EQ(Conta("NFE_PROD_CENTRO_CUSTO WHERE NFPRODCC_FK_NFPROD BETWEEN 9101 AND 9104 AND NFPRODCC_VALOR = 100 "
                  "AND NFPRODCC_FK_CENTRO_CUSTO = 9554"),
            4);

  // Back to the list; the window closes.
  pagina->Rectangle7->click();
  EXPECT_EQ(j.PaginaAtual(), TPagina::tbNFe);
  EXPECT_TRUE(j.recMenu->isEnabled());
}

TEST_F(CentroCustoNaJanela, FuncionarioSemSerClienteNaoVe) {
  auto& j = Abre(true);
  itens::TPaginaItensNFe* pagina = PaginaItensDe(j);
  auto* rateio = pagina->findChild<itens::TRateioCentroCustoItens*>();
  auto* pedidos = pagina->findChild<itens::TPedidoCompraItens*>();
  ASSERT_NE(rateio, nullptr);
  EXPECT_TRUE(rateio->btnInfoCentroCustoTodosItens->isHidden());
  EXPECT_TRUE(pedidos->btnSelPedidoNotas->isHidden());
}

}  // namespace
