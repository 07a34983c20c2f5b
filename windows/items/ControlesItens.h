#pragma once
// Pieces the cost-centre and purchase-order panels of the item screens are
// built from: a read-only grid over an in-memory table, a titled group, a
// page of a panel's page stack, and the row of buttons at the foot of a page.
#include <QString>
#include <string>
#include <utility>
#include <vector>

#include "ui/MemTableGridModel.h"

class QGroupBox;
class QPushButton;
class QStackedWidget;
class QTableView;
class QVBoxLayout;
class QWidget;

namespace itens {

struct TColunaItens {
  std::string Campo;
  std::string Titulo;
  int Largura = 0;  // 0: as wide as the view makes it
  ui::MemTableGridModel::TFormato Formato = ui::MemTableGridModel::TFormato::Padrao;
};

// The grid: the columns given (field, title, width, format), alternating
// rows, whole rows selected, no row header, the last column stretched, and
// the view's current row kept with the table's cursor.
void PreparaGradeItens(QTableView* grade, ui::MemTableGridModel* modelo, const std::vector<TColunaItens>& colunas);

// A group box with its title on the frame.
QGroupBox* GrupoItens(const char* titulo, QWidget* pai);

// A new page (object name `nome`) at the end of `pilha`, laid out top to
// bottom without margins; its layout is returned in `layout`.
QWidget* PaginaDaPilha(QStackedWidget* pilha, const char* nome, QVBoxLayout*& layout);

// At the foot of a page: a stretch, then an action button and a back button
// (given as object name and text), at the right.
std::pair<QPushButton*, QPushButton*> BotoesDoRodape(QWidget* pagina, QVBoxLayout* layout,
                                                     std::pair<const char*, const char*> acao,
                                                     std::pair<const char*, const char*> voltar);

}  // namespace itens
