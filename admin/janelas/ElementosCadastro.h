#pragma once
// What the register windows share: their look, the side-menu buttons that
// fade while the mouse is over them, the list grid (status images in the
// first column, a click on a header sorts, columns resized and moved) and
// the password field with its reveal button.
#include <QStyledItemDelegate>
#include <string>
#include <vector>

#include "ui/MemTableModel.h"

class QAbstractButton;
class QLineEdit;
class QTableView;

namespace admin {

// The style sheet of the register windows.
extern const char* const kEstiloCadastro;

// The button turns to opacity 0.2 while the mouse is over it and back to 1
// when it leaves.
void TransparenciaAoPassar(QAbstractButton* botao);

// A password edit with a button at its end that shows or hides the text.
void BotaoRevelarSenha(QLineEdit* edit);

// The grid over the list table: the columns given (field, title, width),
// alternating rows, resizable and movable columns, a header click sorting
// the table by that column's field, and the first column drawn as the
// status image ("check-circle" for "A", "close-circle" for "I").
struct TColunaGrade {
  std::string Campo;
  std::string Titulo;
  int Largura = 0;  // 0: as wide as needed
};
void PreparaGrade(QTableView* grade, ui::MemTableModel* modelo, const std::vector<TColunaGrade>& colunas);

// Draws the status images of the first column and shows the CNPJ column
// (when given) with its mask.
class TDelegateGrade : public QStyledItemDelegate {
 public:
  TDelegateGrade(ui::MemTableModel* modelo, QObject* parent);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

 private:
  ui::MemTableModel* modelo_;
};

}  // namespace admin
