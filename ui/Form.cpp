#include "ui/Form.h"

#include <QAbstractItemView>
#include <QKeyEvent>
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

void TForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    for (QWidget* w = focusWidget(); w && w != this; w = w->parentWidget())
      if (qobject_cast<QAbstractItemView*>(w)) {
        event->accept();
        return;
      }
  }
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
