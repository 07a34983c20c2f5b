#pragma once
// TfrmPerfil: the profile editor (caption "Perfil do Usuário"). It shows
// the work of TPerfilControle: the list of the active company's profiles
// with its search (a click on a column's header sorts it), "Novo" and
// "Editar" (offered only to a profile that may edit profiles), and the data page with the description and one row per
// offered program option. The main window makes it for one opening:
// ChamaForm shows it modally and returns when it closes.
#include <functional>
#include <memory>
#include <vector>

#include "admin/PerfilControle.h"
#include "admin/janelas/TrabalhoJanela.h"
#include "platform/MemTable.h"
#include "ui/Form.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTableView;
class QWidget;

namespace ui {
class MemTableModel;
}

namespace admin {

class TFramePerfil;

class TfrmPerfil : public ui::TForm {
  Q_OBJECT

 public:
  // `perfil` gives the permission object of the active company (nullptr
  // when there is none).
  explicit TfrmPerfil(std::function<const TPerfilUsuario*()> perfil = {}, QWidget* parent = nullptr);
  ~TfrmPerfil() override;

  // Keeps the login context; for another company than the last one the
  // list is emptied and the list page selected. Shows the window modally
  // and returns when it closes. A failure is raised as "Erro. " + message.
  bool ChamaForm(const TDadosBasico& pDadosBasicos);

  TPerfilControle& Controle() { return *controle_; }
  TState iState() const { return iState_; }
  bool Trabalhando() const { return trabalho_.EmExecucao(); }

  void btnSearchClick();
  void btnNovoClick();
  void btnEditarClick();
  void btnGravarClick();
  void btnVoltarClick();

  // The option rows shown, in order.
  std::vector<TFramePerfil*> Opcoes() const;

  // The list the grid shows.
  platform::TMemTable tableListaPerfil;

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
  QTableView* GridLista;
  QLineEdit* edtDescricao;
  QListWidget* ListBoxPerfil;
  QPushButton* btnGravar;
  QPushButton* btnVoltar;

 protected:
  void FormShow() override;
  void FormCloseQuery(bool& canClose) override;

 private:
  void FormCreate();
  void LimpaTela();
  void MontaListaOpcoes(const std::vector<TOpcaoPerfil>& opcoes);
  void AbreDados(const std::string& idPerfil, const std::string& descricao);
  void VoltaParaLista();

  std::function<const TPerfilUsuario*()> perfil_;
  std::unique_ptr<TPerfilControle> controle_;
  TDadosBasico dados_;
  TState iState_ = TState::TInsert;
  std::string idSelecionado_;
  std::unique_ptr<ui::MemTableModel> modelo_;
  TTrabalhoJanela trabalho_;
};

}  // namespace admin
