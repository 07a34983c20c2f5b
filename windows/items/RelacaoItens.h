#pragma once
// TfrmRelacaoItens: the item-relation window ("Relação de Itens da Empresa").
// It shows the work of TRelacaoItensControle: the company's products
// searched and ordered by code, description or NCM; one product shown or
// edited with the suppliers' codes related to it (a code removed through the
// grid's context menu); and a spreadsheet of items sent to the server.
// Server steps run on a worker under the wait overlay; it shows beside the
// main window.
//
// The program keeps one window, opened from the main window with
//   itens::AbreRelacaoItens(DadosBasicos.get(), [&] { return PerfilUsuario.get(); }, copyright);
#include <functional>
#include <memory>
#include <string>

#include "admin/DadosBasico.h"
#include "admin/PerfilUsuario.h"
#include "admin/janelas/TrabalhoJanela.h"
#include "platform/MemTable.h"
#include "ui/Form.h"
#include "windows/items/RelacaoItensControle.h"

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace ui {
class MemTableModel;
}

namespace itens {

// The data page: editable, or read-only.
enum class TState { TEditando = 0, TVisualizando = 1 };

class TfrmRelacaoItens : public ui::TForm {
  Q_OBJECT

 public:
  // `perfil`: the permission object of the active company (nullptr when none).
  explicit TfrmRelacaoItens(std::function<const admin::TPerfilUsuario*()> perfil = {}, QWidget* parent = nullptr);
  ~TfrmRelacaoItens() override;

  // Keeps the context; for another company than at the last opening the
  // list is emptied and the list page shown; shows the window. Raises
  // "Erro. " + the message on failure.
  bool ChamaForm(const admin::TDadosBasico& pDadosBasicos);

  TRelacaoItensControle& Controle() { return controle_; }
  TState iState() const { return FState; }
  void SetiState(TState s);
  const std::string& ProdutoID() const { return FProdutoID; }
  bool Trabalhando() const { return trabalho_.EmExecucao(); }

  void btnSearchClick();
  void btnEditarClick();
  void btnVisualizarClick();
  void btnGravarClick();
  void btnVoltarClick();
  void btnImportarPlanilhaClick();
  void acDeleteRelacaoFornecedorExecute();
  void btnSairClick();
  void LimpaCamposItem();

  platform::TMemTable tableProduto;
  platform::TMemTable tableRelacionamento;
  platform::TMemTable tableTipoItem;

  QLabel* lblEmpresaAtiva;
  QLabel* lblCopyright;
  QPushButton* btnSair;
  QPushButton* btnEditar;
  QPushButton* btnVisualizar;
  QPushButton* btnImportarPlanilha;
  QTabWidget* tcRelacaoItens;
  QWidget* tbListagem;
  QWidget* tbDados;
  QComboBox* edtCampoPesquisa;
  QLineEdit* edtPesquisa;
  QPushButton* btnSearch;
  QComboBox* edtOrdenar;
  QTableView* GridListaItens;
  QGroupBox* grpDadosItem;
  QGroupBox* grpFornecedores;
  QLineEdit* edtCodItem;
  QComboBox* edtTipoItem;
  QLineEdit* edtDescricao;
  QLineEdit* edtNCM;
  QLineEdit* edtUnidade;
  QTableView* gridFornecedores;
  QAction* acDeleteRelacaoFornecedor;
  QPushButton* btnGravar;
  QPushButton* btnVoltar;

 protected:
  void FormShow() override;
  void FormCloseQuery(bool& canClose) override;

 private:
  void FormCreate();
  void Mostra(TState estado, const char* semDados);
  TDadosProduto LeCampos() const;

  std::function<const admin::TPerfilUsuario*()> perfil_;
  TRelacaoItensControle controle_;
  TState FState = TState::TVisualizando;
  std::string FProdutoID;
  std::unique_ptr<ui::MemTableModel> modeloLista_;
  std::unique_ptr<ui::MemTableModel> modeloFornecedores_;
  admin::TTrabalhoJanela trabalho_;
};

// The program's item-relation window: made on first use and kept until the
// program ends, or until LiberaFrmRelacaoItens.
TfrmRelacaoItens& frmRelacaoItens(std::function<const admin::TPerfilUsuario*()> perfil);
void LiberaFrmRelacaoItens();

// The main window's opener: refuses without a login context ("Erro.") or
// an active company ("Ative uma empresa antes de continuar!"); a window
// whose opening fails is freed and forgotten.
void AbreRelacaoItens(const admin::TDadosBasico* pDadosBasicos,
                      std::function<const admin::TPerfilUsuario*()> perfil, const std::string& copyright);

}  // namespace itens
