/*
 * Fades a widget while the mouse is over it: an event filter, owned by the widget, sets an opacity
 * effect on Enter and restores full opacity on Leave.
 */
#include "ui/OpacidadeAoPassar.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QWidget>

namespace ui {

namespace {

class TFiltroOpacidade : public QObject {
 public:
  TFiltroOpacidade(QObject* pai, double opacidade) : QObject(pai), opacidade_(opacidade) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    auto* w = qobject_cast<QWidget*>(o);
    if (w && (e->type() == QEvent::Enter || e->type() == QEvent::Leave)) {
      // Reuses the widget's opacity effect; any other kind of effect is replaced by a new one
      // owned by the widget.
      auto* efeito = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect());
      if (!efeito) {
        efeito = new QGraphicsOpacityEffect(w);
        w->setGraphicsEffect(efeito);
      }
      efeito->setOpacity(e->type() == QEvent::Enter ? opacidade_ : 1.0);
    }
    // Never consumes the event, so the widget still gets its Enter and Leave.
    return false;
  }

 private:
  double opacidade_;
};

}  // namespace

void OpacidadeAoPassar(QWidget* controle, double opacidade) {
  controle->installEventFilter(new TFiltroOpacidade(controle, opacidade));
}

}  // namespace ui
