#pragma once
// The login window: e-mail and password checked against the central
// server, the remembered login of this computer, the automatic login after
// an update restart, the offer of a newer version and the way on to the
// main window.
#include <QWidget>
#include <atomic>
#include <memory>
#include <string>

#include "app/LoginServico.h"

class QCheckBox;
class QGraphicsOpacityEffect;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVariantAnimation;

namespace app {

class TfrmLogin : public QWidget {
  Q_OBJECT

 public:
  explicit TfrmLogin(QWidget* parent = nullptr);
  ~TfrmLogin() override;

  QWidget* layoutCircle;
  QWidget* circle;
  QWidget* layoutLogin;
  QWidget* layoutLoginTexto;
  QWidget* layoutLoginCampos;
  QLabel* imgConta;
  QLineEdit* edtEmail;
  QLineEdit* edtSenha;
  QToolButton* btnViewPassaword;
  QCheckBox* cbkLembrarusuario;
  QPushButton* btnLogin;
  QLabel* lblCancelar;
  QLabel* lblVersao;
  QVariantAnimation* AnimationCircle;

  // Starts a login with the typed e-mail and password (the button, Enter in
  // the password and the automatic login all come here).
  void btnLoginClick();
  // True while a login check runs on its thread.
  bool LoginEmAndamento() const { return emAndamento_; }

 protected:
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  // While no main window is shown the login window is the program's main
  // form: closing it ends the program.
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  struct TResultadoThread {
    TResultadoValidacao Validacao;
    TVersaoServidor Versao;
  };

  void FormShow();
  void IniciaLogin();
  void ResultadoLoginUI(TResultadoThread r);
  // Offers the update of a newer version; true when the login must not go
  // on to the main window. An applied update restarts the program; one that
  // failed says why, and the installed program goes on at this window.
  bool VerificaAtualizacao(const std::string& versao);
  void AbreJanelaPrincipal();
  void FocaCampo();
  void Animar();
  void AnimationCircleFinish();
  void PosicionaObjetos();
  void PosicionaCirculo();
  void OpacidadeBotao(double opacidade);

  bool mostrado_ = false;
  std::atomic<bool> emAndamento_{false};
  bool paisagem_ = true;
  bool inverso_ = false;
  double margemAtual_ = 0;
  QGraphicsOpacityEffect* opacidadeLogin_ = nullptr;
};

}  // namespace app
