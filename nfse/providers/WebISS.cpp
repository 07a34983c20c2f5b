/*
 * Builds the WebISS 2.02 dialect once on the standard ABRASF 2 web settings, replacing only the
 * reply cleanings. It signs the RPS, the batch, the cancellation, the RPS of a direct issue and of
 * a substitution, and the substitution itself.
 */
#include "nfse/providers/WebISS.h"

#include "nfse/bases/LimpezasRetorno.h"

namespace nfse {

namespace {

const TDialetoABRASFv2& DialetoWebISS202() {
  static const TDialetoABRASFv2 d = [] {
    using namespace limpeza;
    TDialetoABRASFv2 r{
        .Configuracao = {.VersaoDados = "2.02", .VersaoAtrib = "2.02", .CabecalhoPadrao = true},
        .Web = WebPadraoABRASFv2(),
        .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe,
                    &TConfigAssinar::RpsGerarNFSe, &TConfigAssinar::RpsSubstituirNFSe,
                    &TConfigAssinar::SubstituirNFSe},
    };
    // The whole standard list is replaced, not appended to; line breaks go last, after the blanks
    // between tags.
    r.Web.Limpezas = {&DecodificarEntidadesXml, &RemoverDeclaracaoXml, &RetirarEspacosEntreTags,
                      &RetirarQuebrasDeLinha};
    return r;
  }();
  return d;
}

}  // namespace

const TDialetoABRASFv2& TVORuNFSeProviderWebISS202::Dialeto() const { return DialetoWebISS202(); }

}  // namespace nfse
