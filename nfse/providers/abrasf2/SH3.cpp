/*
 * Adapts the SH3 2.00 client so that the answer is looked up under the element named in the
 * municipality's ResponseTag parameter. Defines a dialect with the standard binding, four reply
 * cleanups, the escaped break tag as line break, and signing of the batch only.
 */
#include "nfse/providers/abrasf2/SH3.h"

#include "nfse/bases/LimpezasRetorno.h"
#include "platform/Text.h"

namespace nfse {

// Without a provider configuration the result is an empty tag rather than an error.
std::string TVORuNFSeWebserviceSH3200::ResponseTag() const {
  const TConfigGeral* g = ConfigProvedor();
  return g ? g->Params.ValorParametro("ResponseTag") : std::string();
}

std::string TVORuNFSeWebserviceSH3200::ExtrairRetorno(const std::string& ARetorno,
                                                       const std::vector<std::string>& AResponseTag) {
  std::vector<std::string> tags = AResponseTag;
  // Only the outermost tag is replaced. An empty list passes through unchanged, and a missing
  // parameter puts an empty first tag in the path.
  if (!tags.empty()) tags[0] = ResponseTag();
  return TVORuNFSeWebserviceSoap11::ExtrairRetorno(ARetorno, tags);
}

// The answer's first tag is the municipality's (the client's ResponseTag).
const TDialetoABRASFv2& TVORuNFSeProviderSH3200::Dialeto() const {
  using namespace limpeza;
  static const TDialetoABRASFv2 d{
      .Web = {.Servicos = BindingPadraoABRASFv2(),
              .Limpezas = {&RetirarEspacosEntreTags, &RetirarMarcasCDATA, &RemoverDeclaracoesIguais,
                           &RetirarQuebrasDeLinha}},
      .QuebradeLinha = "&lt;br&gt",
      .Assinar = {&TConfigAssinar::LoteRps},
  };
  return d;
}

}  // namespace nfse
