/*
 * Shared helpers for reads and writes on the central server: they give in-memory tables a fixed
 * shape, judge a write by its reply text, read a query into a table, take the first row's integer
 * and copy a whole table.
 */
#include "admin/GravacaoCentral.h"

#include <vector>

#include "server/CNUtils.h"
#include "server/LeituraLista.h"
#include "server/RestEntityTrelvano.h"

namespace admin {

void DeclaraCampos(platform::TMemTable& t, std::initializer_list<TCampoDef> campos) {
  t.Close();
  t.FieldDefs().Clear();
  for (const auto& c : campos) t.FieldDefs().Add(c.Nome, c.Tipo, c.Tamanho);
  t.Open();
}

bool GravouComSucesso(const std::string& resposta) { return resposta.find("Sucess:") != std::string::npos; }

bool LeituraFalhou(const std::string& resposta) { return RespostaDeFalha(resposta); }

bool LeTabela(TRestEntityTrelvano& rest, platform::TMemTable& t, const std::string& sql) {
  // The result is the inverse of the failure test: true when the read went through. On failure the
  // table is reopened if needed and emptied, and it keeps its declared fields.
  if (!LeituraFalhou(rest.get(t, TCNUtils::adjustParameter(sql)))) return true;
  if (!t.Active()) t.Open();
  t.EmptyDataSet();
  return false;
}

int PrimeiroInteiro(platform::TMemTable& t, const char* campo) {
  if (!t.Active() || t.IsEmpty()) return 0;
  auto* f = t.FindField(campo);
  if (!f) return 0;
  // This leaves the table's cursor on the first row. A value that does not convert to an integer
  // yields 0.
  t.First();
  try {
    return f->AsInteger();
  } catch (const std::exception&) {
    return 0;
  }
}

void CopiaTabela(const platform::TMemTable& origem, platform::TMemTable& destino) {
  std::vector<platform::TFieldDef> campos;
  for (std::size_t i = 0; i < origem.FieldCount(); ++i) {
    const auto& f = origem.Fields(i);
    campos.push_back({f.FieldName(), f.DataType(), f.Size()});
  }
  std::vector<std::vector<platform::TFieldValue>> linhas;
  for (int r = 0; r < origem.RecordCount(); ++r) {
    std::vector<platform::TFieldValue> linha;
    for (std::size_t c = 0; c < origem.FieldCount(); ++c) linha.push_back(origem.Cell(r, c));
    linhas.push_back(std::move(linha));
  }
  // Fields and rows are gathered first and loaded in one call, so `destino` gets its shape and its
  // rows together.
  destino.Load(campos, std::move(linhas));
}

bool IdValido(const std::string& id) { return TCNUtils::isNumeric(id); }

}  // namespace admin
