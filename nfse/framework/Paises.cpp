/*
 * Answers country-code lookups over the embedded country table, and looks up a service description
 * in a text file beside the executable. BACEN-to-ISO lookups take the first table row with that
 * BACEN code that has an alpha-2 code. ISO-to-BACEN lookups consider only rows marked preferred,
 * so one ISO code always gives one BACEN code even when several rows share it. A missing code
 * gives 0 or "ZZ".
 */
#include "nfse/framework/Paises.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "dfe/core/TabelaPaises.h"
#include "dfe/core/XmlTexto.h"
#include "platform/AppFolder.h"
#include "platform/Text.h"

namespace nfse {

namespace {

// The row an ISO code stands for (several BACEN codes may carry one).
template <typename Igual>
const dfe::TPaisBACEN* PorISO(Igual igual) {
  // Only rows marked Preferido can answer, and the first such match wins.
  for (const auto& p : dfe::TabelaPaises())
    if (p.Preferido && igual(p)) return &p;
  return nullptr;
}

const dfe::TPaisBACEN* PorBACEN(int codigo) {
  // Rows without an alpha-2 code are skipped, so a BACEN code whose only rows lack one counts as
  // unknown.
  for (const auto& p : dfe::TabelaPaises())
    if (!p.SiglaISO.empty() && p.CodigoBACEN == codigo) return &p;
  return nullptr;
}

}  // namespace

int SiglaPaisToCodigoPais(std::string_view sigla) {
  const auto* p = PorISO([&](const dfe::TPaisBACEN& l) { return l.SiglaISO == sigla; });
  return p ? p->CodigoBACEN : 0;
}

std::string CodigoPaisToSiglaPais(int codigo) {
  const auto* p = PorBACEN(codigo);
  return p ? p->SiglaISO : std::string("ZZ");
}

int CodigoISOPaisToCodigoPais(int codigoISO) {
  const auto* p = PorISO([&](const dfe::TPaisBACEN& l) { return l.CodigoISO == codigoISO; });
  return p ? p->CodigoBACEN : 0;
}

int CodigoPaisToCodigoISOPais(int codigo) {
  const auto* p = PorBACEN(codigo);
  return p ? p->CodigoISO : 0;
}

std::string LerDescricaoServicoTxt(std::string_view codigo) {
  if (codigo.empty()) return {};
  const std::filesystem::path arquivo = platform::AppFolder() / "TabServicos.txt";
  std::error_code ec;
  if (!std::filesystem::is_regular_file(arquivo, ec)) return {};
  std::ifstream in(arquivo, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  // The whole file is read as bytes and decoded before it is split into lines.
  const std::string texto = dfe::DecodificarBytesTexto(bytes.str());
  for (std::string linha : platform::SplitString(texto, "\n")) {
    // The code is matched as plain text anywhere in the line, not only at its start.
    const std::size_t p = linha.find(codigo);
    if (p == std::string::npos) continue;
    linha.erase(p, codigo.size());
    std::string descricao = platform::Trim(linha);
    if (!descricao.empty()) return descricao;
  }
  return {};
}

}  // namespace nfse
