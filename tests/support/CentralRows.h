#pragma once
// Writing and reading rows of the central stand-in through the program's own
// REST facade, for tests that prepare server data. Header-only: only test
// programs that link the server library include it.
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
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

// Waits until the stand-in has integrated every row queued so far (none left
// waiting in its bookkeeping), asking it again every few milliseconds; false
// when `limite` passes first or a read fails. Its integration runs on a
// thread of its own, in passes: a test whose next step reads what an earlier
// step queued waits here instead of racing it.
inline bool AguardaIntegracao(std::chrono::seconds limite = std::chrono::seconds(60)) {
  const auto prazo = std::chrono::steady_clock::now() + limite;
  for (;;) {
    platform::TMemTable t;
    TRestEntityTrelvano rest("", "", false);
    const std::string resposta = rest.get(t, "SELECT TOP 1 INTF_ID FROM INTEGRACAO_FILA WHERE INTF_SITUACAO = 'P'");
    if (resposta.rfind("ERRO", 0) == 0) return false;
    if (!t.Active() || t.IsEmpty() || t.FindField("JSONNull")) return true;
    if (std::chrono::steady_clock::now() >= prazo) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace testsupport
