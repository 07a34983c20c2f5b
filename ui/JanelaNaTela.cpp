#include "ui/JanelaNaTela.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QWidget>
#include <algorithm>

#include "ui/OrdemTsan.h"

namespace ui {

namespace {

bool EhJanelaDoPrograma(const QWidget& w) {
  if (!w.isWindow()) return false;
  const Qt::WindowType tipo = w.windowType();
  return tipo == Qt::Window || tipo == Qt::Dialog;
}

void AlargaLista(QWidget& lista);

// Fits each window once, when it is first shown (a window the user moved or
// resized afterwards keeps what the user chose).
class TJanelasNaTela : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override {
    // A call handed over from another thread (ui::Synchronize, ui::Queue) is
    // an event that passes this application-wide filter before its receiver
    // takes it over: state that order here too, before reading the event.
    tsan::Recebe(evento);
    if (evento->type() != QEvent::Show || !objeto->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(objeto);
    if (objeto->inherits("QComboBoxPrivateContainer")) {
      AlargaLista(*w);
      return false;
    }
    if (!EhJanelaDoPrograma(*w) || w->property(kJaAjustada).toBool()) return false;
    w->setProperty(kJaAjustada, true);
    if (w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) return false;
    QScreen* tela = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (tela) PoeNaArea(*w, tela->availableGeometry());
    return false;
  }

 private:
  static constexpr const char* kJaAjustada = "trelvanoJanelaNaTela";
};

// A drop-down list as wide as its longest entry (with the mark of the
// current one), never cut on the right; kept within the screen.
void AlargaLista(QWidget& lista) {
  auto* vista = lista.findChild<QAbstractItemView*>();
  if (!vista || !vista->model()) return;
  // The longest text, and room for the mark the style draws before the
  // current entry (about two lines' height) and the entries' own padding.
  const QFontMetrics medida(vista->font());
  int texto = 0;
  for (int r = 0; r < vista->model()->rowCount(); ++r)
    texto = std::max(texto, medida.horizontalAdvance(vista->model()->index(r, 0).data().toString()));
  int necessaria = texto + 2 * medida.height() + 16 + 2 * vista->frameWidth() + (lista.width() - vista->width());
  if (auto* barra = vista->verticalScrollBar(); barra && barra->isVisible()) necessaria += barra->width();
  if (necessaria <= lista.width()) return;
  QRect g = lista.geometry();
  g.setWidth(necessaria);
  if (QScreen* tela = lista.screen()) {
    const QRect area = tela->availableGeometry();
    g.setWidth(std::min(g.width(), area.width()));
    if (g.right() > area.right()) g.moveRight(area.right());
  }
  lista.setGeometry(g);
}

}  // namespace

void PoeNaArea(QWidget& janela, const QRect& area) {
  if (!area.isValid()) return;
  // The decorations of the window system: known once the window was shown
  // by it, otherwise nothing is assumed.
  const QRect quadro = janela.frameGeometry();
  const QRect interior = janela.geometry();
  const int margemLargura = std::max(0, quadro.width() - interior.width());
  const int margemAltura = std::max(0, quadro.height() - interior.height());
  const QSize minimo = janela.minimumSizeHint().expandedTo(janela.minimumSize());
  const int largura =
      std::max(std::min(janela.width(), area.width() - margemLargura), std::max(minimo.width(), 0));
  const int altura =
      std::max(std::min(janela.height(), area.height() - margemAltura), std::max(minimo.height(), 0));
  if (largura != janela.width() || altura != janela.height()) janela.resize(largura, altura);
  // Inside the area, the top-left corner first when it cannot hold it all.
  const int larguraQuadro = largura + margemLargura, alturaQuadro = altura + margemAltura;
  int x = janela.frameGeometry().x(), y = janela.frameGeometry().y();
  if (!janela.testAttribute(Qt::WA_Moved)) {
    // Not placed by the program: centred on the area.
    x = area.x() + (area.width() - larguraQuadro) / 2;
    y = area.y() + (area.height() - alturaQuadro) / 2;
  }
  x = std::max(area.left(), std::min(x, area.right() + 1 - larguraQuadro));
  y = std::max(area.top(), std::min(y, area.bottom() + 1 - alturaQuadro));
  if (QPoint(x, y) != janela.frameGeometry().topLeft()) janela.move(x, y);
}

void TamanhoInicial(QWidget& janela, QSize preferido, QRect area) {
  if (!area.isValid()) {
    QScreen* tela = QGuiApplication::primaryScreen();
    if (tela) area = tela->availableGeometry();
  }
  // Room for the window system's title bar and borders, not yet known.
  constexpr int kMargemLargura = 8, kMargemAltura = 40;
  if (area.isValid())
    preferido = preferido.boundedTo(QSize(area.width() - kMargemLargura, area.height() - kMargemAltura));
  janela.resize(preferido.expandedTo(QSize(1, 1)));
}

void InstalaJanelasNaTela(QApplication& app) {
  static QPointer<TJanelasNaTela> observador;
  if (observador) return;
  observador = new TJanelasNaTela(&app);
  app.installEventFilter(observador);
}

}  // namespace ui
