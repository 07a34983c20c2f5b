/*
 * Login window. On its first show it deletes leftover update backups, fills in a remembered
 * e-mail, and then either logs in with stored automatic credentials or focuses a field; the circle
 * then sweeps backward. A login checks the fields, then runs ValidaUsuario and
 * BuscaVersaoAtualizacao on a detached thread and hands the result back through ui::Synchronize,
 * guarded by a QPointer. On success it stores the user's data, saves the credentials, and either
 * opens the main window and closes itself, or runs the update dialog and restarts the program.
 * emAndamento_ keeps a second login from starting while one is in flight.
 */
#include "app/FormLogin.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QIcon>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <thread>

#include "app/AtualizacaoSistema.h"
#include "app/FormAtualizacao.h"
#include "app/Icones.h"
#include "app/JanelaPrincipal.h"
#include "app/Sessao.h"
#include "app/Versao.h"
#include "platform/Errors.h"
#include "platform/Text.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/Loading.h"
#include "ui/Synchronize.h"
#include "ui/Texto.h"

namespace app {

namespace {

// The large filled circle behind the login panel.
class TCirculo : public QWidget {
 public:
  // Mouse events pass through the circle to whatever lies beneath it.
  explicit TCirculo(QWidget* pai) : QWidget(pai) { setAttribute(Qt::WA_TransparentForMouseEvents); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x19, 0x28, 0x45));
    // The ellipse fills the whole widget, and PosicionaObjetos sizes it as a square, so it is
    // drawn as a circle.
    p.drawEllipse(rect());
  }
};

using ui::Q;
using ui::S;

// The logo is never smaller than 40 px: altura 20 gives a 40×40 pixmap. The ring is inset by 10%
// with a pen of h/20, and the letter is 45% of h.
QPixmap Logotipo(int altura) {
  const int h = std::max(altura, 40);
  QPixmap px(h, h);
  px.fill(Qt::transparent);
  QPainter p(&px);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0xF8, 0x9A, 0x9A), h / 20.0));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QRectF(h * 0.1, h * 0.1, h * 0.8, h * 0.8));
  QFont f;
  f.setPixelSize(static_cast<int>(h * 0.45));
  f.setBold(true);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(QRect(0, 0, h, h), Qt::AlignCenter, "T");
  return px;
}

}  // namespace

TfrmLogin::TfrmLogin(QWidget* parent) : QWidget(parent) {
  setObjectName("frmLogin");
  // The window is deleted after it closes. Qt defers that deletion, so code after close() in the
  // same call still runs on a live object.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle("Trelvano");
  setStyleSheet("QWidget#frmLogin { background: #F4F6FA; }");
  resize(1024, 680);

  layoutCircle = new QWidget(this);
  layoutCircle->setObjectName("layoutCircle");
  circle = new TCirculo(layoutCircle);
  circle->setObjectName("circle");

  layoutLogin = new QWidget(this);
  layoutLogin->setObjectName("layoutLogin");
  // Animar and AnimationCircleFinish animate this effect to fade the whole login panel out and
  // back in.
  opacidadeLogin_ = new QGraphicsOpacityEffect(layoutLogin);
  opacidadeLogin_->setOpacity(1);
  layoutLogin->setGraphicsEffect(opacidadeLogin_);

  layoutLoginTexto = new QWidget(layoutLogin);
  layoutLoginTexto->setObjectName("layoutLoginTexto");
  auto* vt = new QVBoxLayout(layoutLoginTexto);
  vt->setContentsMargins(48, 24, 120, 24);
  imgConta = new QLabel(layoutLoginTexto);
  imgConta->setObjectName("imgConta");
  imgConta->setAlignment(Qt::AlignCenter);
  auto* boasVindas = new QLabel(QString::fromUtf8("Trelvano\nDocumentos fiscais eletrônicos"), layoutLoginTexto);
  boasVindas->setAlignment(Qt::AlignCenter);
  boasVindas->setWordWrap(true);
  boasVindas->setStyleSheet("color: white; font-size: 16pt; font-weight: bold; background: transparent;");
  vt->addStretch();
  vt->addWidget(imgConta);
  vt->addWidget(boasVindas);
  vt->addStretch();

  layoutLoginCampos = new QWidget(layoutLogin);
  layoutLoginCampos->setObjectName("layoutLoginCampos");
  auto* vc = new QVBoxLayout(layoutLoginCampos);
  auto* coluna = new QWidget(layoutLoginCampos);
  coluna->setMaximumWidth(380);
  auto* v = new QVBoxLayout(coluna);
  v->setSpacing(12);

  auto* titulo = new QLabel("Acesse sua conta", coluna);
  titulo->setStyleSheet("font-size: 20pt; color: #192845; font-weight: bold;");
  edtEmail = new QLineEdit(coluna);
  edtEmail->setObjectName("edtEmail");
  edtEmail->setMaxLength(60);
  edtEmail->setPlaceholderText("E-MAIL");
  edtEmail->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  edtSenha = new QLineEdit(coluna);
  edtSenha->setObjectName("edtSenha");
  edtSenha->setMaxLength(60);
  edtSenha->setPlaceholderText("SENHA");
  edtSenha->setEchoMode(QLineEdit::Password);
  btnViewPassaword = new QToolButton(coluna);
  btnViewPassaword->setObjectName("btnViewPassaword");
  btnViewPassaword->setIcon(QIcon(IconeOlho(32, QColor(0x19, 0x28, 0x45))));
  btnViewPassaword->setIconSize(QSize(22, 22));
  btnViewPassaword->setAutoRaise(true);
  btnViewPassaword->setToolTip("Mostrar senha");
  auto* linhaSenha = new QHBoxLayout;
  linhaSenha->addWidget(edtSenha, 1);
  linhaSenha->addWidget(btnViewPassaword);
  cbkLembrarusuario = new QCheckBox(QString::fromUtf8("Lembrar usuário"), coluna);
  cbkLembrarusuario->setObjectName("cbkLembrarusuario");
  btnLogin = new QPushButton("Acessar", coluna);
  btnLogin->setObjectName("btnLogin");
  btnLogin->setMinimumHeight(40);
  OpacidadeBotao(1);
  // The event filter drives the hover look; see eventFilter.
  btnLogin->installEventFilter(this);
  lblCancelar = new QLabel("SAIR", coluna);
  lblCancelar->setObjectName("lblCancelar");
  lblCancelar->setAlignment(Qt::AlignCenter);
  lblCancelar->setCursor(Qt::PointingHandCursor);
  lblCancelar->setStyleSheet("color: #ED1818; font-weight: bold;");
  lblCancelar->installEventFilter(this);
  lblVersao = new QLabel(coluna);
  lblVersao->setObjectName("lblVersao");
  lblVersao->setAlignment(Qt::AlignCenter);
  lblVersao->setStyleSheet("color: #7a869a;");
  for (QLineEdit* e : {edtEmail, edtSenha}) {
    e->setMinimumHeight(36);
    e->installEventFilter(this);
  }

  v->addWidget(titulo);
  v->addWidget(edtEmail);
  v->addLayout(linhaSenha);
  v->addWidget(cbkLembrarusuario);
  v->addWidget(btnLogin);
  v->addWidget(lblCancelar);
  v->addSpacing(12);
  v->addWidget(lblVersao);
  vc->addStretch();
  vc->addWidget(coluna, 0, Qt::AlignHCenter);
  vc->addStretch();

  // Sweeps margemAtual_ between the start and end values set by PosicionaObjetos, over 1.5 s;
  // every step moves the circle.
  AnimationCircle = new QVariantAnimation(this);
  AnimationCircle->setObjectName("AnimationCircle");
  AnimationCircle->setDuration(1500);
  AnimationCircle->setEasingCurve(QEasingCurve::InOutCubic);
  connect(AnimationCircle, &QVariantAnimation::valueChanged, this, [this](const QVariant& val) {
    margemAtual_ = val.toDouble();
    PosicionaCirculo();
  });
  connect(AnimationCircle, &QVariantAnimation::finished, this, &TfrmLogin::AnimationCircleFinish);

  connect(btnLogin, &QPushButton::clicked, this, &TfrmLogin::btnLoginClick);
  connect(btnViewPassaword, &QToolButton::clicked, this, [this] {
    edtSenha->setEchoMode(edtSenha->echoMode() == QLineEdit::Password ? QLineEdit::Normal
                                                                        : QLineEdit::Password);
  });
  // Laid out once before the first show, so the animation has its start and end values before
  // FormShow starts it.
  PosicionaObjetos();
}

TfrmLogin::~TfrmLogin() {
  // The loading overlay is shared, so it is hidden only when it sits inside this window; an
  // overlay shown over another window stays.
  if (ui::TLoading::Overlay() && isAncestorOf(ui::TLoading::Overlay())) ui::TLoading::Hide();
}

void TfrmLogin::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (!mostrado_) {
    mostrado_ = true;
    FormShow();
  }
}

void TfrmLogin::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  PosicionaObjetos();
}

void TfrmLogin::closeEvent(QCloseEvent* e) {
  QWidget::closeEvent(e);
  // After an accepted close the program ends unless the main window exists and is visible.
  // AbreJanelaPrincipal shows that window before close() is called, so a successful login keeps
  // the program running.
  if (!e->isAccepted()) return;
  const QWidget* principal = frmPrincipal();
  if (!principal || !principal->isVisible()) EncerraPrograma();
}

bool TfrmLogin::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    const int tecla = static_cast<QKeyEvent*>(e)->key();
    // Enter in the e-mail field moves to the password; Enter in the password field submits.
    // Returning true consumes the key.
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
      if (o == edtEmail) {
        edtSenha->setFocus();
        return true;
      }
      if (o == edtSenha) {
        btnLoginClick();
        return true;
      }
    }
  } else if (o == btnLogin && e->type() == QEvent::Enter) {
    OpacidadeBotao(0.5);
  } else if (o == btnLogin && e->type() == QEvent::Leave) {
    OpacidadeBotao(1);
  } else if (o == lblCancelar && e->type() == QEvent::MouseButtonRelease) {
    QCoreApplication::quit();
    return true;
  }
  return QWidget::eventFilter(o, e);
}

// The button's look at an opacity (the pointer over it halves it).
void TfrmLogin::OpacidadeBotao(double opacidade) {
  // An opacity of 0.5 gives alpha 127 (127.5 truncated). The same alpha is applied to the
  // background and the text.
  const int a = static_cast<int>(opacidade * 255);
  btnLogin->setStyleSheet(QStringLiteral("QPushButton { background: rgba(25,40,69,%1); color: rgba(255,255,255,%1);"
                                         " font-size: 12pt; border-radius: 6px; }"
                                         "QPushButton:disabled { background: #7a869a; }")
                              .arg(a));
  btnLogin->setProperty("Opacity", opacidade);
}

void TfrmLogin::FormShow() {
  // Runs on the UI thread at the first show. A program restarted after an update clears the
  // previous backups here, once any interrupted swap has been taken to its end.
  ApagaBackupsAtualizacao();
  if (auto email = LerLembrarUsuario()) {
    edtEmail->setText(Q(*email));
    cbkLembrarusuario->setChecked(true);
    edtSenha->setFocus();
  }
  lblVersao->setText(Q(TextoVersaoLogin()));
  // Stored automatic credentials replace a remembered e-mail and start the login at once, so no
  // field is focused in that case.
  if (auto automatico = LerAcessoAutomatico()) {
    edtEmail->setText(Q(automatico->Email));
    edtSenha->setText(Q(automatico->Senha));
    btnLoginClick();
  } else {
    FocaCampo();
  }
  // With inverso_ set, Animar fades the panel out and sweeps the circle backward. When the sweep
  // ends, the panel fades back in.
  inverso_ = true;
  Animar();
}

void TfrmLogin::FocaCampo() {
  if (!edtEmail->text().isEmpty()) edtSenha->setFocus();
  else edtEmail->setFocus();
}

void TfrmLogin::btnLoginClick() {
  // The Enter key and the automatic login can both reach here while a login thread is still
  // running; this check drops those extra calls.
  if (emAndamento_) return;
  const char* falta = nullptr;
  if (platform::Trim(S(edtEmail->text())).empty()) falta = "Informe um e-mail antes de continuar.";
  else if (platform::Trim(S(edtSenha->text())).empty()) falta = "Informe a sua senha!";
  // The e-mail is checked before the password. The button is re-enabled and the overlay hidden
  // before the message is shown.
  if (falta) {
    ui::TLoading::Hide();
    btnLogin->setEnabled(true);
    ui::HandleException(std::make_exception_ptr(EVORuException(falta)));
    return;
  }
  IniciaLogin();
}

void TfrmLogin::IniciaLogin() {
  emAndamento_ = true;
  btnLogin->setEnabled(false);
  OpacidadeBotao(1);
  ui::TLoading::Show(this, "aguarde. validando usuário...");
  // The e-mail is lower-cased. Both values are copied into std::string so that the thread never
  // touches the widgets.
  const std::string email = platform::LowerCase(S(edtEmail->text()));
  const std::string senha = S(edtSenha->text());
  // The thread is detached; if the window is deleted first, the QPointer is null on the UI thread
  // and the reply is dropped.
  QPointer<TfrmLogin> janela(this);
  std::thread([janela, email, senha] {
    // The result is held behind a shared_ptr so the UI-side lambda, which captures it by copy and
    // is not mutable, can still move it out.
    auto r = std::make_shared<TResultadoThread>();
    r->Validacao = ValidaUsuario(email, senha);
    // The version is fetched even when validation fails, but it is used only on rlSucesso.
    r->Versao = BuscaVersaoAtualizacao();
    ui::Synchronize([janela, r] {
      if (janela) janela->ResultadoLoginUI(std::move(*r));
    });
  }).detach();
}

void TfrmLogin::ResultadoLoginUI(TResultadoThread r) {
  ui::TLoading::Hide();
  switch (r.Validacao.Resultado) {
    case rlSemComunicacao:
      // The reason tells a server that is down from one whose certificate
      // or TLS version was refused, and names the server.
      ui::Dialogs::ShowMessage(
          std::string("Ops. Algo deu errado!\rNão estamos conseguindo comunicação com o servidor.\r"
                      "Por favor tente novamente mais tarde.") +
          (r.Validacao.Motivo.empty() ? std::string() : "\rMotivo: " + r.Validacao.Motivo));
      break;
    case rlContaNaoAtivada:
      ui::Dialogs::ShowMessage(
          "Sua conta ainda não foi ativada!\rVerifique sua caixa de mensagem e clique no link ativar.");
      break;
    case rlEmailOuSenhaInvalido:
      ui::Dialogs::ShowMessage("E-mail ou senha inválido!");
      break;
    case rlSucesso:
      DadosBasicos = std::move(r.Validacao.Dados);
      // A failed version lookup leaves the login open, and no e-mail or credentials are saved.
      // DadosBasicos has already been set by then.
      if (r.Versao.Falhou) {
        ui::Dialogs::MessageDlg(r.Versao.Erro, ui::TMsgDlgType::mtError, {ui::TMsgDlgBtn::mbOK});
        break;
      }
      GravaLembrarUsuario(cbkLembrarusuario->isChecked(), S(edtEmail->text()));
      // The credentials saved here survive only if the user accepts an update; VerificaAtualizacao
      // deletes them in every other case. The restarted program then logs in automatically from
      // them in FormShow.
      GravaAcessoAutomatico(S(edtEmail->text()), S(edtSenha->text()));
      // When no update was accepted, the main window opens before close(), which lets closeEvent
      // see it as visible.
      if (!VerificaAtualizacao(r.Versao.Versao)) {
        AbreJanelaPrincipal();
        edtSenha->clear();
        close();
      }
      break;
  }
  // Reached by every branch, including after close(), whose deletion of the window is deferred.
  btnLogin->setEnabled(true);
  emAndamento_ = false;
}

// Returns true when an update was offered and accepted, whatever its outcome. Returns false when
// no update is needed or the user declines.
bool TfrmLogin::VerificaAtualizacao(const std::string& versao) {
  if (!PrecisaAtualizar(versao)) {
    ApagaAcessoAutomatico();
    return false;
  }
  // Cleared first, so a true value left over from an earlier attempt cannot trigger a restart.
  AtualizacaoAplicada = false;
  if (ui::Dialogs::MessageDlg("Uma nova atualização do sistema está disponível!\rDeseja atualizar o sistema agora?",
                              ui::TMsgDlgType::mtConfirmation,
                              {ui::TMsgDlgBtn::mbYes, ui::TMsgDlgBtn::mbNo}) != ui::TModalResult::mrYes) {
    ApagaAcessoAutomatico();
    return false;
  }
  {
    // exec() blocks in its own event loop until the timer accepts the dialog. Resultado() is read
    // inside this block, before the destructor joins the worker.
    TfrmAtualizacao frmAtualizacao;
    frmAtualizacao.setWindowState(Qt::WindowMaximized);
    frmAtualizacao.exec();
    if (AtualizacaoAplicada) {
      // When the restart works, this instance quits. When it fails, a warning is shown and the
      // login stays open.
      if (ReiniciaSistema()) QCoreApplication::quit();
      else
        ui::Dialogs::MessageDlg("O sistema foi atualizado, mas não foi possível iniciá-lo novamente.\r"
                                "Feche o sistema e abra-o de novo para usar a nova versão.",
                                ui::TMsgDlgType::mtWarning, {ui::TMsgDlgBtn::mbOK});
    } else {
      // Nothing was replaced: the installed program goes on, and the user
      // learns why the update failed before trying again.
      ui::Dialogs::MessageDlg("Não foi possível atualizar o sistema.\r" + frmAtualizacao.Resultado().Erro +
                                  "\rO sistema continua na versão " + VersaoSistema + ".",
                              ui::TMsgDlgType::mtError, {ui::TMsgDlgBtn::mbOK});
    }
  }
  return true;
}

void TfrmLogin::AbreJanelaPrincipal() {
  // When no main window is created, nothing is shown, and the later close() ends the program
  // through closeEvent.
  if (QWidget* principal = CriaJanelaPrincipal()) {
    principal->showMaximized();
    principal->raise();
    principal->activateWindow();
  }
}

void TfrmLogin::Animar() {
  // The panel fades out over 500 ms while the circle sweeps for 1500 ms. DeleteWhenStopped frees
  // each fade animation once it ends.
  auto* fade = new QPropertyAnimation(opacidadeLogin_, "opacity", this);
  fade->setDuration(500);
  fade->setEndValue(0.0);
  fade->start(QAbstractAnimation::DeleteWhenStopped);
  AnimationCircle->setDirection(inverso_ ? QAbstractAnimation::Backward : QAbstractAnimation::Forward);
  AnimationCircle->start();
}

void TfrmLogin::AnimationCircleFinish() {
  if (inverso_) {
    layoutLogin->setVisible(true);
    auto* fade = new QPropertyAnimation(opacidadeLogin_, "opacity", this);
    fade->setDuration(500);
    fade->setEndValue(1.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
  }
  // Flipped after every sweep, so the next Animar runs the other way.
  inverso_ = !inverso_;
  FocaCampo();
}

// For a 1024×680 window: tamanho is 1536, inicio 1536 and fim −1536. At a margin of 1536 the
// circle spans x −1024..512, with its right edge at mid-window behind the text half. At −1536 it
// spans 512..2048.
void TfrmLogin::PosicionaObjetos() {
  layoutCircle->setGeometry(rect());
  layoutLogin->setGeometry(rect());
  const double W = layoutCircle->width(), H = layoutCircle->height();
  paisagem_ = W >= H;
  const double tamanho = paisagem_ ? 1.5 * W : 1.5 * H;
  const double inicio = paisagem_ ? tamanho : 1.2 * tamanho;
  const double fim = -inicio;
  AnimationCircle->setStartValue(inicio);
  AnimationCircle->setEndValue(fim);
  // When no sweep is running, the margin snaps to the rest point for the current direction.
  // inverso_ is false after a backward sweep, so the circle rests at inicio.
  if (AnimationCircle->state() != QAbstractAnimation::Running) margemAtual_ = inverso_ ? fim : inicio;
  circle->resize(static_cast<int>(tamanho), static_cast<int>(tamanho));
  PosicionaCirculo();

  // Landscape splits the window into halves, with the logo at 40% of the height. Portrait gives
  // the text a 200 px band, hides the logo and places the fields below, clamped to 0 for windows
  // shorter than 200 px.
  if (paisagem_) {
    layoutLoginTexto->setGeometry(0, 0, static_cast<int>(W / 2), static_cast<int>(H));
    layoutLoginCampos->setGeometry(static_cast<int>(W / 2), 0, static_cast<int>(W - W / 2), static_cast<int>(H));
    imgConta->setVisible(true);
    imgConta->setPixmap(Logotipo(static_cast<int>(0.4 * H)));
  } else {
    layoutLoginTexto->setGeometry(0, 0, static_cast<int>(W), 200);
    layoutLoginCampos->setGeometry(0, 200, static_cast<int>(W), std::max(0, static_cast<int>(H) - 200));
    imgConta->setVisible(false);
  }
}

// The circle sits centred in its layout, pushed by its margins: in landscape
// the animated right margin moves it across, its bottom margin lifts it; in
// portrait the animated bottom margin moves it up or down.
void TfrmLogin::PosicionaCirculo() {
  const double W = layoutCircle->width(), H = layoutCircle->height();
  const double d = circle->width();
  double cx = W / 2, cy = H / 2;
  // In landscape the circle is also lifted by 15% of its diameter. For d 1536 in a 680 px-high
  // window, that puts its centre at y 109.6.
  if (paisagem_) {
    cx -= margemAtual_ / 2;
    cy -= 0.3 * d / 2;
  } else {
    cy -= margemAtual_ / 2;
  }
  circle->move(static_cast<int>(cx - d / 2), static_cast<int>(cy - d / 2));
}

}  // namespace app
