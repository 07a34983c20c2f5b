#pragma once
// The embedded municipality table ("municipios.csv": IBGE code, TOM code of
// the federal TOM registry, name and state of every Brazilian municipality),
// read once on first use, and the municipality-name lookups of the DF-e
// utilities that stand on it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dfe {

struct TMunicipioIBGE {
  int32_t CodigoIBGE = 0;  // seven digits
  int32_t CodigoTOM = 0;   // written with four digits, leading zeros included
  std::string Nome;
  std::string UF;
};

// Every row, ordered by IBGE code. Both codes are unique.
const std::vector<TMunicipioIBGE>& TabelaMunicipios();
// The row of the code (bisection), or nullptr.
const TMunicipioIBGE* MunicipioPorIBGE(int64_t codigoIBGE);
const TMunicipioIBGE* MunicipioPorTOM(int64_t codigoTOM);

namespace util {

// The name of the municipality, and its state in `uf`, when the first two
// digits of the code are a valid state code and the table holds the code;
// otherwise the empty text, and `uf` emptied.
std::string ObterNomeMunicipio(int64_t codigo, std::string& uf);

// The IBGE code of the first municipality (in code order) whose name and
// state match, or 0. Names are compared without accents, letter case or
// surrounding blanks; the state without letter case.
int32_t ObterCodigoMunicipio(std::string_view nome, std::string_view uf);

}  // namespace util
}  // namespace dfe
