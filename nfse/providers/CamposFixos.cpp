/*
 * Pads or cuts values to the fixed widths the signature texts need.
 */
#include "nfse/providers/CamposFixos.h"

#include <cstdio>

#include "nfse/framework/UtilNFSe.h"

namespace nfse::campos {

std::string ZerosAEsquerda(const std::string& AValor, std::size_t ALargura) {
  // A longer value keeps its first ALargura characters, so "12345" at width 3 gives "123".
  if (AValor.size() >= ALargura) return AValor.substr(0, ALargura);
  return std::string(ALargura - AValor.size(), '0') + AValor;
}

std::string BrancosADireita(const std::string& AValor, std::size_t ALargura) {
  if (AValor.size() >= ALargura) return AValor.substr(0, ALargura);
  return AValor + std::string(ALargura - AValor.size(), ' ');
}

// 1234.5 prints as "1234.50", keeps its digits "123450", and pads to "000000000123450".
std::string Centavos(double AValor) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", AValor);
  return ZerosAEsquerda(util::Digitos(buf), 15);
}

std::string SimNaoRetido(TnfseSituacaoTributaria AValor) {
  if (AValor == TnfseSituacaoTributaria::stRetencao) return "S";
  if (AValor == TnfseSituacaoTributaria::stNormal) return "N";
  return {};
}

}  // namespace nfse::campos
