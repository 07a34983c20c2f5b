#include "platform/MemTableTransfer.h"

#include <utility>
#include <vector>

namespace platform {

void TransfereTabela(TMemTable& origem, TMemTable& destino) {
  if (&origem == &destino) return;
  if (destino.Active()) destino.CheckBrowseMode();
  destino.filtered_ = false;
  destino.indexFieldNames_.clear();
  destino.sortKeys_.clear();
  if (!origem.Active()) {
    destino.Close();
    return;
  }
  origem.CheckBrowseMode();
  std::vector<TFieldDef> campos;
  campos.reserve(origem.FieldCount());
  for (std::size_t c = 0; c < origem.FieldCount(); ++c) {
    const TField& f = origem.Fields(c);
    campos.push_back({f.FieldName(), f.DataType(), f.Size()});
  }
  // The rows move over in the view's order; they are already in the stored
  // form of the same fields, so nothing is converted or copied.
  std::vector<TMemTable::Row> linhas;
  linhas.reserve(origem.view_.size());
  for (std::size_t at : origem.view_) linhas.push_back(std::move(origem.rows_[at]));
  origem.Close();
  destino.Adopt(campos, std::move(linhas));
}

}  // namespace platform
