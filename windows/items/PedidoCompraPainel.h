#pragma once
// The relation of items to purchase orders and to issued notes on the items
// page of the management window, as a feature of the page (IExtensaoItens):
// - the page's button "Selecionar - Pedido / NF Ref.": for the current item,
//   the panel of the supplier's purchase orders, or, for goods coming back
//   from processing to order (by CFOP), the panel of the notes the company
//   issued to the supplier, searched by the keys the note references;
// - in each panel, the list, then the chosen order's or note's items and
//   "Confirmar", which relates the item;
// - the tab "Pedido de Compra" under the items grid with the orders the
//   current item is related to (gridDadosPedCompraRel).
// Server steps run on a worker. While a panel opens, the note's items are
// read again in the background (the items grid hidden under its own
// overlay) and the item being related stays the current one; a relation
// itself leaves the grid as it is until the next read.
#include <QObject>
#include <QPointer>
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "admin/DadosBasico.h"
#include "admin/janelas/TrabalhoJanela.h"
#include "platform/MemTable.h"
#include "windows/items/NotaSaidaRelacao.h"
#include "windows/items/PaginaItensNFe.h"
#include "windows/items/PedidoCompra.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class QWidget;

namespace ui {
class MemTableGridModel;
class TLoadingPanel;
}

namespace itens {

class TPainelModal;

// The item being related, as it was when the button was pressed.
struct TItemRelacao {
  std::string Id;           // NFPROD_ID
  std::string CFOP;         // NFPROD_CFOP
  std::string Codigo;       // NFPROD_CODPROD_EMIT
  std::string Descricao;    // NFPROD_DESCPROD_EMIT
  double Quantidade = 0;    // NFPROD_QTDE
  double ValorUnitario = 0; // NFPROD_VALOR_UNITARIO
  double ValorTotal = 0;    // NFPROD_VALOR_TOTAL
};

class TPedidoCompraItens : public QObject, public IExtensaoItens {
  Q_OBJECT

 public:
  TPedidoCompraItens(TPaginaItensNFe& pagina, QWidget* janela);
  ~TPedidoCompraItens() override;

  // At each opening of the window: the context and whether the user may
  // relate items. The controls show for clients of the firm.
  void SetDadosBasicos(const admin::TDadosBasico& d, bool podeEditar);

  bool Trabalhando() const { return trabalho_.EmExecucao() || releitura_.EmExecucao() || leituraAtiva_; }
  void Aguarda();

  // IExtensaoItens.
  void CarregaNota(const TNotaItens& nota) override;
  void NotaCarregada(TPaginaItensNFe& pagina, const TNotaItens& nota) override;
  void ItemSelecionado(TPaginaItensNFe& pagina, const std::string& idItem) override;

  // Handlers.
  void btnSelPedidoNotasClick();
  void btnPesqPedidoCompraClick();
  void GridPedCompraCellDblClick();
  void btnConfirmaItemPedidoClick();
  void btnVoltarClick();
  void Rectangle45Click();  // close symbol of the order panel
  void btnPesqNotaSaidaClick();
  void gridNotaEmitidaCellDblClick();
  void btnConfirmaRelacaoItemNFSaidaClick();
  void btnVoltaListaNotasEntradaClick();
  void Rectangle50Click();  // close symbol of the issued-notes panel

  const TItemRelacao& ItemRelacao() const { return item_; }

  // Tables.
  platform::TMemTable tableListaPedidoCompra;
  platform::TMemTable tableItemPedCompra;
  platform::TMemTable tableViewPedCompra;
  platform::TMemTable tableNFSaida;
  platform::TMemTable tableItensNFeSaida;
  platform::TMemTable tableNFRef;

  // The page.
  QPushButton* btnSelPedidoNotas;
  QTableView* gridDadosPedCompraRel;

  // The order panel.
  TPainelModal* PopupPedCompra;
  QLabel* lblTituloPedidoCompra;
  QStackedWidget* tbcPedCompra;
  QWidget* tbListaPedido;
  QWidget* tbItensPedido;
  QLineEdit* edtPesquisaPedidoCompra;
  QPushButton* btnPesqPedidoCompra;
  QTableView* GridPedCompra;
  QLabel* lblNumeroPedido;
  QLabel* lblDataPedido;
  QLabel* lblValorPedido;
  QLabel* lblItemNotaPedido;
  QLineEdit* edtQtdeItemPedido;
  QLineEdit* edtVrUnitItemPedido;
  QLineEdit* edtVrTotalItemPedido;
  QTableView* gridItemPedCompra;
  QPushButton* btnConfirmaItemPedido;
  QPushButton* btnVoltar;

  // The issued-notes panel.
  TPainelModal* PopupNotasSaida;
  QLabel* lblTituloNotasEmitidas;
  QStackedWidget* tbcNotasSaida;
  QWidget* tbListaNotasSaida;
  QWidget* tbItensNotaSaida;
  QPlainTextEdit* edtPesqNotaSaida;
  QComboBox* edtCampoPesqNotasSaidas;
  QPushButton* btnPesqNotaSaida;
  QTableView* gridNotaEmitida;
  QLabel* lblNumeroNotaSaida;
  QLabel* lblDataNotaSaida;
  QLabel* lblValorNotaSaida;
  QLabel* lblChaveNotaSaida;
  QLabel* lblItemNotaSaida;
  QLineEdit* edtQtdeItemSaida;
  QLineEdit* edtVrUnitItemSaida;
  QLineEdit* edtVrTotalItemSaida;
  QTableView* gridItemNFSaida;
  QPushButton* btnConfirmaRelacaoItemNFSaida;
  QPushButton* btnVoltaListaNotasEntrada;

 private:
  void MontaPagina();
  void MontaPainelPedidos();
  void MontaPainelNotas();
  // The item label and the three read-only fields of an items page.
  void MostraItem(QLabel* rotulo, QLineEdit* qtde, QLineEdit* unitario, QLineEdit* total);
  // Reads the orders of item `idItem` on a worker of its own, without the
  // overlay (the latest item asked for wins).
  void LePedidosItem(const std::string& idItem);
  // When a panel opens: the note's items read again on a worker of their own
  // ("aguarde. atualizando itens..." over the page, the items grid hidden),
  // then, on the UI thread, the item being related made current again.
  void AtualizaItens();
  void MostraItens(const platform::TMemTable& lidos);
  void FimAtualizaItens();
  void Relacionado(bool ok, const char* erro, TPainelModal* painel, QPushButton* confirmar, int atrasoMs);

  TPaginaItensNFe& pagina_;
  QWidget* janela_;
  TPedidoCompraControle pedidos_;
  TNotaSaidaRelacaoControle saidas_;
  TNotaItens nota_;
  TItemRelacao item_;
  std::string cnpjDestinatario_;
  bool cliente_ = false;
  platform::TMemTable lidoRef_;  // read by the page's worker
  std::unique_ptr<ui::MemTableGridModel> modeloRel_, modeloPedidos_, modeloItensPedido_, modeloNotas_,
      modeloItensNota_;
  admin::TTrabalhoJanela trabalho_;
  // The re-read of the items while a panel opens, beside the panel's own steps.
  admin::TTrabalhoJanela releitura_;
  std::unique_ptr<ui::TLoadingPanel> avisoItens_;
  // The quiet read of an item's orders.
  std::thread leitura_;
  std::atomic<bool> leituraAtiva_{false};
  std::string leituraPendente_;
};

}  // namespace itens
