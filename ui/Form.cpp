/*
 * A QDialog with full window decorations whose every exit goes through done(). done() runs
 * FormCloseQuery and then, unless FechaJanelas marked the exit as confirmed, asks whether to
 * discard changed TEdicao children. Esc is left to item views, ignored while editing or with
 * changes, and otherwise becomes a click on the exit button when AoAlcance finds it clickable.
 * JanelasPermitemEncerrar asks every top-level TForm in turn, and FechaJanelas then closes them
 * without asking again.
 */
#include "ui/Form.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QShowEvent>
#include <vector>

#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/Edicao.h"

namespace ui {
namespace {

// The user could click the button now: it is shown and enabled (its
// parents too), and nothing of the window lies over its middle.
bool AoAlcance(const QAbstractButton& botao) {
  // isVisible() and isEnabled() also account for hidden or disabled parents.
  if (!botao.isVisible() || !botao.isEnabled()) return false;
  const QWidget* janela = botao.window();
  // The widget under the button's centre is checked, so an overlay covering that point blocks Esc.
  const QWidget* topo = janela->childAt(botao.mapTo(janela, botao.rect().center()));
  // A child of the button, such as its label, at the centre still counts as the button.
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
  if (EdicaoAlterada()) return false;
  // A window with no exit button leaves on Esc.
  return !botaoSair_ || AoAlcance(*botaoSair_);
}

const char* const TForm::kPerguntaDescarte =
    "Os dados digitados ainda não foram gravados.\rDeseja descartá-los?";

bool TForm::EdicaoAlterada() const { return EdicoesAlteradasEm(*this); }

bool TForm::DescartaEdicao() { return DescartaEdicoesEm(*this); }

void TForm::EncerraEdicao() { EncerraEdicoesEm(*this); }

std::string TForm::PerguntaDescarteAoEncerrar(const std::string& janela) {
  return "A janela \"" + janela + "\" tem dados digitados que ainda não foram gravados.\rDeseja descartá-los?";
}

bool TForm::PodeEncerrarPrograma() {
  // Hidden windows are not asked.
  return !isVisible() || DescartaEdicoesEm(*this, PerguntaDescarteAoEncerrar(Caption()));
}

namespace {

// QPointer because a question or a close may delete a window while the list is walked.
std::vector<QPointer<TForm>> FormsAbertos() {
  std::vector<QPointer<TForm>> janelas;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* f = qobject_cast<TForm*>(w)) janelas.emplace_back(f);
  return janelas;
}

}  // namespace

bool TForm::JanelasPermitemEncerrar() {
  for (const QPointer<TForm>& f : FormsAbertos()) {
    if (!f) continue;
    if (f->isVisible()) {
      // The user sees which window asks: it comes to the front (from behind
      // the main window too) and its question comes up over it.
      if (f->isMinimized()) f->showNormal();
      f->raise();
      f->activateWindow();
    }
    TDialogosDe dialogos(f);
    if (!f->PodeEncerrarPrograma()) return false;
  }
  return true;
}

void TForm::FechaJanelas() {
  for (const QPointer<TForm>& f : FormsAbertos()) {
    if (!f || !f->isVisible()) continue;
    // The flag makes done() skip DescartaEdicao; it is checked again after close() because closing
    // may delete the window.
    f->saidaConfirmada_ = true;
    f->close();
    if (f) f->saidaConfirmada_ = false;
  }
}

void TForm::showEvent(QShowEvent* event) {
  // Spontaneous shows, such as a restore by the window system, do not run FormShow again.
  if (!event->spontaneous()) FormShow();
  QDialog::showEvent(event);
}

void TForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Escape) {
    QDialog::keyPressEvent(event);
    return;
  }
  // Esc is accepted here so it does not reach the parent, even when nothing is done with it.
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
  // The close query can veto before any question is asked.
  if (!canClose) return;
  if (!saidaConfirmada_ && !DescartaEdicao()) return;
  QDialog::done(result);
  // FormClose runs only after QDialog::done, that is, once the window has actually closed.
  FormClose();
}

}  // namespace ui
