#pragma once
// TCombobox: the combo box of the company register. Letters and digits
// typed within 500 ms select the first item that starts with them (letter
// case ignored); Enter does nothing; other keys keep their usual meaning.
#include <QComboBox>

#include "admin/BuscaCombo.h"

namespace admin {

class TCombobox : public QComboBox {
  Q_OBJECT

 public:
  using QComboBox::QComboBox;

  TBuscaCombo& Busca() { return busca_; }

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  TBuscaCombo busca_;
};

}  // namespace admin
