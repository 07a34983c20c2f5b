/*
 * Reads the rows of embedded CSV tables as text fields and turns a field into a number. The table
 * loaders use both, as the municipality table does.
 */
#include "dfe/core/RecursoCsv.h"

#include <charconv>

#include "platform/Text.h"
#include "resources/Resources.h"

namespace dfe {

std::vector<std::vector<std::string>> LerRecursoCsv(std::string_view nome, std::size_t colunas) {
  std::vector<std::vector<std::string>> linhas;
  // A missing resource reads as empty text and so gives no rows at all.
  const std::string texto = resources::Find(nome).value_or(std::string());
  for (const std::string& linha : platform::SplitString(texto, "\n")) {
    auto campos = platform::SplitString(platform::TrimRight(linha), ",");
    if (campos.size() != colunas || campos[0].empty() || campos[0][0] < '0' || campos[0][0] > '9') continue;
    linhas.push_back(std::move(campos));
  }
  return linhas;
}

int32_t NumeroCsv(std::string_view campo) {
  int32_t v = 0;
  // Parsing stops at the first character that is not a digit, so "3550308x" gives 3550308. A field
  // that fails to parse or overflows leaves v at 0.
  std::from_chars(campo.data(), campo.data() + campo.size(), v);
  return v;
}

}  // namespace dfe
