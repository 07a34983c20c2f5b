// Renders the items page of a demo note (with its item-data panel open, and
// with the purchase-order panel of an item open), the item-relation window
// (list and data pages) and the stock-control window (list and product
// panel) to pictures. With TRELVANO_CAPTURA=<prefix> they are kept as
// <prefix>-itens-pagina.png, -itens-painel.png, -itens-pedido.png,
// -relacao-lista.png, -relacao-dados.png, and the stock-control window's
// -estoque-lista.png and -estoque-painel.png (see the README's development
// notes for the command that takes them under Xvfb).
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QTableView>
#include <QTabWidget>
#include <QLineEdit>
#include <QListView>
#include <QVBoxLayout>

#include "JanelasItensTeste.h"
#include "ui/Dialogs.h"
#include "windows/items/ControleEstoque.h"
#include "windows/items/PainelProdutos.h"
#include "windows/items/PaginaItensNFe.h"
#include "windows/items/PedidoCompraPainel.h"
#include "windows/items/RelacaoItens.h"

namespace {

using namespace itensteste;

class CapturaItens : public JanelaItensFixture {
 protected:
  static void Guarda(QWidget& janela, const char* nome) {
    const QImage imagem = janela.grab().toImage();
    EXPECT_EQ(imagem.size(), QSize(1280, 800));
    if (const QByteArray prefixo = qgetenv("TRELVANO_CAPTURA"); !prefixo.isEmpty()) {
      EXPECT_TRUE(imagem.save(QString::fromLocal8Bit(prefixo) + "-" + nome + ".png", "PNG"));
    }
  }
};

TEST_F(CapturaItens, PaginaDeItensERelacaoDeItens) {
  ui::TDialogRecorder dialogos;
  const auto perfil = Perfil();
  {
    auto* layout = new QVBoxLayout(janela.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* pagina = new itens::TPaginaItensNFe(janela.get(), janela.get());
    layout->addWidget(pagina);
    pagina->SetDadosBasicos(Cliente(), perfil.get());
    janela->show();
    const itens::TNotaItens nota = NotaHoje();
    bool pronto = false;
    pagina->btnItensNFClick(nota, [&](bool ok) { pronto = ok; });
    ASSERT_TRUE(EsperaAte([&] { return pronto && !pagina->Trabalhando(); }));
    pagina->gridItensNFe->selectRow(1);
    Guarda(*janela, "itens-pagina");
    pagina->btnEditarDadosItensClick();
    ASSERT_TRUE(EsperaAte([&] { return !pagina->Trabalhando() && pagina->PopupDetalheProduto->Aberto(); }));
    Guarda(*janela, "itens-painel");
    pagina->btnCancelarItemClick();
    // The supplier's orders for the current item, once the items were read again.
    auto* pedidos = new itens::TPedidoCompraItens(*pagina, janela.get());
    pedidos->SetDadosBasicos(Cliente(), true);
    pronto = false;
    pagina->btnItensNFClick(nota, [&](bool ok) { pronto = ok; });
    ASSERT_TRUE(EsperaAte([&] { return pronto && !pagina->Trabalhando() && !pedidos->Trabalhando(); }));
    pagina->gridItensNFe->selectRow(2);
    pedidos->btnSelPedidoNotasClick();
    ASSERT_TRUE(EsperaAte([&] { return !pedidos->Trabalhando() && !pagina->Trabalhando(); }));
    EXPECT_TRUE(pedidos->PopupPedCompra->Aberto());
    Guarda(*janela, "itens-pedido");
    pedidos->Rectangle45Click();
  }
  {
    itens::TfrmRelacaoItens j([&] { return perfil.get(); });
    j.lblCopyright->setText("© 2025 Trelvano Sistemas Fiscais. Todos os direitos reservados.");
    j.ChamaForm(Cliente());
    j.resize(1280, 800);
    j.btnSearchClick();
    ASSERT_TRUE(EsperaAte([&] { return !j.Trabalhando() && j.GridListaItens->model()->rowCount() == 11; }));
    Guarda(j, "relacao-lista");
    j.GridListaItens->selectRow(5);  // 2001, with its supplier's code
    j.btnEditarClick();
    ASSERT_TRUE(EsperaAte([&] { return !j.Trabalhando() && j.tcRelacaoItens->currentWidget() == j.tbDados; }));
    Guarda(j, "relacao-dados");
    j.close();
  }
  {
    itens::TfrmControleEstoque j([&] { return perfil.get(); });
    j.lblCopyright->setText("© 2025 Trelvano Sistemas Fiscais. Todos os direitos reservados.");
    j.Prepara(Cliente());
    j.resize(1280, 800);
    j.show();
    ASSERT_TRUE(EsperaAte([&] { return !j.Trabalhando() && j.ListView->model()->rowCount() == 7; }));
    Guarda(j, "estoque-lista");
    j.ListViewItemClickEx(1, true);
    j.PopupPesquisaItens->edtPesquisaProduto->setText("100");
    j.PopupPesquisaItens->btnPesquisaProdutosClick();
    ASSERT_TRUE(EsperaAte([&] { return !j.Trabalhando(); }));
    Guarda(j, "estoque-painel");
    j.PopupPesquisaItens->Fecha();
    j.close();
  }
  EXPECT_TRUE(dialogos.Texts().empty());
}

}  // namespace
