#pragma once
// The product panel of an item ("Relacionando Produtos da NF-e" in the
// management window, "Pesquisa Itens" in the stock-control window): the
// company's products searched by code or description, and three pages
// switched without tabs: the list with "Relacionar", "Novo Produto" and
// "Alterar Produto"; the new product ("Salvar e Relacionar"); the change of
// the chosen product. Server steps run on a worker under the wait overlay
// over the panel; what the owner does after a save or a relation it says in
// TLigacaoPainelProdutos.
#include <functional>
#include <memory>
#include <string>

#include "admin/janelas/TrabalhoJanela.h"
#include "platform/MemTable.h"
#include "windows/items/ElementosItens.h"
#include "windows/items/Produtos.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace ui {
class TEdicao;
}  // namespace ui

namespace itens {

struct TLigacaoPainelProdutos {
  // After "Salvar e Relacionar" saved (UI thread): the product as typed and its id.
  std::function<void(const TProdutoDigitado&, int idNovo)> AoGravarNovo;
  // After "Relacionar" related the item (UI thread).
  std::function<void(const TProdutoEscolhido&)> AoRelacionar;
  // After "Salvar" of the edit page (UI thread).
  std::function<void()> AoAlterar;
};

class TPainelProdutos : public TPainelModal {
  Q_OBJECT

 public:
  // With `controle` working "with type" the new and edit pages hold a type
  // list, a missing choice is refused there, and a product without type
  // cannot be related; the panel then raises its refusals instead of
  // showing toasts.
  TPainelProdutos(QWidget* janela, TProdutosControle& controle, TLigacaoPainelProdutos ligacao,
                  const QString& titulo);
  ~TPainelProdutos() override;

  // Opens for `item` on the list page with an empty list.
  void Abre(const TItemNota& item);
  const TItemNota& Item() const { return item_; }
  bool Trabalhando() const { return trabalho_.EmExecucao(); }
  void Aguarda() { trabalho_.Aguarda(); }

  void btnPesquisaProdutosClick();
  void btnNovoProdutoClick();
  void btnCancelarProdutoNovoClick();
  void btnSalvarProdutoNovoClick();
  void btnAlterarProdutoClick();
  void Rectangle22Click();  // "Salvar" of the edit page
  void Rectangle26Click();  // "Cancelar" of the edit page
  void btnRelacionarClick();
  void LimpaCamposProduto();

  platform::TMemTable tableProduto;

  QLabel* lblFornecedor;
  QLabel* lblCodigoFornecedor;
  QLabel* lblDescricaoFornecedor;
  QStackedWidget* tbcRelacaoItens;
  QWidget* tbListaProdutos;
  QWidget* tbNovoProduto;
  QWidget* tbEditProduto;
  QComboBox* edtPesquisaCampoProdutos;
  QLineEdit* edtPesquisaProduto;
  QPushButton* btnPesquisaProdutos;
  QTableView* ListViewListaProduto;
  QPushButton* btnRelacionar;
  QPushButton* btnNovoProduto;
  QPushButton* btnAlterarProduto;
  QLineEdit* edtCodigoProduto;
  QLineEdit* edtDescricaoProduto;
  QLineEdit* edtNCMProduto;
  QLineEdit* edtUnidade;
  QComboBox* edtNewTipoProduto = nullptr;  // with type only
  QPushButton* btnSalvarProdutoNovo;
  QPushButton* btnCancelarProdutoNovo;
  QLineEdit* edtEditProdCodigo;
  QLineEdit* edtEditProdDescricao;
  QLineEdit* edtEditProdNCM;
  QLineEdit* edtEditProdUnidade;
  QComboBox* edtAlteracaoTipoProduto = nullptr;  // with type only
  QPushButton* Rectangle22;
  QPushButton* Rectangle26;

 private:
  QWidget* PaginaProduto(QWidget* pagina, const char* titulo, QLineEdit*& codigo, QLineEdit*& descricao,
                         QLineEdit*& ncm, QLineEdit*& unidade, QComboBox*& tipo, const char* nomeTipo);
  TProdutoDigitado Digitado(bool novo) const;
  // The required fields; the empty one gets the focus and its message is raised.
  void Valida(const TProdutoDigitado& p, bool novo);
  // Reads the type lists (with type) and then shows `pagina`.
  void MostraPaginaProduto(QWidget* pagina, std::function<void()> depois);
  void Recusa(const std::string& msg);

  TProdutosControle& controle_;
  TLigacaoPainelProdutos ligacao_;
  TItemNota item_;
  platform::TMemTable tableTipoProduto;
  std::unique_ptr<ui::MemTableModel> modelo_;
  admin::TTrabalhoJanela trabalho_;
  ui::TEdicao* edicaoNovo_ = nullptr;
  ui::TEdicao* edicaoAlteracao_ = nullptr;
};

}  // namespace itens
