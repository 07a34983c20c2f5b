#pragma once
// Base of the program's windows. A window is shown modally (ShowModal) or
// alongside the others (Show); each window class offers its own ChamaForm
// operation that creates or reuses it and shows it with the login context.
#include <QDialog>
#include <QPointer>
#include <functional>
#include <string>

class QAbstractButton;

namespace ui {

class TForm : public QDialog {
  Q_OBJECT

 public:
  explicit TForm(QWidget* parent = nullptr);

  std::string Caption() const;
  void SetCaption(const std::string& caption);

  // Shows the window and waits until it closes; returns the result set with
  // done() (QDialog::Accepted / Rejected).
  int ShowModal();

  // The window's way out ("Sair", or the button that closes it): Esc does
  // what a click on it does when the user could click it now, and nothing
  // while it is disabled, hidden or covered (a panel open over the window,
  // the wait overlay). A window without one closes on Esc as a dialog does.
  void SetBotaoSair(QAbstractButton* botao);
  // True while a record is being edited (a register's data page): Esc then
  // does nothing, whatever "Sair" allows, so no key throws an edit away.
  void SetEmEdicao(std::function<bool()> emEdicao);

  // The question every way out asks before it throws away what the user
  // changed in one of the window's edits (ui::TEdicao, children of the
  // window): "Sair", the title bar, "Voltar", the main window closing.
  static const char* const kPerguntaDescarte;
  // The same question when the program is about to end or change users:
  // it names the window, which may be behind another.
  static std::string PerguntaDescarteAoEncerrar(const std::string& janela);
  // An edit of the window holds what the user changed (Esc then does nothing).
  bool EdicaoAlterada() const;
  // Before a way out of an edit: when one holds changes, asks whether to
  // discard them. True when nothing would be lost or the user agreed (the
  // edits are then forgotten); false when the user kept them.
  bool DescartaEdicao();
  // The window's edits were saved or given up on purpose ("Cancelar"):
  // nothing to lose until they start again.
  void EncerraEdicao();

  // The program is about to end, or another user to log in: each window of
  // the program is asked as its own way out would ask (an edit with
  // changes, a consult running). False as soon as the user keeps one; that
  // window is then in front.
  static bool JanelasPermitemEncerrar();
  // Closes the program's shown windows without asking again (the user has
  // answered JanelasPermitemEncerrar).
  static void FechaJanelas();

 protected:
  // Called each time the window is shown, before it appears.
  virtual void FormShow() {}
  // Asked before closing; setting canClose to false keeps the window open.
  virtual void FormCloseQuery(bool& canClose) { (void)canClose; }
  // Called after the window closed.
  virtual void FormClose() {}
  // Asked by JanelasPermitemEncerrar: by default a shown window with an
  // edit that holds changes asks whether to discard it.
  virtual bool PodeEncerrarPrograma();
  // True while FechaJanelas closes the window: its questions were answered.
  bool SaidaConfirmada() const { return saidaConfirmada_; }

  void showEvent(QShowEvent* event) override;
  // Esc inside a list (a grid, a list box, the editor of a cell) belongs to
  // the list: it never closes the window. Elsewhere it is the way out, as
  // SetBotaoSair and SetEmEdicao say.
  void keyPressEvent(QKeyEvent* event) override;

 public:
  // Every way of closing (close(), Esc, the title bar button, accept(),
  // reject()) ends here: the close query runs first, then the question
  // about an edit with changes (DescartaEdicao).
  void done(int result) override;

 private:
  // What Esc does now outside a list: true when it leaves the window.
  bool EscSai() const;

  QPointer<QAbstractButton> botaoSair_;
  std::function<bool()> emEdicao_;
  bool saidaConfirmada_ = false;
};

}  // namespace ui
