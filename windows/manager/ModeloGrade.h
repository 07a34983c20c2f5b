#pragma once
// A grid's model over an in-memory table with the management window's
// columns: the tick of `selecionar` is editable, dates show as
// "dd/mm/yyyy hh:nn", values as "1.234,56" (the grid model's formats), and
// each cell takes its sign, colour, weight and alignment from the grid's
// drawing rule.
#include <functional>
#include <string>
#include <vector>

#include "platform/MemTable.h"
#include "ui/MemTableGridModel.h"
#include "windows/manager/GradesGerenciar.h"

namespace gerenciar {

class TModeloGrade : public ui::MemTableGridModel {
  Q_OBJECT

 public:
  // How row `linha`, column `coluna` (with text `valor`) is drawn.
  using TDesenho = std::function<TDesenhoCelula(int linha, int coluna, const std::string& valor)>;

  TModeloGrade(platform::TMemTable& tabela, const std::vector<TColunaGrade>& colunas, TDesenho desenho,
               QObject* parent = nullptr);

  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  // The field name of column `coluna` (empty for an unknown column).
  std::string Campo(int coluna) const;

 private:
  std::vector<TColunaGrade> colunas_;
  TDesenho desenho_;
};

}  // namespace gerenciar
