#pragma once
// Writing and reading rows of the central stand-in through the program's own
// REST facade, for tests that prepare server data. Header-only: only test
// programs that link the server library include it.
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/MemTable.h"
#include "server/RestEntityTrelvano.h"

namespace testsupport {

using TCampos = std::vector<std::pair<std::string, platform::TFieldValue>>;

// Inserts one row into `tabela` (key field `chave`); returns the server's reply
// (a success holds "Sucess:").
inline std::string InsereLinha(const std::string& tabela, const std::string& chave, const TCampos& campos) {
  platform::TMemTable t;
  for (const auto& [nome, valor] : campos)
    t.FieldDefs().Add(nome, std::holds_alternative<std::int64_t>(valor) ? platform::TFieldType::ftLargeint
                                                                         : platform::TFieldType::ftString);
  t.Open();
  t.Append();
  for (const auto& [nome, valor] : campos) t.FieldByName(nome).SetValue(valor);
  t.Post();
  TRestEntityTrelvano rest(tabela, chave, false);
  return rest.put(t);
}

// The text of `campo` in the first row of the query (empty when no row).
inline std::string LeValor(const std::string& sql, const std::string& campo) {
  platform::TMemTable t;
  TRestEntityTrelvano rest("", "", false);
  rest.get(t, sql);
  if (!t.Active() || t.IsEmpty() || !t.FindField(campo)) return {};
  t.First();
  return t.FieldByName(campo).AsString();
}

// The number of rows of the query (0 when the read fails or finds none).
inline int ContaLinhas(const std::string& sql) {
  platform::TMemTable t;
  TRestEntityTrelvano rest("", "", false);
  const std::string resposta = rest.get(t, sql);
  if (resposta.rfind("ERRO", 0) == 0 || !t.Active() || t.FindField("JSONNull")) return 0;
  return t.RecordCount();
}

}  // namespace testsupport
