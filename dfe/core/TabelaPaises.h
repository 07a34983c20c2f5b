#pragma once
// The embedded country table ("paises.csv"): every BACEN country code (the
// four-digit code of the central bank's country table, check digit
// included, 1058 for Brazil) with its ISO 3166-1 alpha-2 and numeric codes,
// read once on first use. A country without an ISO code has empty ISO
// columns. Where several BACEN codes share one ISO code, the row marked
// `Preferido` is the one the ISO code stands for.
#include <string>
#include <vector>

namespace dfe {

struct TPaisBACEN {
  int CodigoBACEN = 0;
  std::string SiglaISO;  // alpha-2; empty when the country has no ISO code
  int CodigoISO = 0;     // numeric; 0 when none
  bool Preferido = false;
};

// Rows in BACEN code order.
const std::vector<TPaisBACEN>& TabelaPaises();

}  // namespace dfe
