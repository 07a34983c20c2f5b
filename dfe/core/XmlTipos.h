#pragma once
// Vocabulary of the XML message writers and readers built on the document
// model: the kinds of typed field values, the environment, emission and
// signature-tag enumerations, and the generic conversions between an
// enumeration and its code texts.
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>

#include "dfe/core/pcnConversao.h"

namespace dfe {

// Kind of an XML field value (see XmlWriter.h and XmlReader.h for the text
// form of each kind).
enum class TVORuTipoCampo {
  tcStr, tcInt, tcInt64, tcDat, tcDatHor, tcEsp, tcDe2, tcDe3, tcDe4, tcDe5, tcDe6, tcDe7,
  tcDe8, tcDe10, tcHor, tcDatCFe, tcHorCFe, tcDatVcto, tcDatHorCFe, tcBool, tcStrOrig,
  tcNumStr, tcDatUSA,
};

// Decimal places of the decimal kinds (tcDe2 .. tcDe10); -1 for other kinds.
constexpr int CasasDecimaisDoTipo(TVORuTipoCampo tipo) {
  switch (tipo) {
    case TVORuTipoCampo::tcDe2: return 2;
    case TVORuTipoCampo::tcDe3: return 3;
    case TVORuTipoCampo::tcDe4: return 4;
    case TVORuTipoCampo::tcDe5: return 5;
    case TVORuTipoCampo::tcDe6: return 6;
    case TVORuTipoCampo::tcDe7: return 7;
    case TVORuTipoCampo::tcDe8: return 8;
    case TVORuTipoCampo::tcDe10: return 10;
    default: return -1;
  }
}

enum class TVORuTipoAmbiente { taProducao, taHomologacao };

enum class TVORuTipoEmissao {
  teNormal, teContingencia, teSCAN, teDPEC, teFSDA, teSVCAN, teSVCRS, teSVCSP, teOffLine,
};

// Whether a writer emits the signature element: always, never, only when the
// document is signed, only when it is not.
enum class TVORuTagAssinatura { taSempre, taNunca, taSomenteSeAssinada, taSomenteParaNaoAssinada };

// Text to value over parallel arrays of code texts and values: the value of
// the LAST text equal to `s` without regard to letter case (accented letters
// included, no trimming), ok = true; when none matches, the first value and
// ok = false. Never raises.
template <class Textos, class Valores>
auto TextoToEnumerado(bool& ok, std::string_view s, const Textos& textos, const Valores& valores)
    -> std::decay_t<decltype(*std::begin(valores))> {
  using E = std::decay_t<decltype(*std::begin(valores))>;
  ok = false;
  E result = std::begin(valores) == std::end(valores) ? E{} : *std::begin(valores);
  auto v = std::begin(valores);
  for (auto t = std::begin(textos); t != std::end(textos) && v != std::end(valores); ++t, ++v) {
    if (MesmoTextoSemCaixa(s, *t)) {
      result = *v;
      ok = true;
    }
  }
  return result;
}

// Value to text over the same arrays: the text at the LAST index whose value
// equals `valor`; empty when none. Never raises.
template <class E, class Textos, class Valores>
std::string EnumeradoToTexto(const E& valor, const Textos& textos, const Valores& valores) {
  std::string result;
  auto v = std::begin(valores);
  for (auto t = std::begin(textos); t != std::end(textos) && v != std::end(valores); ++t, ++v)
    if (*v == valor) result = std::string(*t);
  return result;
}

// The environment of the document-model messages ("1" production, "2"
// homologation). Kept in their own namespace because the string-built
// messages have a conversion pair of the same names for TpcnTipoAmbiente.
namespace xml {
std::string TipoAmbienteToTexto(TVORuTipoAmbiente valor);
// An unknown text gives taProducao with ok = false.
TVORuTipoAmbiente TextoToTipoAmbiente(bool& ok, std::string_view s);
}  // namespace xml

}  // namespace dfe
