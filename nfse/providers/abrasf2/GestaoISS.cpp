/*
 * Builds the GestaoISS 2.02 dialect once and shares it. Replies are decoded from entities, then
 * stripped of their XML declaration, of the spaces between tags and of line breaks, in that order.
 */
#include "nfse/providers/abrasf2/GestaoISS.h"

#include "nfse/bases/LimpezasRetorno.h"

namespace nfse {

const TDialetoABRASFv2& TVORuNFSeProviderGestaoISS202::Dialeto() const {
  using namespace limpeza;
  static const TDialetoABRASFv2 d{
      .Configuracao = {.VersaoDados = "2.02", .VersaoAtrib = "2.02", .CabecalhoPadrao = true},
      .Web = WebPadraoABRASFv2(
          {&DecodificarEntidadesXml, &RemoverDeclaracaoXml, &RetirarEspacosEntreTags, &RetirarQuebrasDeLinha}),
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe,
                  &TConfigAssinar::RpsGerarNFSe, &TConfigAssinar::RpsSubstituirNFSe, &TConfigAssinar::SubstituirNFSe},
  };
  return d;
}

}  // namespace nfse
