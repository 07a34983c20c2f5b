#pragma once
// TfrmCadEmpresa: the company register (window caption "Cadastro de
// Empresa"). It shows the work of TCadEmpresaControle: the companies linked
// to the logged user, a new company from its certificate, the edit of a
// listed one, the certificate group (store or PFX file) and the user
// register opened for a listed company. Server steps run on a worker thread
// under the wait overlay; controls change on the UI thread only.
//
// The program keeps one window (frmCadEmpresa), shown beside the others:
//   admin::frmCadEmpresa(ligacao).ChamaForm(*DadosBasicos);
// While it is shown the main window is hidden (TLigacaoCadastro).
#include <memory>
#include <string>

#include "admin/CadEmpresaControle.h"
#include "admin/janelas/CadUsuario.h"
#include "admin/janelas/TrabalhoJanela.h"
#include "ui/Form.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTabWidget;
class QWidget;

namespace ui {
class MemTableModel;
}

namespace admin {

class TCombobox;

class TfrmCadEmpresa : public ui::TForm {
  Q_OBJECT

 public:
  explicit TfrmCadEmpresa(TLigacaoCadastro ligacao = {}, QWidget* parent = nullptr);
  ~TfrmCadEmpresa() override;

  // Keeps the context, forgets a PFX file chosen before and shows the
  // window beside the caller. Raises "Erro. " + the message on failure.
  bool ChamaForm(const TDadosBasico& pDadosBasicos);

  TCadEmpresaControle& Controle() { return controle_; }
  TState iState() const { return controle_.iState; }
  bool Trabalhando() const { return trabalho_.EmExecucao(); }

  void btnSearchClick();
  void btnNovoClick();
  void btnEditarClick();
  void btnGravarClick();
  void btnVoltarClick();
  void btnSairClick();
  void btnRelacaoUsuarioEmpresaClick();
  void btnSelCertificadoClick();
  void btnSelArquivoClick();
  void edtUFChange();

  TDadosEmpresa LeCampos() const;
  void MostraCampos(const TDadosEmpresa& d);
  void LimpaCampos();

  QLabel* lblCopyright;
  QPushButton* btnSair;
  QPushButton* btnNovo;
  QPushButton* btnEditar;
  QPushButton* btnRelacaoUsuarioEmpresa;
  // Why the side menu's buttons are disabled, when they are.
  QLabel* lblMotivoMenu;
  QTabWidget* tcUsuarios;
  QWidget* tbListagem;
  QWidget* tbDados;
  TCombobox* edtCampoPesquisa;
  QLineEdit* edtPesquisa;
  QPushButton* btnSearch;
  TCombobox* edtOrdenar;
  QTableView* GridListaEmpresa;
  QPushButton* btnGravar;
  QPushButton* btnVoltar;
  QLineEdit* edtID;
  QLineEdit* edtRazao;
  QLineEdit* edtCNPJ;
  TCombobox* edtUF;
  TCombobox* edtCidade;
  TCombobox* edtSituacao;
  QLineEdit* edtInscricaoMunicipal;
  QLineEdit* edtSerieCertificado;
  QLineEdit* edtArquivoCertificado;
  QLineEdit* edtSenha;
  QDateEdit* DateEdit1;
  QPushButton* btnSelCertificado;
  QPushButton* btnSelArquivo;

 protected:
  void FormShow() override;
  void FormCloseQuery(bool& canClose) override;
  void FormClose() override;

 private:
  void FormCreate();
  void PreencheUF();
  void PreencheCidades();
  void Habilita(bool lista);
  void MostraDados();
  void MostraCertificado(const TDadosEmpresa& d);

  TLigacaoCadastro ligacao_;
  TCadEmpresaControle controle_;
  std::unique_ptr<ui::MemTableModel> modelo_;
  bool preenchendo_ = false;
  TTrabalhoJanela trabalho_;
};

// The program's company register: made on first use, kept until the
// program ends (closing only hides it) or until LiberaFrmCadEmpresa.
TfrmCadEmpresa& frmCadEmpresa(const TLigacaoCadastro& ligacao);
void LiberaFrmCadEmpresa();

}  // namespace admin
