/*
 * Sets up an items grid in two passes over one column list. The model first takes field names and
 * titles, plus each format that is not Padrao, by column position. Then the view is bound to the
 * model and takes its look and the explicit widths.
 */
#include "windows/items/GradeItens.h"

#include <QHeaderView>
#include <QTableView>

namespace itens {

void PreparaGradeItens(QTableView* grade, ui::MemTableGridModel* modelo, const std::vector<TColunaItens>& colunas) {
  std::vector<ui::MemTableModel::Column> mostradas;
  for (const auto& c : colunas) mostradas.push_back({c.Campo, c.Titulo});
  modelo->SetColumns(mostradas);
  for (std::size_t i = 0; i < colunas.size(); ++i)
    if (colunas[i].Formato != ui::MemTableGridModel::TFormato::Padrao)
      modelo->SetFormato(static_cast<int>(i), colunas[i].Formato);
  ui::BindTableView(*grade, *modelo);
  grade->setAlternatingRowColors(true);
  // The view itself never opens an editor, whatever flags the model gives.
  grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grade->setSelectionBehavior(QAbstractItemView::SelectRows);
  grade->setSelectionMode(QAbstractItemView::SingleSelection);
  grade->verticalHeader()->hide();
  grade->verticalHeader()->setDefaultSectionSize(28);
  grade->horizontalHeader()->setStretchLastSection(true);
  // Widths are set after binding, once the view's columns exist.
  for (std::size_t i = 0; i < colunas.size(); ++i)
    if (colunas[i].Largura > 0) grade->setColumnWidth(static_cast<int>(i), colunas[i].Largura);
}

}  // namespace itens
