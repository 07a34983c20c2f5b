#pragma once
// TfrmConsultaDFe: the download window. It shows the consult run of
// TConsultaDFeControle: the company header, the kinds to consult, the log
// (what is new in the shared buffer, added by a 100 ms timer; the view keeps
// the last lines, the run's file holds them all), the progress of the
// consult over all its batches, and the popup where a user types an access
// key to be downloaded. It is shown beside the main window, never modally.
// Closed during a run, it asks whether to stop the run or leave it running
// in the background; shown again, it shows the run as it stands.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "admin/DadosBasico.h"
#include "admin/PerfilUsuario.h"
#include "ui/Form.h"
#include "windows/download/ConsultaDFeControle.h"

class QCheckBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace download {

// What the window uses of the main window.
struct TLigacaoPrincipal {
  std::function<void(bool)> SetConsultaNotas;  // TfrmPrincipal.ConsultaNotas
  std::function<bool()> ConsultaNotas;
  std::function<void()> JanelaFechada;  // restarts a stopped dashboard timer
  std::function<const admin::TPerfilUsuario*()> PerfilUsuario;
  // A run ended while the window was closed (the dashboard refreshes).
  std::function<void()> ConsultaTerminada;
  // This computer's clock is not the authority's (the text says by how much;
  // empty: it is right again).
  std::function<void(const std::string&)> AvisoRelogio;
  // While the window is closed, what the main window shows of the run left
  // running in the background: its progress, then how it ended; empty when
  // there is nothing to show (the window is open, or no run went on
  // without it).
  std::function<void(const std::string&)> SituacaoConsulta;
};

class TfrmConsultaDFe : public ui::TForm, public IVisaoConsultaDFe {
  Q_OBJECT

 public:
  // The lines of the log the window keeps in view (the older ones are in
  // the run's file).
  static constexpr std::size_t kLinhasNaTela = 5000;
  // Asked when the window is closed during a run ("Sim" stops it, "Não"
  // leaves it running in the background, "Cancelar" keeps the window).
  static const char* const kPerguntaFecharDuranteConsulta;
  // Asked when the program ends during a run.
  static const char* const kPerguntaSairDuranteConsulta;

  TfrmConsultaDFe(TLigacaoPrincipal principal, TComponentesDFe componentes, TRelogio agora = {},
                  QWidget* parent = nullptr);
  ~TfrmConsultaDFe() override;

  // Opens the window for the active company of the context (see
  // TConsultaDFeControle::ChamaForm); raises "Erro. " + message on failure.
  bool ChamaForm(const admin::TDadosBasico& pDadosBasicos);

  TConsultaDFeControle& Controle() { return *controle_; }

  void btnConsultarDFeClick();
  void btnInterromperClick();
  void btnDownloadClick();
  void CancelDownXMLClick();
  void SaveDownXMLClick();
  void btnSairClick();
  void Timer1Timer();

  // IVisaoConsultaDFe: every change is handed to the UI thread.
  void SetProgresso(int valor, int maximo) override;
  void AvancaProgresso() override;
  void LoteNSU(const std::string& etapa, std::int64_t nsuConsultado, std::int64_t nsuMaximo, int documentos) override;
  void FimDaConsulta(const TFimConsulta& fim) override;
  void SetBotoes(const TEstadoBotoes& estado) override;
  void MostraJanela() override;
  void SetConsultaNotas(bool emAndamento) override;
  void AvisoRelogio(const std::string& texto) override;

  QLabel* lblEmpresaAtiva;
  QLabel* lblCopyright;
  QPushButton* btnConsultarDFe;
  QPushButton* btnDownload;
  QPushButton* btnInterromper;
  QPushButton* btnSair;
  QCheckBox* cbkConsultarNFe;
  QCheckBox* cbkCOnsultarCTe;
  QCheckBox* cbkConsultarNFSe;
  QCheckBox* cbkNacional;
  QLineEdit* edtMunicipio;
  QLineEdit* edtCodMunicipio;
  QPlainTextEdit* MemoConsulta;
  QProgressBar* ProgressBar;
  // How the last run ended, when the bar's few words do not say it all: why
  // the company was not consulted, or each step that failed and its cause.
  QLabel* lblSituacao;
  // Where the run's whole log is (or why it could not be written).
  QLabel* lblArquivoLog;
  QDialog* popDownload;
  QLineEdit* edtChave;
  QCheckBox* cbkCTe;
  QPushButton* CancelDownXML;
  QPushButton* SaveDownXML;
  QTimer* Timer1;

 protected:
  void FormShow() override;
  void FormCloseQuery(bool& canClose) override;
  void FormClose() override;
  bool PodeEncerrarPrograma() override;

 private:
  void FormCreate();
  // The consult and download buttons as the run and the user's right allow.
  void AplicaBotoes();
  // Adds to the view what the log gained since the last look.
  void MostraLogNovo();
  void MostraArquivoLog();
  // Tells the main window what it shows of the run (TLigacaoPrincipal::
  // SituacaoConsulta), when that changed.
  void InformaPrincipal();
  // A run is going that the user could still stop: the end step has not
  // shown its end yet.
  bool ConsultaParaInterromper() const;

  TLigacaoPrincipal principal_;
  std::unique_ptr<TConsultaDFeControle> controle_;
  TEstadoBotoes estadoBotoes_;
  TLogConsulta::TLeitura leituraLog_;
  // The consult by NSU the bar counts over: its name, first NSU and highest.
  std::string etapaNSU_;
  std::int64_t inicioNSU_ = 0;
  std::int64_t maximoNSU_ = 0;
  // The end of the last run as FimDaConsulta showed it (UI thread): the run
  // has nothing left to stop, though its worker may still be finishing.
  bool fimMostrado_ = false;
  // The last run went on with the window closed: its end is the main
  // window's to show, until the window is opened again.
  bool segundoPlano_ = false;
  // How the last run ended ("encerrada com falhas." and the detail), and
  // what the main window was last told.
  std::string situacaoFinal_;
  std::string informado_;
};

// The program's download window (frmConsultaDFe): made on the first call,
// over the real NF-e and CT-e components, and kept until the program ends;
// closing it only hides it.
TfrmConsultaDFe& frmConsultaDFe(const TLigacaoPrincipal& principal);

// Frees the program's download window (a running consult is interrupted and
// awaited first); the next frmConsultaDFe call makes a new one.
void LiberaFrmConsultaDFe();

}  // namespace download
