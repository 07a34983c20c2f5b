#pragma once
// TfrmConsultaDFe: the download window. It shows the consult run of
// TConsultaDFeControle: the company header, the kinds to consult, the log
// (copied from the shared buffer by a 100 ms timer), the progress of the
// current batch, and the popup where a user types an access key to be
// downloaded. It is shown beside the main window, never modally.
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
  // This computer's clock is not the authority's (the text says by how much;
  // empty: it is right again).
  std::function<void(const std::string&)> AvisoRelogio;
};

class TfrmConsultaDFe : public ui::TForm, public IVisaoConsultaDFe {
  Q_OBJECT

 public:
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
  QDialog* popDownload;
  QLineEdit* edtChave;
  QCheckBox* cbkCTe;
  QPushButton* CancelDownXML;
  QPushButton* SaveDownXML;
  QTimer* Timer1;

 protected:
  void FormShow() override;
  void FormClose() override;

 private:
  void FormCreate();

  TLigacaoPrincipal principal_;
  std::unique_ptr<TConsultaDFeControle> controle_;
};

// The program's download window (frmConsultaDFe): made on the first call,
// over the real NF-e and CT-e components, and kept until the program ends;
// closing it only hides it.
TfrmConsultaDFe& frmConsultaDFe(const TLigacaoPrincipal& principal);

// Frees the program's download window (a running consult is interrupted and
// awaited first); the next frmConsultaDFe call makes a new one.
void LiberaFrmConsultaDFe();

}  // namespace download
