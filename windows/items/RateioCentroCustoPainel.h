#pragma once
// The cost-centre allocation on the items page of the management window, as
// a feature of the page (IExtensaoItens):
// - in the item-data panel, the item's shares (gridCentroCustoProduto) with
//   their total, the add button that opens the share editor and the remove
//   button;
// - the share editor ("Informando Centro de Custo"): the cost centre and the
//   percentage or quantity, and a page to create a cost centre on the spot;
// - the page's button "Informar um centro de custo para todos os itens." and
//   its panel, which gives one cost centre to every item;
// - the tab "Centro de Custo" under the items grid with the current item's
//   shares (gridDetalheCentroCusto).
// Server steps run on a worker under the wait overlay; tables that a grid
// shows are filled on the UI thread.
#include <QObject>
#include <functional>
#include <memory>
#include <string>

#include "admin/DadosBasico.h"
#include "admin/janelas/TrabalhoJanela.h"
#include "platform/MemTable.h"
#include "windows/items/PaginaItensNFe.h"
#include "windows/items/RateioCentroCusto.h"

class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class QWidget;

namespace ui {
class MemTableGridModel;
}

namespace itens {

class TPainelModal;

class TRateioCentroCustoItens : public QObject, public IExtensaoItens {
  Q_OBJECT

 public:
  // Builds its controls into `pagina` and its panels over `janela`.
  TRateioCentroCustoItens(TPaginaItensNFe& pagina, QWidget* janela);
  ~TRateioCentroCustoItens() override;

  // At each opening of the window: the context; whether the all-items
  // button shows (a client of the firm whose company has an allocation
  // kind) and whether the user may write shares.
  void SetDadosBasicos(const admin::TDadosBasico& d, bool todosItensVisivel, bool podeEditar);

  bool Trabalhando() const { return trabalho_.EmExecucao(); }
  void Aguarda() { trabalho_.Aguarda(); }
  TRateioCentroCustoControle& Controle() { return controle_; }

  // IExtensaoItens.
  void CarregaNota(const TNotaItens& nota) override;
  void NotaCarregada(TPaginaItensNFe& pagina, const TNotaItens& nota) override;
  void ItemSelecionado(TPaginaItensNFe& pagina, const std::string& idItem) override;
  void CarregaItem(const std::string& idItem) override;
  void PainelItemAberto(TPaginaItensNFe& pagina, const std::string& idItem) override;

  // Handlers.
  void btnAddProdCentroCustoClick();
  void btnSalvaCentroCustoClick();
  void btnCancelaEditCentroCustoClick();
  void btnFechaPopupCentroCustoItemClick();
  void btnDetProdRemoveCentroCustoClick();
  void btnAddCentroCustoClick();
  void Rectangle28Click();  // "Salvar" of the new cost centre
  void Rectangle29Click();  // "Cancelar" of the new cost centre
  void btnInfoCentroCustoTodosItensClick();
  void Rectangle39Click();  // "Gravar" of the all-items panel
  void Rectangle40Click();  // "Voltar" of the all-items panel

  // Tables.
  platform::TMemTable tableCentroCusto;
  platform::TMemTable tableViewNFProdCentroCusto;
  platform::TMemTable tableExibeCentroCusto;

  // The page.
  QPushButton* btnInfoCentroCustoTodosItens;
  QTableView* gridDetalheCentroCusto;

  // The cost-centre section of the item-data panel.
  QGroupBox* grpCentroCustoItem;
  QTableView* gridCentroCustoProduto;
  QLabel* lblTotalCentroCusto;
  QPushButton* btnAddProdCentroCusto;
  QPushButton* btnDetProdRemoveCentroCusto;

  // The share editor.
  TPainelModal* PopupCentroCustoItem;
  QLabel* lblFornecedorCentroCusto;
  QLabel* lblProdutoCentroCusto;
  QStackedWidget* tbcCentroCusto;
  QWidget* tbRateioCentroCusto;
  QWidget* tbNovoCentroCusto;
  QComboBox* edtListaCentroCusto;
  QPushButton* btnAddCentroCusto;
  QLabel* lblValorCentroCusto;
  QDoubleSpinBox* edtVrCentroCusto;
  QPushButton* btnSalvaCentroCusto;
  QPushButton* btnCancelaEditCentroCusto;
  QLineEdit* edtCodCC;
  QLineEdit* edtNomeCC;
  QPushButton* Rectangle28;
  QPushButton* Rectangle29;

  // The all-items panel.
  TPainelModal* PopupCentroCustoUnico;
  QComboBox* edtCentroCustoUnico;
  QPushButton* Rectangle39;
  QPushButton* Rectangle40;

 private:
  void MontaPagina();
  void MontaSecaoItem();
  void MontaEditor();
  void MontaTodosItens();
  // The cost centres of `lista` in the choice list (descriptions, none chosen).
  void PreencheCentros(QComboBox* lista);
  // CC_ID of the entry chosen in a list filled by PreencheCentros; 0: none.
  int CentroEscolhido(const QComboBox* lista) const;
  void MostraRateiosItem();
  void FiltraDetalhe(const std::string& idItem);
  void Falha(const std::string& msg) const;
  // Behind the overlay `aviso` over `sobre`: `grava` on the worker, then the
  // shares of the item of the panel and of the note read again there; on the
  // UI thread they are shown and `depois` gets what `grava` answered.
  void GravaERecarrega(QWidget* sobre, const char* aviso, std::function<bool()> grava, std::function<void(bool)> depois);

  TPaginaItensNFe& pagina_;
  QWidget* janela_;
  TRateioCentroCustoControle controle_;
  TItemRateio item_;            // the item of the item-data panel
  TNotaItens nota_;
  bool usaCC_ = false;
  bool podeEditar_ = false;
  // Read by the worker hooks, handed over on the UI thread.
  platform::TMemTable lidoNota_;
  platform::TMemTable lidoItem_;
  std::unique_ptr<ui::MemTableGridModel> modeloItem_;
  std::unique_ptr<ui::MemTableGridModel> modeloDetalhe_;
  admin::TTrabalhoJanela trabalho_;
};

}  // namespace itens
