/*
 * Builds the wait overlay and the toasts as child widgets laid over a window. Cobertura keeps a
 * child the size of its parent by filtering the parent's Resize events and calling the virtual
 * Posiciona, which Sobreposicao and Torrada override to lay out their parts. TLoading tracks the
 * current overlay and the latest toast in static QPointers, which become null by themselves when
 * those widgets are destroyed. TAvisoDeProgresso throttles a worker's progress text and queues it
 * to the UI thread, where TLoading::Progresso writes it into the tracked overlay.
 */
#include "ui/Loading.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QInputMethod>
#include <QLabel>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QVariantAnimation>
#include <QWidget>
#include <algorithm>
#include <functional>

#include "ui/Synchronize.h"

namespace ui {

namespace {

// The argument is ARGB, with alpha in the top byte.
QColor Cor(quint32 argb) { return QColor::fromRgba(argb); }

// Alpha is written as an integer from 0 to 255, taken from the colour's alpha().
QString CorCss(quint32 argb) {
  const QColor c = Cor(argb);
  return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// A child widget that always covers its parent whole.
class Cobertura : public QWidget {
 public:
  explicit Cobertura(QWidget* alvo) : QWidget(alvo) {
    // The window's own style sheet must not paint over the cover's parts.
    setStyleSheet("QWidget { background: transparent; }");
    // The parent's rect() is in the parent's own coordinates, so the cover starts at its top-left
    // corner and matches its size.
    setGeometry(alvo->rect());
    alvo->installEventFilter(this);
  }

 protected:
  // The base result is returned, so the parent still gets its Resize event after the cover has
  // followed it.
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == parentWidget() && e->type() == QEvent::Resize) {
      setGeometry(parentWidget()->rect());
      Posiciona();
    }
    return QWidget::eventFilter(o, e);
  }
  void resizeEvent(QResizeEvent*) override { Posiciona(); }
  // Called from resize paths that may run before a subclass has built its parts, so overrides
  // check their part pointers first.
  virtual void Posiciona() {}
};

// The spinning arc: 25 by 25, 280 degrees, white outline of 2.
class Arco : public QWidget {
 public:
  explicit Arco(QWidget* pai) : QWidget(pai) {
    setObjectName("Arco");
    setFixedSize(25, 25);
    // Rotates from 0 to 360 degrees every 800 ms, and a loop count of -1 repeats this until the
    // arc is destroyed.
    giro_ = new QVariantAnimation(this);
    giro_->setObjectName("Animacao");
    giro_->setStartValue(0.0);
    giro_->setEndValue(360.0);
    giro_->setDuration(800);
    giro_->setLoopCount(-1);
    QObject::connect(giro_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
      angulo_ = v.toDouble();
      update();
    });
    giro_->start();
  }

  void SetOpacidade(double o) {
    opacidade_ = o;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacidade_);
    p.translate(width() / 2.0, height() / 2.0);
    p.rotate(angulo_);
    p.setPen(QPen(Cor(0xFFFEFFFF), 2));
    const QRectF r(-11.5, -11.5, 23, 23);
    // Angles are in sixteenths of a degree, and a negative span runs clockwise, so the arc covers
    // 280 degrees and leaves an 80-degree gap. The 23-pixel square leaves room in the 25-pixel
    // widget for half of the 2-pixel pen.
    p.drawArc(r, 0, -280 * 16);
  }

 private:
  QVariantAnimation* giro_;
  double angulo_ = 0;
  double opacidade_ = 0;
};

// Darkened cover with the arc above the message. `margemArco` is the space
// kept below the arc's centre line (55 on a window, 0 in a panel).
class Sobreposicao : public Cobertura {
 public:
  Sobreposicao(QWidget* alvo, const std::string& msg, int margemArco)
      : Cobertura(alvo), margemArco_(margemArco) {
    setObjectName("TLoadingOverlay");
    // Strong focus together with setFocus below lets keyPressEvent take the keys instead of the
    // window beneath.
    setFocusPolicy(Qt::StrongFocus);

    layout_ = new QWidget(this);
    layout_->setObjectName("Layout");

    arco_ = new Arco(layout_);
    mensagem_ = new QLabel(QString::fromStdString(msg), layout_);
    mensagem_->setObjectName("Mensagem");
    mensagem_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    mensagem_->setWordWrap(true);
    QFont fonte = alvo->font();
    fonte.setPointSize(13);
    mensagem_->setFont(fonte);
    progresso_ = new QLabel(layout_);
    progresso_->setObjectName("Progresso");
    progresso_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    fonte.setPointSize(11);
    progresso_->setFont(fonte);
    parar_ = new QPushButton(QString::fromUtf8("Parar"), layout_);
    parar_->setObjectName("btnPararEspera");
    parar_->setCursor(Qt::PointingHandCursor);
    parar_->setStyleSheet("QPushButton { background: #C8453C; color: white; border: none; border-radius: 6px; "
                          "padding: 6px 22px; font-weight: bold; } QPushButton:disabled { background: #8A8F99; }");
    parar_->hide();
    QObject::connect(parar_, &QPushButton::clicked, this, [this] {
      // The button is disabled before `aoParar_` runs, so a second click or Esc cannot run it
      // again. Only a new BotaoParar call enables it again.
      parar_->setEnabled(false);
      parar_->setText(QString::fromUtf8("Parando..."));
      if (aoParar_) aoParar_();
    });
    // Applied at opacity 0 so that the arc and the labels start invisible before the fade begins.
    AplicaOpacidade();

    auto* fade = new QVariantAnimation(this);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setDuration(200);
    QObject::connect(fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
      opacidade_ = v.toDouble();
      AplicaOpacidade();
    });
    // The fade animation frees itself after its 200 ms.
    fade->start(QAbstractAnimation::DeleteWhenStopped);

    Posiciona();
    raise();
    QWidget::show();
    setFocus();
  }

  // The darkening follows the fade up to 0.7; halfway through the fade (0.5) it is 0.35.
  double OpacidadeFundo() const { return 0.7 * opacidade_; }
  void Progresso(const QString& texto) { progresso_->setText(texto); }
  void BotaoParar(std::function<void()> aoParar) {
    aoParar_ = std::move(aoParar);
    // An empty function hides the button; a non-empty one shows it, enabled and reading "Parar"
    // again.
    parar_->setVisible(static_cast<bool>(aoParar_));
    parar_->setEnabled(true);
    parar_->setText(QString::fromUtf8("Parar"));
    Posiciona();
  }

 private:
  // The cover fades to 0.7, the arc and the text to 1.
  void AplicaOpacidade() {
    arco_->SetOpacidade(opacidade_);
    QColor cor = Cor(0xFFFEFFFF);
    // The text colour keeps its RGB and takes the fade's opacity as alpha, so the labels fade in
    // with the arc.
    cor.setAlphaF(static_cast<float>(opacidade_));
    mensagem_->setStyleSheet("color: " + CorCss(cor.rgba()) + "; background: transparent;");
    progresso_->setStyleSheet("color: " + CorCss(cor.rgba()) + "; background: transparent;");
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QColor preto(0, 0, 0);
    preto.setAlphaF(static_cast<float>(OpacidadeFundo()));
    p.fillRect(rect(), preto);
  }
  // Keys typed while the overlay is up do not reach the window beneath; Esc
  // is "Parar" when the work can be stopped.
  void keyPressEvent(QKeyEvent* e) override {
    // The base handler is not called, so no key reaches the window beneath.
    if (e->key() == Qt::Key_Escape && parar_->isVisible() && parar_->isEnabled()) parar_->click();
  }

  void Posiciona() override {
    if (!layout_ || !parar_) return;
    const int w = width(), h = height();
    layout_->setGeometry(0, 0, w, h);
    // The arc is raised by half of `margemArco`. With h = 600 and a margin of 55, y = (600 - 55 -
    // 25) / 2 = 260, so its centre is at 272.5 instead of 300.
    arco_->move((w - arco_->width()) / 2, (h - margemArco_ - arco_->height()) / 2);
    const int larguraMsg = std::max(0, w - 100);
    // (h + 60 - 70) / 2 puts the message 5 pixels above the middle. For h = 600: message at 295,
    // progress line at 365, button at 405; the text is w - 100 wide, leaving 50 on each side.
    mensagem_->setGeometry((w - larguraMsg) / 2, (h + 60 - 70) / 2, larguraMsg, 70);
    progresso_->setGeometry((w - larguraMsg) / 2, (h + 60 - 70) / 2 + 70, larguraMsg, 30);
    const QSize botao = parar_->sizeHint();
    parar_->setGeometry((w - botao.width()) / 2, (h + 60 - 70) / 2 + 110, botao.width(), botao.height());
  }

 private:
  int margemArco_;
  QWidget* layout_ = nullptr;
  Arco* arco_ = nullptr;
  QLabel* mensagem_ = nullptr;
  QLabel* progresso_ = nullptr;
  QPushButton* parar_ = nullptr;
  std::function<void()> aoParar_;
  double opacidade_ = 0;
};

// The toast: a host covering the window (mouse passes through) holding the
// rounded bar, which fades by OpacidadeToast and then frees the host.
class Torrada : public Cobertura {
 public:
  Torrada(QWidget* janela, const std::string& msg, Qt::Alignment alinhamento, quint32 fundo,
          quint32 fonte, int duracao)
      : Cobertura(janela), alinhamento_(alinhamento) {
    setObjectName("TLoadingToast");
    setAttribute(Qt::WA_TransparentForMouseEvents);

    barra_ = new QLabel(QString::fromStdString(msg), this);
    barra_->setObjectName("Mensagem");
    barra_->setAlignment(Qt::AlignCenter);
    barra_->setWordWrap(true);
    QFont f = janela->font();
    f.setPointSize(13);
    barra_->setFont(f);
    barra_->setStyleSheet(QStringLiteral("QLabel { background-color: %1; color: %2; border-radius: 12px; }")
                              .arg(CorCss(fundo), CorCss(fonte)));
    efeito_ = new QGraphicsOpacityEffect(barra_);
    efeito_->setOpacity(0);
    barra_->setGraphicsEffect(efeito_);

    // A negative duration counts as 0, which gives a zero-length fade. OpacidadeToast returns 0
    // for it, so the bar never shows.
    const double segundos = std::max(duracao, 0);
    auto* fade = new QVariantAnimation(this);
    // The animated value runs from 0 to `segundos`, so it is the number of seconds elapsed since
    // the start.
    fade->setDuration(static_cast<int>(segundos * 1000));
    fade->setStartValue(0.0);
    fade->setEndValue(segundos);
    QObject::connect(fade, &QVariantAnimation::valueChanged, this, [this, segundos](const QVariant& v) {
      efeito_->setOpacity(OpacidadeToast(v.toDouble(), segundos));
    });
    // Each toast removes itself, after the finish notification has returned.
    QObject::connect(fade, &QVariantAnimation::finished, this, [this] {
      barra_->hide();
      deleteLater();
    });

    Posiciona();
    raise();
    QWidget::show();
    fade->start();
  }

 protected:
  void Posiciona() override {
    if (!barra_) return;
    const int w = width(), h = height(), alt = 40, margem = 20;
    int y = (h - alt) / 2;
    // Top is checked before Bottom, so a value holding both puts the bar at the top.
    if (alinhamento_ & Qt::AlignTop) y = margem;
    else if (alinhamento_ & Qt::AlignBottom) y = h - alt - margem;
    // The bar is 40 high and spans the width less 20 on each side; a window narrower than 40 gives
    // it zero width.
    barra_->setGeometry(margem, y, std::max(0, w - 2 * margem), alt);
  }

 private:
  Qt::Alignment alinhamento_;
  QLabel* barra_ = nullptr;
  QGraphicsOpacityEffect* efeito_ = nullptr;
};

// Function-local statics, so each tracker is built on first use.
QPointer<QWidget>& OverlayRastreado() {
  static QPointer<QWidget> p;
  return p;
}

QPointer<QWidget>& ToastRastreado() {
  static QPointer<QWidget> p;
  return p;
}

// Hides the on-screen keyboard, if any, so it does not stay over the overlay or the toast.
void EscondeTeclado() {
  if (auto* im = QGuiApplication::inputMethod()) im->hide();
}

}  // namespace

double OpacidadeToast(double decorrido, double duracao) {
  // For duracao = 3, meio = 1.5. At 0.25 s, v = 0.5; it reaches 1 at 0.5 s, stays clamped at 1
  // until 2.5 s, and falls to 0 at 3 s.
  if (duracao <= 0) return 0;
  const double meio = duracao / 2;
  const double v = decorrido <= meio ? 3 * decorrido / meio : 3 * (duracao - decorrido) / meio;
  return std::clamp(v, 0.0, 1.0);
}

void TLoading::Show(QWidget* Frm, const std::string& msg) {
  if (!Frm) return;
  // Hide runs first so that the tracker holds only the new overlay.
  Hide();
  OverlayRastreado() = new Sobreposicao(Frm, msg, 55);
  EscondeTeclado();
}

void TLoading::Hide() {
  // Deleting a null pointer does nothing, so Hide with no overlay shown is harmless.
  delete OverlayRastreado().data();
  OverlayRastreado() = nullptr;
}

void TLoading::ToastMessage(QWidget* Frm, const std::string& msg, Qt::Alignment alinhamento,
                            quint32 cor_fundo, quint32 cor_fonte, int duracao) {
  if (!Frm) return;
  // An earlier toast is not removed; only the newest is tracked, and each one still frees itself
  // when its fade ends.
  ToastRastreado() = new Torrada(Frm, msg, alinhamento, cor_fundo, cor_fonte, duracao);
  EscondeTeclado();
}

void TLoading::BotaoParar(std::function<void()> aoParar) {
  // The cast relies on Show being the only place that sets this tracker, always with a
  // Sobreposicao. The panel's overlays are not tracked here.
  if (auto* s = static_cast<Sobreposicao*>(OverlayRastreado().data())) s->BotaoParar(std::move(aoParar));
}

void TLoading::Progresso(const std::string& texto) {
  if (auto* s = static_cast<Sobreposicao*>(OverlayRastreado().data())) s->Progresso(QString::fromStdString(texto));
}

TAvisoDeProgresso::TAvisoDeProgresso(QObject* janela) : janela_(janela) {}

void TAvisoDeProgresso::operator()(const std::string& texto) {
  const auto agora = std::chrono::steady_clock::now();
  {
    std::lock_guard<std::mutex> l(mutex_);
    // The first call always passes. A later call within 100 ms of the last one that passed is
    // dropped, not postponed.
    if (ultimo_ && agora - *ultimo_ < kIntervalo) return;
    ultimo_ = agora;
  }
  // The text is captured by copy and queued with `janela_` as the receiver.
  ForceQueue(janela_, [texto] { TLoading::Progresso(texto); });
}

QWidget* TLoading::Overlay() { return OverlayRastreado().data(); }
QWidget* TLoading::Toast() { return ToastRastreado().data(); }

TLoadingPanel::TLoadingPanel(QWidget* iRec) : FRectangle(iRec) {}

// Deleting a null pointer does nothing, so the destructor only frees an overlay that still exists.
TLoadingPanel::~TLoadingPanel() { delete Layout.data(); }

void TLoadingPanel::Show(const std::string& msg) {
  if (!FRectangle) return;
  // Any overlay built by an earlier Show is freed before the new one is built.
  delete Layout.data();
  Layout = new Sobreposicao(FRectangle, msg, 0);
}

}  // namespace ui
