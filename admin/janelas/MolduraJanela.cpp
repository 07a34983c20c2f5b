/*
 * Builds the frame shared by the configuration and profile dialogs and defines the event filters
 * behind its buttons. MontaMolduraJanela lays out a gradient top bar with the active company, a
 * close button and a Sair label, then a body layout the caller fills, then a footer. Each filter
 * is a child of the widget it watches, so it is deleted with that widget.
 */
#include "admin/janelas/MolduraJanela.h"

#include <QAbstractButton>
#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace admin {

namespace {

// Buttons choose a look through the dynamic property "class" (acao, secundaria, lista); a button
// without it keeps the default style.
const char* const kEstilo = R"(
QDialog { background: #EEF2F8; }
QFrame#barraTopo { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #192845, stop:1 #395997); }
QFrame#barraTopo QLabel { color: white; background: transparent; }
QLabel#lblEmpresaAtiva { font-size: 12pt; font-weight: bold; }
QFrame#barraTopo QPushButton#btnSair { background: transparent; color: white; border: none; font-size: 16pt; }
QGroupBox { background: #FFFFFF; border: 1px solid #D5DCE8; border-radius: 8px; margin-top: 14px; padding: 10px; }
QGroupBox::title { subcontrol-origin: margin; left: 12px; padding: 0 4px; color: #192845; font-weight: bold; }
QGroupBox:disabled { color: #8A93A3; }
QTableView, QTableWidget { background: #FFFFFF; alternate-background-color: #F4F7FC; gridline-color: #DDE3EC; }
QHeaderView::section { background: #E3E9F3; color: #192845; padding: 4px; border: none;
  border-right: 1px solid #C9D2E0; font-weight: bold; }
QLineEdit, QDateEdit { padding: 4px; border: 1px solid #B8C3D6; border-radius: 4px; background: white; }
QLineEdit:disabled, QDateEdit:disabled { background: #E6EAF1; color: #6B7586; }
QPushButton[class="acao"] { min-height: 32px; padding: 0 22px; border-radius: 6px; background: #2F6FD0; color: white;
  font-weight: bold; border: none; }
QPushButton[class="acao"]:disabled { background: #AAB4C3; }
QPushButton[class="secundaria"] { min-height: 32px; padding: 0 22px; border-radius: 6px; background: #5B6578;
  color: white; font-weight: bold; border: none; }
QPushButton[class="lista"] { min-width: 30px; min-height: 28px; border-radius: 6px; background: #395997; color: white;
  font-weight: bold; border: none; }
QPushButton[class="lista"]:disabled { background: #AAB4C3; }
QFrame#rodape { background: #FFFFFF; border-top: 1px solid #D5DCE8; }
QLabel#lblCopyright { color: #6B7586; }
)";

class TFiltroOpacidade : public QObject {
 public:
  TFiltroOpacidade(QObject* pai, double opacidade) : QObject(pai), opacidade_(opacidade) {}
  // The opacity effect is created on the first Enter or Leave and reused after that. A widget
  // holding a different effect has it replaced, because setGraphicsEffect deletes the old one.
  // Returning false lets the button still receive the event.
  bool eventFilter(QObject* o, QEvent* e) override {
    auto* w = qobject_cast<QWidget*>(o);
    if (w && (e->type() == QEvent::Enter || e->type() == QEvent::Leave)) {
      auto* efeito = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect());
      if (!efeito) {
        efeito = new QGraphicsOpacityEffect(w);
        w->setGraphicsEffect(efeito);
      }
      efeito->setOpacity(e->type() == QEvent::Enter ? opacidade_ : 1.0);
    }
    return false;
  }

 private:
  double opacidade_;
};

// A click on the label closes its window.
class TFiltroFechar : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* o, QEvent* e) override {
    // Only the release closes, so one click closes once, and returning true keeps the label from
    // handling the release. window() is the top-level window, so a label inside nested frames
    // still closes the dialog.
    if (e->type() == QEvent::MouseButtonRelease) {
      if (auto* w = qobject_cast<QWidget*>(o)) w->window()->close();
      return true;
    }
    return false;
  }
};

}  // namespace

void OpacidadeAoPassar(QAbstractButton* botao, double opacidade) {
  // Each call adds one more filter; the filter is a child of the button and goes with it.
  botao->installEventFilter(new TFiltroOpacidade(botao, opacidade));
}

TMolduraJanela MontaMolduraJanela(QDialog* janela) {
  TMolduraJanela m;
  janela->setStyleSheet(kEstilo);
  auto* raiz = new QVBoxLayout(janela);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);

  auto* topo = new QFrame(janela);
  topo->setObjectName("barraTopo");
  auto* ht = new QHBoxLayout(topo);
  ht->setContentsMargins(16, 8, 16, 8);
  m.lblEmpresaAtiva = new QLabel(topo);
  m.lblEmpresaAtiva->setObjectName("lblEmpresaAtiva");
  m.lblEmpresaAtiva->setTextFormat(Qt::PlainText);
  ht->addWidget(m.lblEmpresaAtiva, 1);
  // The symbol button and the Sair label both end in close on the dialog, so any close handling
  // applies to either path.
  m.btnSair = new QPushButton(QString::fromUtf8("\u2715"), topo);
  m.btnSair->setObjectName("btnSair");
  m.btnSair->setCursor(Qt::PointingHandCursor);
  m.lblSair = new QLabel("Sair", topo);
  m.lblSair->setObjectName("lblSair");
  m.lblSair->setCursor(Qt::PointingHandCursor);
  m.lblSair->installEventFilter(new TFiltroFechar(m.lblSair));
  ht->addWidget(m.btnSair);
  ht->addWidget(m.lblSair);
  raiz->addWidget(topo);
  QObject::connect(m.btnSair, &QPushButton::clicked, janela, &QDialog::close);

  // The caller adds its content to m.Corpo. Stretch 1 gives the body all height not taken by the
  // bar and the footer.
  auto* corpo = new QWidget(janela);
  m.Corpo = new QVBoxLayout(corpo);
  m.Corpo->setContentsMargins(16, 12, 16, 12);
  raiz->addWidget(corpo, 1);

  auto* rodape = new QFrame(janela);
  rodape->setObjectName("rodape");
  auto* hr = new QHBoxLayout(rodape);
  hr->setContentsMargins(16, 4, 16, 4);
  m.lblCopyright = new QLabel(rodape);
  m.lblCopyright->setObjectName("lblCopyright");
  hr->addWidget(m.lblCopyright);
  raiz->addWidget(rodape);
  return m;
}

}  // namespace admin
