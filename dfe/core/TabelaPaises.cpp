#include "dfe/core/TabelaPaises.h"

#include <charconv>

#include "platform/Text.h"
#include "resources/Resources.h"

namespace dfe {

namespace {

int Numero(std::string_view s) {
  int v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

std::vector<TPaisBACEN> Ler() {
  std::vector<TPaisBACEN> paises;
  const std::string texto = resources::Find("paises.csv").value_or(std::string());
  for (const std::string& linha : platform::SplitString(texto, "\n")) {
    // bacen,iso2,iso_numerico,preferido; the header row has no number.
    const auto campos = platform::SplitString(platform::TrimRight(linha), ",");
    if (campos.size() != 4 || campos[0].empty() || campos[0][0] < '0' || campos[0][0] > '9') continue;
    paises.push_back({Numero(campos[0]), campos[1], Numero(campos[2]), campos[3] == "1"});
  }
  return paises;
}

}  // namespace

const std::vector<TPaisBACEN>& TabelaPaises() {
  static const std::vector<TPaisBACEN> paises = Ler();
  return paises;
}

}  // namespace dfe
