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

 protected:
  // Called each time the window is shown, before it appears.
  virtual void FormShow() {}
  // Asked before closing; setting canClose to false keeps the window open.
  virtual void FormCloseQuery(bool& canClose) { (void)canClose; }
  // Called after the window closed.
  virtual void FormClose() {}

  void showEvent(QShowEvent* event) override;
  // Esc inside a list (a grid, a list box, the editor of a cell) belongs to
  // the list: it never closes the window. Elsewhere it is the way out, as
  // SetBotaoSair and SetEmEdicao say.
  void keyPressEvent(QKeyEvent* event) override;

 public:
  // Every way of closing (close(), Esc, the title bar button, accept(),
  // reject()) ends here: the close query runs first.
  void done(int result) override;

 private:
  // What Esc does now outside a list: true when it leaves the window.
  bool EscSai() const;

  QPointer<QAbstractButton> botaoSair_;
  std::function<bool()> emEdicao_;
};

}  // namespace ui
