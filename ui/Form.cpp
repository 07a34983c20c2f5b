#include "ui/Form.h"

#include <QShowEvent>

namespace ui {

TForm::TForm(QWidget* parent) : QDialog(parent) {
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                 Qt::WindowCloseButtonHint);
}

std::string TForm::Caption() const { return windowTitle().toStdString(); }

void TForm::SetCaption(const std::string& caption) { setWindowTitle(QString::fromStdString(caption)); }

int TForm::ShowModal() { return exec(); }

void TForm::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) FormShow();
  QDialog::showEvent(event);
}

void TForm::done(int result) {
  bool canClose = true;
  FormCloseQuery(canClose);
  if (!canClose) return;
  QDialog::done(result);
  FormClose();
}

}  // namespace ui
