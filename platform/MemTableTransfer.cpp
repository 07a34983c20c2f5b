#include "platform/MemTableTransfer.h"

#include <utility>
#include <vector>

namespace platform {

void TransfereTabela(TMemTable& origem, TMemTable& destino) {
  if (&origem == &destino) return;
  if (destino.Active()) destino.CheckBrowseMode();
  destino.SetFiltered(false);
  destino.SetIndexFieldNames("");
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
  std::vector<std::vector<TFieldValue>> linhas;
  const int total = origem.RecordCount();
  linhas.reserve(static_cast<std::size_t>(total));
  for (int r = 0; r < total; ++r) {
    std::vector<TFieldValue> linha;
    linha.reserve(campos.size());
    for (std::size_t c = 0; c < campos.size(); ++c) linha.push_back(origem.Cell(r, c));
    linhas.push_back(std::move(linha));
  }
  origem.Close();
  destino.Load(campos, std::move(linhas));
}

}  // namespace platform
