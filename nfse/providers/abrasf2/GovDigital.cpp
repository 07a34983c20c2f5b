/*
 * Gives both GovDigital providers one shared dialect, built once from the standard ABRASF 2 web
 * table with its own reply cleanups. It sends version 2.00 in data and attribute with the standard
 * header, and signs five message kinds.
 */
#include "nfse/providers/abrasf2/GovDigital.h"

#include "nfse/bases/LimpezasRetorno.h"

namespace nfse {

namespace {

const TDialetoABRASFv2& DialetoGovDigital() {
  // A function-local static set by an immediately invoked lambda: it is built on the first call
  // and returned by every later one.
  static const TDialetoABRASFv2 d = [] {
    using namespace limpeza;
    TDialetoWebNFSe web = WebPadraoABRASFv2();
    // Replaces the standard table's cleanup list instead of adding to it.
    web.Limpezas = {&DecodificarEntidadesXml, &RetirarQuebrasDeLinha, &RetirarPrefixosPadrao, &RemoverDeclaracaoXml};
    return TDialetoABRASFv2{
        .Configuracao = {.VersaoDados = "2.00", .VersaoAtrib = "2.00", .CabecalhoPadrao = true},
        .Web = std::move(web),
        .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe,
                    &TConfigAssinar::RpsGerarNFSe, &TConfigAssinar::RpsSubstituirNFSe},
    };
  }();
  return d;
}

}  // namespace

const TDialetoABRASFv2& TVORuNFSeProviderGovDigital200::Dialeto() const { return DialetoGovDigital(); }

}  // namespace nfse
