#pragma once
// The items page of the management window ("ITENS DA NF-E") as a widget of
// its own: the items of the chosen received NF-e in a grid (the purchase-
// order sign, the supplier's code in blue, the related product in red while
// there is none, the item type in bold blue), the item-data panel ("PAINEL -
// DETALHE DO PRODUTO": product, type, purchase-order number), the panel that
// sets one type on the ticked or all items ("INFORMAÇÃO DO TIPO ITEM"), the
// product panel of the item, and the automatic relation by the supplier's
// code (Ctrl+Alt+R). Panels open over the window given as host; server steps
// run on a worker under the wait overlay.
//
// How the management window uses it:
//   pagina->SetDadosBasicos(contexto);            // at each opening
//   pagina->btnItensNFClick(nota, [&](bool ok) {  // the note page's "Itens da NF-e"
//     if (ok) mostra a página; else fica na lista });
//   pagina->Voltar = [&] { volta à lista };        // the page's "Voltar"
//
// The cost-centre allocation and the purchase-order relation of the items
// plug in through IExtensaoItens and the containers the page leaves for them
// (see below).
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "admin/DadosBasico.h"
#include "admin/PerfilUsuario.h"
#include "admin/janelas/TrabalhoJanela.h"
#include "platform/MemTable.h"
#include "windows/items/ElementosItens.h"
#include "windows/items/ItensNFe.h"
#include "windows/items/Produtos.h"

class QAction;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QVBoxLayout;

namespace itens {

class TPaginaItensNFe;
class TPainelProdutos;

// What a feature of the items page adds to it. Every hook has an empty
// default; worker hooks run on the page's worker thread and must not touch
// widgets, UI hooks run on the UI thread.
class IExtensaoItens {
 public:
  virtual ~IExtensaoItens() = default;
  // Worker: after the note's items were read (the note's shares, its
  // referenced notes ...).
  virtual void CarregaNota(const TNotaItens& nota) { (void)nota; }
  // UI: the page shows the items of `nota` (show or hide the tabs and
  // buttons of the feature, fill its grids).
  virtual void NotaCarregada(TPaginaItensNFe& pagina, const TNotaItens& nota) {
    (void)pagina;
    (void)nota;
  }
  // UI: the current item of the grid changed (its NFPROD_ID, above 0).
  virtual void ItemSelecionado(TPaginaItensNFe& pagina, const std::string& idItem) {
    (void)pagina;
    (void)idItem;
  }
  // Worker: the item-data panel is opening for item `idItem` (its shares ...).
  virtual void CarregaItem(const std::string& idItem) { (void)idItem; }
  // UI: the item-data panel is about to show for item `idItem`.
  virtual void PainelItemAberto(TPaginaItensNFe& pagina, const std::string& idItem) {
    (void)pagina;
    (void)idItem;
  }
};

class TPaginaItensNFe : public QWidget {
  Q_OBJECT

 public:
  // `janela`: the window the panels, overlays and toasts cover.
  explicit TPaginaItensNFe(QWidget* janela, QWidget* parent = nullptr);
  ~TPaginaItensNFe() override;

  // The login context and the profile (nullptr when the user has none):
  // decide the purchase-order legend and the product column (client of the
  // firm) and whether the item data may be edited (staff, or the edit right
  // of the management window).
  void SetDadosBasicos(const admin::TDadosBasico& d, const admin::TPerfilUsuario* perfil = nullptr);
  const admin::TDadosBasico& DadosBasicos() const { return controle_.DadosBasicos(); }

  // Features that plug in (not owned; they must outlive the page).
  void AdicionaExtensao(IExtensaoItens* extensao) { extensoes_.push_back(extensao); }

  // "Itens da NF-e": reads the items of `nota` (and what the features read)
  // and calls `mostrar` on the UI thread: true when the page has items to
  // show, false when the note has none (a toast says so) or no note is chosen.
  void btnItensNFClick(const TNotaItens& nota, std::function<void(bool)> mostrar);
  // The page's "Voltar".
  std::function<void()> Voltar;

  void btnEditarDadosItensClick();
  void btnGravarItemClick();
  void btnCancelarItemClick();
  void btnInformaTipoItemClick();
  void btnGravaTipoItemTodosProdutosClick();
  void Rectangle35Click();
  void btnSelecioneProdutoClick();
  // Ctrl+Alt+R: relates the unrelated items to products by the supplier's code.
  void acRelacionaItemFornecedorExecute();

  bool Trabalhando() const;
  void Aguarda();

  const TNotaItens& Nota() const { return nota_; }
  // The current item of the grid (Id empty when none).
  TItemNota ItemAtual();
  TItensNFeControle& Controle() { return controle_; }

  platform::TMemTable tableViewNFProduto;
  platform::TMemTable tableTipoItem;

  // The page.
  QLabel* lblNumeroNFe;
  QLabel* lblSerieNFe;
  QLabel* lblChaveNFe;
  QPushButton* btnEditarDadosItens;
  QPushButton* btnInformaTipoItem;
  QPushButton* Rectangle7;  // "Voltar"
  QTableView* gridItensNFe;
  QWidget* recLegendaPedido;  // the purchase-order legend (clients of the firm)
  QAction* acRelacionaItemFornecedor;

  // Where the cost-centre and purchase-order features go: buttons of the
  // page beside "Voltar", the tabs under the grid (`tbCentroCustoItem` with
  // `gridDetalheCentroCusto`'s place, `tbPedCompra` with
  // `gridDadosPedCompraRel`'s place; the tab control shows only while a
  // feature shows a tab), and the cost-centre section of the item-data panel.
  QHBoxLayout* layBotoesExtra;
  QTabWidget* tcItemDadosExtra;
  QWidget* tbCentroCustoItem;
  QWidget* tbPedCompra;
  QVBoxLayout* layCentroCustoItem;  // inside the item-data panel, empty until a feature fills it

  // The item-data panel.
  TPainelModal* PopupDetalheProduto;
  QWidget* recFundoDetalheProduto;
  QLabel* lblDetalheFornecedor;
  QLabel* lblDetalheCodFornecedor;
  QLabel* lblDetalheDescFornecedor;
  QLabel* lblDetalheCodInterno;
  QLabel* lblDetalheDescricaoProdInterno;
  QPushButton* btnSelecioneProduto;
  QComboBox* edtDetProdTipoItem;
  QLineEdit* edtNumPedCompra;
  QLineEdit* edtNumItemPedCompra;
  QPushButton* btnGravarItem;
  QPushButton* btnCancelarItem;

  // The all-items panel.
  TPainelModal* PopupInformaTipoItem;
  QComboBox* edtTipoItemTodosProdutos;
  QPushButton* btnGravaTipoItemTodosProdutos;
  QPushButton* Rectangle35;

  // The product panel of the item.
  TPainelProdutos* PopupRelacaoItens;

 private:
  void MontaPagina();
  void MontaPainelItem();
  void MontaPainelTipo();
  void gridItensNFeSelChanged();
  // Reloads the items on the worker, with the grid hidden; `depois` on the UI thread.
  void RecarregaItens(const std::string& aviso, std::function<void()> depois = {});
  void MostraProdutoInterno(const std::string& codigo, const std::string& descricao);
  void MostraExtra();

  QWidget* janela_;
  QPointer<TPainelProdutos> painelProdutos_;  // a child of the host window, which may free it first
  TItensNFeControle controle_;
  TItemNota itemPainel_;         // the item the item-data panel was opened for
  bool produtoMudou_ = false;    // the panel gave its item a product: the grid reloads when it closes
  TProdutosControle produtos_;
  TNotaItens nota_;
  std::vector<IExtensaoItens*> extensoes_;
  std::unique_ptr<ui::MemTableModel> modelo_;
  platform::TMemTable tableTipoItemProduto;
  admin::TTrabalhoJanela trabalho_;
  bool podeEditar_ = false;
};

}  // namespace itens
