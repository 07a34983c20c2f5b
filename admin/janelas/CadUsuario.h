#pragma once
// TfrmCadUsuario: the user register of one company (window caption
// "Cadastro de Usuários"). It shows the work of TCadUsuarioControle: the
// list of the company's users, "Novo" by e-mail, "Editar", and the data
// page with its save. Server steps run on a worker thread under the wait
// overlay; controls change on the UI thread only.
//
// The program keeps one window (frmCadUsuario), shared by the main window
// and the company register:
//   admin::frmCadUsuario(ligacao).ChamaForm(*DadosBasicos);           // beside the main window
//   admin::frmCadUsuario(ligacao).ChamaForm(contexto, true);          // modal, for a chosen company
#include <functional>
#include <memory>
#include <string>

#include "admin/CadUsuarioControle.h"
#include "admin/janelas/TrabalhoJanela.h"
#include "ui/Form.h"

class QCheckBox;
class QComboBox;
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

// What the register windows use of the main window.
struct TLigacaoCadastro {
  // The permission object of the active company (nullptr when none).
  std::function<const TPerfilUsuario*()> PerfilUsuario;
  // Hides (false) or shows again (true) the main window.
  std::function<void(bool)> MostraPrincipal;
};

class TfrmCadUsuario : public ui::TForm {
  Q_OBJECT

 public:
  explicit TfrmCadUsuario(TLigacaoCadastro ligacao = {}, QWidget* parent = nullptr);
  ~TfrmCadUsuario() override;

  // Beside the caller: keeps the context; for another company than the
  // last one the list is emptied and the list page selected. Raises
  // "Erro. " + the message on failure.
  bool ChamaForm(const TDadosBasico& pDadosBasicos);
  // Modal, for the company register (the flag changes nothing).
  bool ChamaForm(const TDadosBasico& pDadosBasicos, bool iDestroy);

  TCadUsuarioControle& Controle() { return controle_; }
  TState iState() const { return controle_.iState; }
  // A server step is running.
  bool Trabalhando() const { return trabalho_.EmExecucao(); }

  void btnSearchClick();
  void btnNovoClick();
  void btnEditarClick();
  void btnGravarClick();
  void btnVoltarClick();
  void btnSairClick();

  // The data page as shown, and its filling.
  TDadosUsuario LeCampos() const;
  void MostraCampos(const TDadosUsuario& d);
  void LimpaCampos();

  QLabel* lblEmpresaAtiva;
  QLabel* lblCopyright;
  QPushButton* btnSair;
  QPushButton* btnNovo;
  QPushButton* btnEditar;
  QTabWidget* tcUsuarios;
  QWidget* tbListagem;
  QWidget* tbDados;
  QComboBox* edtCampoPesquisa;
  QLineEdit* edtPesquisa;
  QPushButton* btnSearch;
  QComboBox* edtOrdenar;
  QTableView* GridListaUsuarios;
  QPushButton* btnGravar;
  QPushButton* btnVoltar;
  QLineEdit* edtID;
  QLineEdit* edtNome;
  QLineEdit* edtEmail;
  QLabel* lblSenha;
  QLineEdit* edtSenha;
  QLabel* lblCOnfirmaSenha;
  QLineEdit* edtConfirmaSenha;
  QComboBox* edtSituacao;
  QComboBox* edtPerfil;
  QDateEdit* edtDataAcesso;
  QCheckBox* cbkArquivosDigitais;

 protected:
  void FormShow() override;
  void FormCloseQuery(bool& canClose) override;
  void FormClose() override;

 private:
  void FormCreate();
  void MostraDados();
  void AplicaRegraSenha(bool enderecoNovo);
  void CarregaComboPerfil();
  void Habilita(bool lista);

  TLigacaoCadastro ligacao_;
  TCadUsuarioControle controle_;
  std::unique_ptr<ui::MemTableModel> modelo_;
  TTrabalhoJanela trabalho_;
};

// The program's user register: made on first use and kept until the
// program ends (closing only hides it) or until LiberaFrmCadUsuario.
TfrmCadUsuario& frmCadUsuario(const TLigacaoCadastro& ligacao);
// Frees the program's user register; the next frmCadUsuario makes a new one.
void LiberaFrmCadUsuario();

}  // namespace admin
