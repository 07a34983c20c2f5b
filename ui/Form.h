#pragma once
// Base of the program's windows. A window is shown modally (ShowModal) or
// alongside the others (Show); each window class offers its own ChamaForm
// operation that creates or reuses it and shows it with the login context.
#include <QDialog>
#include <string>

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

 protected:
  // Called each time the window is shown, before it appears.
  virtual void FormShow() {}
  // Asked before closing; setting canClose to false keeps the window open.
  virtual void FormCloseQuery(bool& canClose) { (void)canClose; }
  // Called after the window closed.
  virtual void FormClose() {}

  void showEvent(QShowEvent* event) override;
  // Esc inside a list (a grid, a list box, the editor of a cell) belongs to
  // the list: it never closes the window. Elsewhere it closes it as a
  // dialog's Esc does.
  void keyPressEvent(QKeyEvent* event) override;

 public:
  // Every way of closing (close(), Esc, the title bar button, accept(),
  // reject()) ends here: the close query runs first.
  void done(int result) override;
};

}  // namespace ui
