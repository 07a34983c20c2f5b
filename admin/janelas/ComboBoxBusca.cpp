/*
 * Swallows Enter and sends each single ASCII keystroke through busca_, selecting the index it
 * returns; any other key, or one busca_ finds no item for, gets the usual QComboBox handling.
 */
#include "admin/janelas/ComboBoxBusca.h"

#include <QKeyEvent>
#include <string>
#include <vector>

namespace admin {

void TCombobox::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    e->accept();
    return;
  }
  const QString texto = e->text();
  if (texto.size() == 1 && texto[0].unicode() < 128) {
    std::vector<std::string> itens;
    // The item texts are collected again on each key, so busca_ always sees the combo's current
    // items.
    for (int i = 0; i < count(); ++i) itens.push_back(itemText(i).toStdString());
    if (const auto indice = busca_.Tecla(static_cast<char>(texto[0].unicode()), platform::Now(), itens)) {
      setCurrentIndex(*indice);
      e->accept();
      return;
    }
  }
  QComboBox::keyPressEvent(e);
}

}  // namespace admin
