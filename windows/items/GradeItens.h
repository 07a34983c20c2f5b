#pragma once
// A read-only grid of the item screens over an in-memory table: the columns
// given (field, title, width, format), alternating rows, no row header, the
// last column stretched, and the view's current row kept with the table's
// cursor.
#include <string>
#include <vector>

#include "ui/MemTableGridModel.h"

class QTableView;

namespace itens {

struct TColunaItens {
  std::string Campo;
  std::string Titulo;
  int Largura = 0;  // 0: as wide as the view makes it
  ui::MemTableGridModel::TFormato Formato = ui::MemTableGridModel::TFormato::Padrao;
};

void PreparaGradeItens(QTableView* grade, ui::MemTableGridModel* modelo, const std::vector<TColunaItens>& colunas);

}  // namespace itens
