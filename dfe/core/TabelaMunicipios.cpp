#include "dfe/core/TabelaMunicipios.h"

#include <algorithm>
#include <charconv>

#include "dfe/core/ValidadoresFiscais.h"
#include "dfe/core/XmlTexto.h"
#include "platform/Text.h"
#include "resources/Resources.h"

namespace dfe {

namespace {

int32_t Numero(std::string_view s) {
  int32_t v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

struct TTabela {
  std::vector<TMunicipioIBGE> porIBGE;
  std::vector<const TMunicipioIBGE*> porTOM;

  TTabela() {
    const std::string texto = resources::Find("municipios.csv").value_or(std::string());
    for (const std::string& linha : platform::SplitString(texto, "\n")) {
      // ibge,tom,nome,uf (no field is quoted); the header row has no number.
      const auto campos = platform::SplitString(platform::TrimRight(linha), ",");
      if (campos.size() != 4 || campos[0].empty() || campos[0][0] < '0' || campos[0][0] > '9') continue;
      porIBGE.push_back({Numero(campos[0]), Numero(campos[1]), campos[2], campos[3]});
    }
    std::sort(porIBGE.begin(), porIBGE.end(),
              [](const auto& a, const auto& b) { return a.CodigoIBGE < b.CodigoIBGE; });
    for (const auto& m : porIBGE) porTOM.push_back(&m);
    std::sort(porTOM.begin(), porTOM.end(), [](auto* a, auto* b) { return a->CodigoTOM < b->CodigoTOM; });
  }
};

const TTabela& Tabela() {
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
