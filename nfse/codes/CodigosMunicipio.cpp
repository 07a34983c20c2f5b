/*
 * Converts between IBGE and TOM municipality codes by lookup in the embedded table. IbgeToTom pads
 * the TOM code to four digits and passes small unknown values through unchanged. TomToIbge parses
 * the text and keeps only its low 32 bits.
 */
#include "nfse/codes/CodigosMunicipio.h"

#include "dfe/core/TabelaMunicipios.h"
#include "dfe/core/TextoFiscal.h"
#include "platform/Inteiros.h"

namespace nfse {

std::string IbgeToTom(int32_t codigoIBGE) {
  if (const auto* m = dfe::MunicipioPorIBGE(codigoIBGE)) return dfe::util::ZerosAEsquerda(m->CodigoTOM, 4);
  // An unknown value in range comes back unpadded, e.g. 12 gives "12", not "0012".
  if (codigoIBGE >= 1 && codigoIBGE <= 9999) return std::to_string(codigoIBGE);
  return {};
}

std::string TomToIbge(std::string_view codigoTOM) {
  const auto valor = platform::TryStrToInt64(codigoTOM);
  if (!valor) return {};
  // Keeps the low 32 bits: 4294967297 (2^32 + 1) looks up TOM 1, and -1 stays -1.
  const auto tom = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(*valor)));
  const auto* m = dfe::MunicipioPorTOM(tom);
  // "-1" marks a number that has no row; the empty text marks text that is no number.
  return m ? std::to_string(m->CodigoIBGE) : std::string("-1");
}

}  // namespace nfse
