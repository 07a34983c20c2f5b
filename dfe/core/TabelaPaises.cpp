/*
 * Reads the embedded four-column country CSV once into a function-local static vector, with "1" in
 * the last column marking the preferred row; later calls return that same vector.
 */
#include "dfe/core/TabelaPaises.h"

#include "dfe/core/RecursoCsv.h"

namespace dfe {

const std::vector<TPaisBACEN>& TabelaPaises() {
  static const std::vector<TPaisBACEN> paises = [] {
    std::vector<TPaisBACEN> lidos;
    // bacen,iso2,iso_numerico,preferido
    for (const auto& c : LerRecursoCsv("paises.csv", 4))
      lidos.push_back({NumeroCsv(c[0]), c[1], NumeroCsv(c[2]), c[3] == "1"});
    return lidos;
  }();
  return paises;
}

}  // namespace dfe
