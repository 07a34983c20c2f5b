/*
 * Runs the update inside a frameless dialog. The first show starts a worker thread on Executa,
 * which deletes an earlier package through ui::Synchronize and then downloads and applies the
 * package on the worker thread itself. The outcome is copied back to the UI thread, where
 * terminou_ is set and Timer1 is started. Timer1's first timeout accepts the dialog, which ends
 * the caller's exec(). Until terminou_ is set, closing and reject() are refused, so the window
 * cannot go away while the program folder is being changed.
 */
#include "app/FormAtualizacao.h"

#include <QCloseEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "app/Icones.h"
#include "app/Sessao.h"
#include "ui/Synchronize.h"

namespace app {

TfrmAtualizacao::TfrmAtualizacao(QWidget* parent) : QDialog(parent) {
  setObjectName("frmAtualizacao");
  setWindowTitle("Trelvano");
  setWindowFlag(Qt::FramelessWindowHint);
  setStyleSheet("QDialog#frmAtualizacao { background: #9e9e9e; }");

  auto* externo = new QVBoxLayout(this);
  auto* painel = new QWidget(this);
  painel->setObjectName("painel");
  painel->setStyleSheet("QWidget#painel { background: white; border-radius: 24px; }");
  painel->setMinimumSize(520, 300);
  externo->addStretch();
  externo->addWidget(painel, 0, Qt::AlignCenter);
  externo->addStretch();

  auto* v = new QVBoxLayout(painel);
  v->setContentsMargins(32, 32, 32, 32);
  lblTrelvano = new QLabel("Trelvano - Atualizando sistema...", painel);
  lblTrelvano->setObjectName("lblTrelvano");
  lblTrelvano->setStyleSheet("font-size: 20pt; font-weight: bold; color: #192845;");
  lblTrelvano->setAlignment(Qt::AlignCenter);
  imgDownload = new QLabel(painel);
  imgDownload->setObjectName("imgDownload");
  imgDownload->setPixmap(IconeDownload(72, QColor(0x39, 0x59, 0x97)));
  imgDownload->setAlignment(Qt::AlignCenter);
  imgCheck = new QLabel(painel);
  imgCheck->setObjectName("imgCheck");
  imgCheck->setPixmap(IconeCheck(72, QColor(0x06, 0xBE, 0x58)));
  imgCheck->setAlignment(Qt::AlignCenter);
  imgCheck->hide();
  lblMensagem = new QLabel("Atualizando o sistema. aguarde...", painel);
  lblMensagem->setObjectName("lblMensagem");
  lblMensagem->setStyleSheet("font-size: 13pt; color: #333;");
  lblMensagem->setAlignment(Qt::AlignCenter);
  v->addWidget(lblTrelvano);
  v->addWidget(imgDownload);
  v->addWidget(imgCheck);
  v->addWidget(lblMensagem);

  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(2800);
  connect(Timer1, &QTimer::timeout, this, &TfrmAtualizacao::Timer1Timer);
}

// Joined here because the worker uses this, and a joinable std::thread that is destroyed without
// being joined calls std::terminate.
TfrmAtualizacao::~TfrmAtualizacao() {
  if (worker_.joinable()) worker_.join();
}

void TfrmAtualizacao::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // The exchange makes FormShow run once only, so a second show never assigns a new thread over a
  // worker_ that is still joinable.
  if (!iniciado_.exchange(true)) FormShow();
}

// The window stays until its work is done; then only its timer closes it.
void TfrmAtualizacao::closeEvent(QCloseEvent* e) {
  if (!terminou_) e->ignore();
  else QDialog::closeEvent(e);
}

// Escape reaches reject(); before the work ends, this does nothing.
void TfrmAtualizacao::reject() {
  if (terminou_) QDialog::reject();
}

void TfrmAtualizacao::FormShow() {
  worker_ = std::thread([this] { Executa(); });
}

void TfrmAtualizacao::Executa() {
  ui::Synchronize([this] {
    imgDownload->show();
    imgCheck->hide();
    lblMensagem->setText("Conectando no servidor. aguarde...");
    ApagaPacoteAnterior();
    lblMensagem->setText("Atualizando sistema. aguarde...");
  });
  bool baixado = BaixaAtualizacao();
  TResultadoAtualizacao resultado;
  // AplicaAtualizacao runs only after a successful download. Its flag, AtualizacaoAplicada, is
  // what the login reads after exec() to decide whether to restart. A failed download leaves
  // Aplicada false and sets its own message.
  if (baixado) resultado = AplicaAtualizacao(AtualizacaoAplicada);
  else resultado.Erro = "Não foi possível baixar o pacote de atualização do servidor.";
  // baixado and resultado are captured by value because the worker's locals end with Executa. The
  // members are written on the UI thread, which is where the login later reads Resultado().
  ui::Synchronize([this, baixado, resultado] {
    baixado_ = baixado;
    resultado_ = resultado;
    lblMensagem->setText(QString::fromUtf8("Finalizando atualização..."));
    imgDownload->hide();
    imgCheck->show();
    terminou_ = true;
    Timer1->start();
  });
}

void TfrmAtualizacao::Timer1Timer() {
  // Stopped first so that the dialog is accepted only once.
  Timer1->stop();
  accept();
}

}  // namespace app
