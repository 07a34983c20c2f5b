/*
 * Keeps the embedded municipality CSV as a table that is built once, on first use. It answers
 * lookups by IBGE code, by TOM code, and by name and state. Rows are sorted by IBGE code, and a
 * second vector of pointers into them is sorted by TOM code, so both code lookups are binary
 * searches. The name lookup scans every row.
 */
#include "dfe/core/TabelaMunicipios.h"

#include <algorithm>

#include "dfe/core/RecursoCsv.h"
#include "dfe/core/ValidadoresFiscais.h"
#include "dfe/core/XmlTexto.h"
#include "platform/Text.h"

namespace dfe {

namespace {

// Rows by IBGE code, and pointers to them by TOM code (so never copied).
struct TTabela {
  std::vector<TMunicipioIBGE> porIBGE;
  std::vector<const TMunicipioIBGE*> porTOM;

  // Copying is deleted because porTOM points into the storage of porIBGE.
  TTabela(const TTabela&) = delete;
  TTabela& operator=(const TTabela&) = delete;

  TTabela() {
    // ibge,tom,nome,uf
    for (const auto& c : LerRecursoCsv("municipios.csv", 4))
      porIBGE.push_back({NumeroCsv(c[0]), NumeroCsv(c[1]), c[2], c[3]});
    std::sort(porIBGE.begin(), porIBGE.end(), [](const auto& a, const auto& b) { return a.CodigoIBGE < b.CodigoIBGE; });
    // The pointers are taken only after the sort, and porIBGE never changes afterwards, so they
    // stay valid.
    for (const auto& m : porIBGE) porTOM.push_back(&m);
    std::sort(porTOM.begin(), porTOM.end(), [](auto* a, auto* b) { return a->CodigoTOM < b->CodigoTOM; });
  }
};

const TTabela& Tabela() {
  // The table is built on the first call, and C++ runs this static initialisation only once even
  // when callers arrive concurrently.
  static const TTabela tabela;
  return tabela;
}

std::string NomeComparavel(std::string_view nome) {
  return platform::AnsiUpperCase(platform::Trim(RetirarAcentos(nome)));
}

}  // namespace

const std::vector<TMunicipioIBGE>& TabelaMunicipios() { return Tabela().porIBGE; }

const TMunicipioIBGE* MunicipioPorIBGE(int64_t codigoIBGE) {
  const auto& v = Tabela().porIBGE;
  auto it = std::lower_bound(v.begin(), v.end(), codigoIBGE,
                             [](const TMunicipioIBGE& m, int64_t c) { return m.CodigoIBGE < c; });
  // lower_bound gives the first row that is not below the code; the equality check turns a miss
  // into nullptr.
  return it != v.end() && it->CodigoIBGE == codigoIBGE ? &*it : nullptr;
}

const TMunicipioIBGE* MunicipioPorTOM(int64_t codigoTOM) {
  const auto& v = Tabela().porTOM;
  auto it = std::lower_bound(v.begin(), v.end(), codigoTOM,
                             [](const TMunicipioIBGE* m, int64_t c) { return m->CodigoTOM < c; });
  return it != v.end() && (*it)->CodigoTOM == codigoTOM ? *it : nullptr;
}

namespace util {

std::string ObterNomeMunicipio(int64_t codigo, std::string& uf) {
  uf.clear();
  // Only seven-digit codes whose first two digits are a valid UF code reach the table; for
  // example, 3550308 / 100000 gives 35. uf stays empty on any miss.
  if (codigo < 1000000 || codigo > 9999999 || !CodigoUFValido(static_cast<int>(codigo / 100000))) return {};
  const TMunicipioIBGE* m = MunicipioPorIBGE(codigo);
  if (!m) return {};
  uf = m->UF;
  return m->Nome;
}

int32_t ObterCodigoMunicipio(std::string_view nome, std::string_view uf) {
  const std::string procurado = NomeComparavel(nome);
  const std::string estado = platform::UpperCase(platform::Trim(uf));
  if (procurado.empty()) return 0;
  for (const auto& m : TabelaMunicipios())
    if (m.UF == estado && NomeComparavel(m.Nome) == procurado) return m.CodigoIBGE;
  return 0;
}

}  // namespace util
}  // namespace dfe
