/*
 * Holds the fixed CFOP list and the offered type ids, and reads item-type tables by field name.
 * The cell readers turn a missing field or an out-of-range row into empty text or 0. The lookups
 * built on them can therefore scan every row without further checks, and they fall back to 0 or
 * empty when nothing matches.
 */
#include "windows/items/TiposItem.h"

#include <algorithm>

#include "admin/GravacaoCentral.h"

namespace itens {

const std::array<std::string_view, 40> kCFOPTipoFixo = {
    "5902", "6902", "5925", "6925", "5909", "6909", "5916", "6916", "5124", "6124",
    "5125", "6125", "5901", "6901", "5903", "6903", "5915", "6915", "5924", "6924",
    "5554", "6554", "5920", "6920", "5921", "6921", "5919", "6919", "5949", "6949",
    "5923", "6923", "5910", "6910", "5908", "6908", "5911", "6911", "5914", "6914"};

const std::array<int, 17> kTiposOferecidos = {1, 5, 7, 8, 13, 16, 17, 18, 32, 33, 34, 35, 36, 37, 38, 40, 41};

bool CFOPTipoFixo(const std::string& cfop) {
  // A linear search over the 40 entries that compares each string_view with the std::string.
  return std::find(kCFOPTipoFixo.begin(), kCFOPTipoFixo.end(), cfop) != kCFOPTipoFixo.end();
}

void DeclaraTipoItem(platform::TMemTable& t) {
  admin::DeclaraCampos(t, {{"TP_ID", platform::TFieldType::ftInteger}, {"TP_DESCRICAO", platform::TFieldType::ftString, 50}});
}

std::string TextoDaCelula(const platform::TMemTable& t, int linha, const char* campo) {
  const auto* f = t.FindField(campo);
  if (!f || linha < 0 || linha >= t.RecordCount()) return {};
  return t.CellText(linha, static_cast<std::size_t>(f->Index()));
}

int InteiroDaCelula(const platform::TMemTable& t, int linha, const char* campo) {
  const auto* f = t.FindField(campo);
  if (!f || linha < 0 || linha >= t.RecordCount()) return 0;
  // A cell that ValueAsInt64 cannot convert gives 0, the same as a missing cell; the 64-bit value
  // is narrowed to int by static_cast.
  try {
    return static_cast<int>(platform::ValueAsInt64(t.Cell(linha, static_cast<std::size_t>(f->Index()))));
  } catch (const std::exception&) {
    return 0;
  }
}

int IdDoTipo(const platform::TMemTable& tipos, const std::string& descricao) {
  if (descricao.empty()) return 0;
  for (int r = 0; r < tipos.RecordCount(); ++r)
    if (TextoDaCelula(tipos, r, "TP_DESCRICAO") == descricao) return InteiroDaCelula(tipos, r, "TP_ID");
  return 0;
}

std::string DescricaoDoTipo(const platform::TMemTable& tipos, int id) {
  // Ids of zero or below are never looked up, and that also covers the 0 that InteiroDaCelula
  // returns for unreadable cells.
  if (id <= 0) return {};
  for (int r = 0; r < tipos.RecordCount(); ++r)
    if (InteiroDaCelula(tipos, r, "TP_ID") == id) return TextoDaCelula(tipos, r, "TP_DESCRICAO");
  return {};
}

std::vector<std::string> DescricoesDosTipos(const platform::TMemTable& tipos) {
  std::vector<std::string> out;
  for (int r = 0; r < tipos.RecordCount(); ++r) out.push_back(TextoDaCelula(tipos, r, "TP_DESCRICAO"));
  return out;
}

}  // namespace itens
