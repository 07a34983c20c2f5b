#pragma once
// The update window: downloads the package from the central server, keeps
// the current executables as backups, unpacks the package over the program
// folder and closes itself 2.8 s after it is done.
#include <QDialog>
#include <atomic>
#include <thread>

#include "app/AtualizacaoSistema.h"

class QLabel;
class QTimer;

namespace app {

class TfrmAtualizacao : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmAtualizacao(QWidget* parent = nullptr);
  ~TfrmAtualizacao() override;

  QLabel* lblTrelvano;
  QLabel* lblMensagem;
  QLabel* imgDownload;
  QLabel* imgCheck;
  QTimer* Timer1;

  // Outcome of the last run: the login tells the user why an update that
  // was not applied failed.
  bool PacoteBaixado() const { return baixado_; }
  const TResultadoAtualizacao& Resultado() const { return resultado_; }
  bool Terminou() const { return terminou_; }

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void reject() override;

 private:
  void FormShow();
  void Timer1Timer();
  void Executa();

  std::thread worker_;
  std::atomic<bool> iniciado_{false};
  std::atomic<bool> terminou_{false};
  bool baixado_ = false;
  TResultadoAtualizacao resultado_;
};

}  // namespace app
