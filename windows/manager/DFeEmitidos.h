#pragma once
// TfrmDFeEmitidos ("DF-e Emitidos"): the NF-e and CT-e the active company
// issued, their XML export and the DANFE of an issued note, the upload of
// XML files to the company's repository and the voided NF-e number ranges.
// Shown beside the main window (never modally); the program keeps one
// instance until it ends and closing it only hides it. The work lives in
// TDFeEmitidosControle, TRepositorioArquivos and TNumeracaoInutilizada; every
// server call runs on a worker, and only the UI thread changes controls and
// the tables the grids show.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "admin/DadosBasico.h"
#include "platform/TarefaSegundoPlano.h"
#include "ui/Form.h"
#include "windows/manager/DFeEmitidosControle.h"
#include "windows/manager/NumeracaoInutilizada.h"
#include "windows/manager/RepositorioArquivos.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableView;
class QWidget;

namespace ui {
class MemTableGridModel;
class MemTableModel;
}

namespace manager {

// What the window uses of the main window.
struct TLigacaoPrincipalEmitidos {
  std::function<void()> OcultaPrincipal;  // while this window is active
  std::function<void()> MostraPrincipal;  // when it closes
};

class TfrmDFeEmitidos : public ui::TForm {
  Q_OBJECT

 public:
  explicit TfrmDFeEmitidos(TLigacaoPrincipalEmitidos principal = {}, QWidget* parent = nullptr);
  ~TfrmDFeEmitidos() override;

  // Opens the window for the context's active company (a new company empties
  // both lists and brings the NF-e page forward). Raises "Erro. " + the
  // message of any failure.
  bool ChamaForm(const admin::TDadosBasico& pDadosBasicos);

  TDFeEmitidosControle& Controle() { return controle_; }
  TNumeracaoInutilizada& Inutilizacao() { return inutilizacao_; }
  // True while a search, export, DANFE request, upload or range action runs.
  bool Ocupada() const { return tarefa_.EmExecucao(); }

  // The wait before a refused upload is tried again.
  void SetPausaUpload(std::chrono::milliseconds pausa) { pausaUpload_ = pausa; }

  // Handlers.
  void btnSairClick();
  void btnNFeClick();
  void btnCTeClick();
  void btnPesquisaNFeClick();
  void btnPesquisaCTeClick();
  void cbkTodosClick();
  void GridNFeHeaderClick(int coluna);
  void btnDownloadsXMLClick();
  void recImprimeDanfeClick();
  void btnImportarXMLClick();
  void btnInterromperUploadClick();
  void btnInutilizacaoClick();
  void btnAddInutilizacaoClick();
  void cancelNumInutClick();
  void saveNumInutClick();
  void btnExcluirInutilizacaoClick();

  // Controls, named as the window's design names them.
  QFrame* recMenu;
  QPushButton* btnNFe;
  QPushButton* btnCTe;
  QPushButton* btnImportarXML;
  QPushButton* btnInutilizacao;
  QPushButton* btnSair;
  QLabel* lblTitulo;
  QLabel* lblEmpresaAtiva;
  QLabel* lblCopyright;
  QTabWidget* tbcPrincipal;
  QWidget* tbNFe;
  QWidget* tbCTe;
  QWidget* tbInutilizacao;

  QComboBox* edtCampoPesquisaNFe;
  QLineEdit* edtPesquisaNFe;
  QPushButton* btnPesquisaNFe;
  QDateEdit* edtDe;
  QDateEdit* edtAte;
  QComboBox* edtSituacaoNFe;
  QComboBox* edtOrdenaNFe;
  QCheckBox* cbkTodos;
  QPushButton* recImprimeDanfe;
  QPushButton* btnDownloadsXML;
  QWidget* layLegenda;
  QTableView* GridNFe;

  QComboBox* edtCampoPesquisaCTe;
  QLineEdit* edtPesquisaCTe;
  QPushButton* btnPesquisaCTe;
  QDateEdit* edtDeCTe;
  QDateEdit* edtAteCTe;
  QComboBox* edtOrdernarCTe;
  QTableView* GridCTe;

  QPushButton* btnAddInutilizacao;
  QPushButton* btnExcluirInutilizacao;
  QTableView* lstViewInut;

  QWidget* recFundo;
  QFrame* PopupProgress;
  QLabel* lblTituloProgress;
  QProgressBar* ProgressBar;
  QPushButton* btnInterromperUpload;

  QDialog* popNumInut;
  QLineEdit* edtNumInutDe;
  QLineEdit* edtNumInutAte;
  QLineEdit* edtNumInutSerie;
  QPushButton* cancelNumInut;
  QPushButton* saveNumInut;

 protected:
  void FormShow() override;
  void FormClose() override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  class TProgresso;

  void FormCreate();
  QWidget* CriaPaginaNFe();
  QWidget* CriaPaginaCTe();
  QWidget* CriaPaginaInutilizacao();
  void CriaPopups();
  void ConfiguraGrades();
  void MostraPagina(QWidget* pagina, const std::string& titulo);
  // Searches the NF-e (or the CT-e) page on the worker.
  void Pesquisa(bool nfe);
  TFiltroEmitidos FiltroNFe() const;
  TFiltroEmitidos FiltroCTe() const;
  void DecoraGrade(QTableView* grade, bool comLinhas);
  void Aviso(const std::string& texto, bool sucesso = false);
  // Starts `trabalho` on the window's worker; false while another runs.
  bool Executa(std::function<void()> trabalho);
  void RecarregaFaixas(const std::string& mensagemFinal);
  void PosicionaPopupProgresso();

  TLigacaoPrincipalEmitidos principal_;
  TDFeEmitidosControle controle_;
  TNumeracaoInutilizada inutilizacao_;
  std::unique_ptr<ui::MemTableGridModel> modeloNFe_;
  std::unique_ptr<ui::MemTableGridModel> modeloCTe_;
  std::unique_ptr<ui::MemTableGridModel> modeloInut_;
  std::chrono::milliseconds pausaUpload_{1000};
  std::atomic<bool> interromperUpload_{false};
  platform::TTarefaSegundoPlano tarefa_;
};

// The program's issued-documents window (frmDFeEmitidos): made on the first
// call and kept until the program ends.
TfrmDFeEmitidos& frmDFeEmitidos(const TLigacaoPrincipalEmitidos& principal);
// Frees it (after its running work ends); the next frmDFeEmitidos makes a new one.
void LiberaFrmDFeEmitidos();

}  // namespace manager
