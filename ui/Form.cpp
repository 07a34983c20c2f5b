#include "ui/Form.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QKeyEvent>
#include <QShowEvent>

namespace ui {
namespace {

// The user could click the button now: it is shown and enabled (its
// parents too), and nothing of the window lies over its middle.
bool AoAlcance(const QAbstractButton& botao) {
  if (!botao.isVisible() || !botao.isEnabled()) return false;
  const QWidget* janela = botao.window();
  const QWidget* topo = janela->childAt(botao.mapTo(janela, botao.rect().center()));
  return topo == &botao || (topo && botao.isAncestorOf(topo));
}

}  // namespace

TForm::TForm(QWidget* parent) : QDialog(parent) {
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                 Qt::WindowCloseButtonHint);
}

std::string TForm::Caption() const { return windowTitle().toStdString(); }

void TForm::SetCaption(const std::string& caption) { setWindowTitle(QString::fromStdString(caption)); }

int TForm::ShowModal() { return exec(); }

void TForm::SetBotaoSair(QAbstractButton* botao) { botaoSair_ = botao; }

void TForm::SetEmEdicao(std::function<bool()> emEdicao) { emEdicao_ = std::move(emEdicao); }

bool TForm::EscSai() const {
  if (emEdicao_ && emEdicao_()) return false;
  return !botaoSair_ || AoAlcance(*botaoSair_);
}

void TForm::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) FormShow();
  QDialog::showEvent(event);
}

void TForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Escape) {
    QDialog::keyPressEvent(event);
    return;
  }
  event->accept();
  for (QWidget* w = focusWidget(); w && w != this; w = w->parentWidget())
    if (qobject_cast<QAbstractItemView*>(w)) return;
  if (!EscSai()) return;
  if (botaoSair_)
    botaoSair_->click();
  else
    QDialog::keyPressEvent(event);
}

void TForm::done(int result) {
  bool canClose = true;
  FormCloseQuery(canClose);
  if (!canClose) return;
  QDialog::done(result);
  FormClose();
}

}  // namespace ui
