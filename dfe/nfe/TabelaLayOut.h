#pragma once
// A table of web-service layouts: each row gives the layout, its service
// name in the service-address table and the schema of its message. Shared by
// the NF-e and CT-e code tables; the lookups follow the rules of the core's
// code tables (case-insensitive, last match wins, first row on a miss).
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "dfe/core/pcnConversao.h"

namespace dfe::nfe {

template <typename L, typename S>
struct TLinhaLayOut {
  L Valor;
  std::string_view Texto;
  S Schema;
};

template <typename L, typename S, std::size_t N>
std::string LayOutParaNomeServico(L valor, const std::array<TLinhaLayOut<L, S>, N>& tabela) {
  return TextoPorEnumerado(valor, tabela);
}

template <typename L, typename S, std::size_t N>
L NomeServicoParaLayOut(bool& ok, std::string_view s, const std::array<TLinhaLayOut<L, S>, N>& tabela) {
  return EnumeradoPorTexto(ok, s, tabela);
}

// The schema of the last row of the layout; `semSchema` when none.
template <typename L, typename S, std::size_t N>
S LayOutParaSchema(L valor, const std::array<TLinhaLayOut<L, S>, N>& tabela, S semSchema) {
  S r = semSchema;
  for (const auto& linha : tabela)
    if (linha.Valor == valor) r = linha.Schema;
  return r;
}

}  // namespace dfe::nfe
