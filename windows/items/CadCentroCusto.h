#pragma once
// TfrmCadCentroCusto: the cost-centre register of the active company
// (window caption "Cadastro de Centro de Custo"). It shows the work of
// TCadCentroCustoControle: the list with its search by situation, code or
// description, "Novo", "Editar" and the data page with its save. Cost
// centres are never deleted ("Excluir" stays hidden); an inactive one leaves
// the choice lists of the items. Server steps run on a worker thread under
// the wait overlay; toasts appear at the top of the window.
//
// The program keeps one window (frmCadCentroCusto), opened beside the main
// window by the "CENTRO DE CUSTO" tile:
//   itens::frmCadCentroCusto(ligacao).ChamaForm(*DadosBasicos);
#include <memory>
#include <string>

#include "admin/janelas/CadUsuario.h"
#include "admin/janelas/TrabalhoJanela.h"
#include "ui/Form.h"
#include "windows/items/CadCentroCustoControle.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTabWidget;
class QWidget;

namespace ui {
class MemTableGridModel;
}

namespace itens {

class TfrmCadCentroCusto : public ui::TForm {
  Q_OBJECT

 public:
  explicit TfrmCadCentroCusto(admin::TLigacaoCadastro ligacao = {}, QWidget* parent = nullptr);
  ~TfrmCadCentroCusto() override;

  // Keeps the context; for another company than the last one the list is
  // emptied and the list page selected; writes the header and shows the
  // window without blocking. Raises "Erro. " + the message on failure.
  bool ChamaForm(const admin::TDadosBasico& pDadosBasicos);

  TCadCentroCustoControle& Controle() { return controle_; }
  admin::TState iState() const { return controle_.iState; }
  bool Trabalhando() const { return trabalho_.EmExecucao(); }
  void Aguarda() { trabalho_.Aguarda(); }

  void btnSearchClick();
  void btnNovoClick();
  void btnEditarClick();
  void btnGravarClick();
  // The save, with the user's answer about the fields another workstation
  // changed meanwhile (none at the first try).
  void Grava(const TCentroCusto& c, const admin::TDecisaoConflitos& decisao);
  void btnVoltarClick();
  void btnSairClick();

  // The data page as shown, and its filling.
  TCentroCusto LeCampos() const;
  void CarregaCampos(const TCentroCusto& c);
  void LimpaCampos();

  QLabel* lblEmpresaAtiva;
  QLabel* lblCopyright;
  QPushButton* btnSair;
  QPushButton* btnNovo;
  QPushButton* btnEditar;
  QPushButton* btnExcluir;  // always hidden: cost centres are never deleted
  QTabWidget* tcCentroCusto;
  QWidget* tbListagem;
  QWidget* tbDados;
  QComboBox* edtSituacaoPesquisa;
  QComboBox* edtCampoPesquisa;
  QLineEdit* edtPesquisa;
  QPushButton* btnSearch;
  QComboBox* edtOrdenar;
  QTableView* GridListaCentroCusto;
  QPushButton* btnGravar;
  QPushButton* btnVoltar;
  QLineEdit* edtID;
  QLineEdit* edtCodigo;
  QLineEdit* edtDescricao;
  QComboBox* edtSituacao;

 protected:
  void FormShow() override;
  void FormCloseQuery(bool& canClose) override;

 private:
  void FormCreate();
  void Habilita(bool lista);
  void Toast(const std::string& msg, bool sucesso);

  admin::TLigacaoCadastro ligacao_;
  TCadCentroCustoControle controle_;
  std::unique_ptr<ui::MemTableGridModel> modelo_;
  admin::TTrabalhoJanela trabalho_;
};

// The program's cost-centre register: made on first use and kept until the
// program ends (closing only hides it) or until LiberaFrmCadCentroCusto.
TfrmCadCentroCusto& frmCadCentroCusto(const admin::TLigacaoCadastro& ligacao);
void LiberaFrmCadCentroCusto();

}  // namespace itens
