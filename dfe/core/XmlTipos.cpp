/*
 * Pairs the environment enumeration with its code texts through the generic conversions in
 * XmlTipos.h.
 */
#include "dfe/core/XmlTipos.h"

namespace dfe::xml {

namespace {
// Parallel to kValoresAmbiente: "1" is taProducao, "2" taHomologacao.
constexpr std::string_view kTextosAmbiente[] = {"1", "2"};
constexpr TVORuTipoAmbiente kValoresAmbiente[] = {TVORuTipoAmbiente::taProducao, TVORuTipoAmbiente::taHomologacao};
}  // namespace

std::string TipoAmbienteToTexto(TVORuTipoAmbiente valor) {
  return EnumeradoToTexto(valor, kTextosAmbiente, kValoresAmbiente);
}

TVORuTipoAmbiente TextoToTipoAmbiente(bool& ok, std::string_view s) {
  return TextoToEnumerado(ok, s, kTextosAmbiente, kValoresAmbiente);
}

}  // namespace dfe::xml
