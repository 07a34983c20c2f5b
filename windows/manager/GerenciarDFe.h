#pragma once
// TfrmGerenciarDFe: the management window. It lists the received NF-e and
// CT-e and the taken NFS-e of the active company with their filters, opens
// the DANFE, DACTE and DANFSE and the reports the server renders, exports
// the ticked notes' XML and shows the events of a note. It is created for
// each opening, shown modally and freed afterwards; the main window stays
// hidden while it is shown. The rules live in TGerenciarDFeControle and the
// files it uses; the features of other files plug in through
// IExtensaoGerenciar (see ExtensoesGerenciar.h).
#include <exception>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "admin/DadosBasico.h"
#include "admin/PerfilUsuario.h"
#include "ui/Form.h"
#include "windows/manager/ConsultasGerenciar.h"
#include "windows/manager/DocumentosGerenciar.h"
#include "windows/manager/ExecucaoGerenciar.h"
#include "windows/manager/ExtensoesGerenciar.h"
#include "windows/manager/GerenciarDFeControle.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTableView;
class QTimer;
class QVBoxLayout;
class QWidget;

namespace gerenciar {

// A button in the window's look: name, text and style class ("acao",
// "secundario", ...), with the hand cursor.
QPushButton* Botao(QWidget* pai, const char* nome, const char* texto, const char* classe);

class TModeloGrade;

// The pages of tbcPrincipal, in its order.
enum class TPagina { tbNFe, tbCTe, tbManifesto, tbEventos, tbItensNFe, tbNFSe };

class TfrmGerenciarDFe : public ui::TForm {
  Q_OBJECT

 public:
  // `perfil`: the user's rights in the active company (none: no profile);
  // `principal`: the main window, hidden while this one is shown.
  explicit TfrmGerenciarDFe(const admin::TPerfilUsuario* perfil, QWidget* principal = nullptr);
  ~TfrmGerenciarDFe() override;

  // Opens the window for the active company of the context, maximised and
  // modal, and returns when it closes. A failure is raised as
  // EVORuException "Erro. " + its message.
  void ChamaForm(const admin::TDadosBasico& pDadosBasicos);
  // The opening steps before the modal show (ChamaForm runs them).
  void PreparaAbertura(const admin::TDadosBasico& pDadosBasicos);

  TGerenciarDFeControle& Controle() { return controle_; }
  const admin::TPerfilUsuario* Perfil() const { return perfil_; }
  const TVisibilidadeGerenciar& Visibilidade() const { return visibilidade_; }
  const THabilitacaoGerenciar& Habilitacao() const { return habilitacao_; }

  // "TipoConexao.ini" asks for the fixed address.
  static bool getIniConexao();

  // Pages and menu.
  void ChangeTab(TPagina pagina);
  TPagina PaginaAtual() const;
  void btnNFeClick();
  void btnCTeClick();
  void btnNFSeClick();
  void btnSairClick();
  void Rectangle7Click();  // "Voltar" of the items page

  // Lists.
  void btnPesquisaNFeClick();
  void btnPesquisaCTeClick();
  void SearchEditButton1Click();
  void btnFiltroCTClick();
  void btnFiltroMaisCTClick();
  void txtLimpaFiltroClick();
  void cbkTodosClick();
  bool FiltraNotasSelecionadas();

  // Documents, reports, export.
  void recImprimeDanfeClick();
  void btnImprimeDacteClick();
  void btnDanfseClick();
  void btnImpressaoClick();
  void btnDownloadsXMLClick();

  // Events of a note.
  void btnEventosClick();
  void btnEventoCTeClick();
  void btnVoltarEventosNFeClick();

  // For the features of other files.
  // The page's widget; its layout is a QVBoxLayout.
  QWidget* Pagina(TPagina pagina) const;
  // Connects a button of this window to the feature's action and lets the
  // window enable it (buttons without an action stay disabled). An
  // exception the action raises goes to the application's error handler.
  void LigaAcao(QAbstractButton* botao, std::function<void()> acao);
  bool AcaoDisponivel(QAbstractButton* botao) const;
  // A long action: shows the overlay with `aviso`, runs `trabalho` on a
  // thread of its own and `fim` on the UI thread after it (the overlay is
  // already hidden). False while another action runs.
  bool Executa(const std::string& aviso, std::function<void()> trabalho, std::function<void(std::exception_ptr)> fim);
  // The same for an action the user may stop: the overlay offers "Parar"
  // and tells under its text how long the action has waited (`espera`
  // before the seconds); the requests `trabalho` makes on its thread obey
  // the stop, and `trabalho` may test `parada` between steps. `fim` learns
  // whether the user stopped it.
  bool ExecutaComParada(const std::string& aviso, const std::string& espera,
                        std::function<void(const std::atomic<bool>& parada)> trabalho,
                        std::function<void(std::exception_ptr, bool parado)> fim);
  bool EmExecucao() const { return execucao_.EmExecucao(); }
  // The NF-e rows ticked in the list (those the filters show), else the rows
  // highlighted in its grid: the notes an action on "the selected notes" takes.
  std::vector<int> LinhasEscolhidasNFe() const;
  // Toasts at the bottom for 5 seconds (red for failures, green for success).
  void ToastErro(const std::string& texto);
  void ToastSucesso(const std::string& texto);
  // A failure whose reason the user must be able to read.
  void MostraFalha(const std::string& texto, const std::string& motivo);

  // Controls, named as the window's design names them.
  QFrame* recMenu;
  QPushButton* btnNFe;
  QPushButton* btnCTe;
  QPushButton* btnNFSe;
  QPushButton* btnSair;
  QLabel* lblTitulo;
  QLabel* lblEmpresaAtiva;
  QLabel* lblCopyright;
  QStackedWidget* tbcPrincipal;

  // NF-e page.
  QComboBox* edtCampoPesquisaNFe;
  QLineEdit* edtPesquisaNFe;
  QPushButton* btnPesquisaNFe;
  QComboBox* edtOrdenaNFe;
  QComboBox* edtDataNFe;
  QDateEdit* edtDe;
  QDateEdit* edtAte;
  QComboBox* edtSituacaoManifestoNfe;
  QComboBox* edtSituacaoNFe;
  QComboBox* edtUtilizacao;
  QListWidget* lstCategoria;  // checkable category names (filled by the category feature)
  QPushButton* btnFiltraCategoria;
  QPushButton* txtLimpaFiltro;
  QCheckBox* cbkTodos;
  QPushButton* recImprimeDanfe;
  QPushButton* btnImpressao;
  QPushButton* btnDownloadsXML;
  QPushButton* btnEventos;
  QPushButton* btnManifestar;
  QPushButton* btnItensNF;
  QTableView* gridNFe;
  QMenu* PopupMenuNFe;  // the grid's context menu; features add their entries
  QLabel* imgCentroCustoOK;
  QLabel* lblCentroCustoOK;
  QLabel* imgCentroCustoNaoInformado;
  QLabel* lblCentroCustoNaoInformado;
  QLabel* imgItensok;
  QLabel* lblItensOK;
  QLabel* imgItensNaoRel;
  QLabel* lblItensNaoRel;
  QLabel* imgOK;
  QLabel* lblPelmOK;
  QLabel* imgAlert;
  QLabel* lblAlert;

  // CT-e page.
  QComboBox* edtCampoPesquisaCTe;
  QLineEdit* edtPesquisaCTe;
  QPushButton* btnPesquisaCTe;
  QComboBox* edtOrdernarCTe;
  QDateEdit* edtDeCTe;
  QDateEdit* edtAteCTe;
  QCheckBox* cbkSomenteTomados;
  QPushButton* btnFiltroCT;
  QFrame* recFiltroMaisCTe;
  QComboBox* edtSituacaoCTe;
  QComboBox* edtSituacaoManifestoCTE;
  QPushButton* btnFiltroMaisCT;
  QPushButton* btnImprimeDacte;
  QPushButton* btnEventoCTe;
  QPushButton* btnManifestarCTe;
  QTableView* GridCTe;

  // NFS-e page.
  QComboBox* edtCampoPesquisaNFSe;
  QLineEdit* edtPesquisaNFSe;
  QPushButton* SearchEditButton1;
  QComboBox* edtOrdenaNFSe;
  QDateEdit* edtDeNFSe;
  QDateEdit* edtAteNFSe;
  QPushButton* btnDanfse;
  QTableView* GridNFSe;

  // Events page.
  QLabel* lblTituloEventos;
  QLabel* lblNumeroEvento;
  QLabel* lblSerieEvento;
  QLabel* lblChaveEvento;
  QLabel* lblCaptionNumeroEvento;
  QLabel* lblCaptionChaveEvento;
  QPushButton* btnVoltarEventosNFe;
  QTableView* gridEventosNFe;

  // The models behind the grids.
  TModeloGrade* ModeloNFe() const { return modeloNFe_; }
  TModeloGrade* ModeloCTe() const { return modeloCTe_; }
  TModeloGrade* ModeloNFSe() const { return modeloNFSe_; }
  TModeloGrade* ModeloEventos() const { return modeloEventos_; }

  // The filters as the controls hold them now.
  TFiltroNFe FiltroNFe() const;
  TFiltroCTe FiltroCTe() const;
  TFiltroNFSe FiltroNFSe() const;

 protected:
  void FormShow() override;
  void FormCloseQuery(bool& canClose) override;
  void FormClose() override;

 private:
  void FormCreate();
  QWidget* CriaPaginaNFe();
  QWidget* CriaPaginaCTe();
  QWidget* CriaPaginaNFSe();
  QWidget* CriaPaginaEventos();
  QWidget* CriaPaginaVazia();
  QTableView* CriaGrade(TModeloGrade* modelo, const char* nome, const std::vector<int>& ordemVisual);
  void AplicaVisibilidade();
  void Conecta(QAbstractButton* botao, void (TfrmGerenciarDFe::*acao)());
  void PesquisaComEnter(QLineEdit* caixa, void (TfrmGerenciarDFe::*pesquisa)());
  void MarcaBotaoMenu(QPushButton* atual);
  // Reads `sql` on a worker into a private table and hands it to `destino`.
  void CarregaLista(platform::TMemTable& destino, void (*declara)(platform::TMemTable&), const std::string& sql,
                    QTableView* grade, TPagina pagina);
  void SolicitaDocumentoAuxiliar(TDocumentoAuxiliar tipo);
  void AbreEventos(bool cte);
  void MostraPrincipal(bool mostrar);
  std::string EmpresaAtiva() const;

  const admin::TPerfilUsuario* perfil_;
  QWidget* principal_;
  TGerenciarDFeControle controle_;
  TVisibilidadeGerenciar visibilidade_;
  THabilitacaoGerenciar habilitacao_;
  std::vector<QWidget*> paginas_;
  std::vector<QAbstractButton*> acoesDisponiveis_;
  TModeloGrade* modeloNFe_ = nullptr;
  TModeloGrade* modeloCTe_ = nullptr;
  TModeloGrade* modeloNFSe_ = nullptr;
  TModeloGrade* modeloEventos_ = nullptr;
  // The seconds a stoppable action has waited, shown under the overlay's text.
  QTimer* relogioEspera_ = nullptr;
  std::vector<std::unique_ptr<IExtensaoGerenciar>> extensoes_;
  // Last member: destroyed first, so a running action ends before the rest goes.
  TExecucaoGerenciar execucao_;
};

}  // namespace gerenciar
