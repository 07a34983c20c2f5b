/*
 * Gives the 2.01 provider its dialect: the standard ABRASF 2 web table with two reply cleanups,
 * version 2.01 in data and attribute, and the batch version in the attribute "versao".
 */
#include "nfse/providers/abrasf2/ISSCamacari.h"

#include "nfse/bases/LimpezasRetorno.h"

namespace nfse {

const TDialetoABRASFv2& TVORuNFSeProviderISSCamacari201::Dialeto() const {
  using namespace limpeza;
  // Built on the first call and shared by every later one.
  static const TDialetoABRASFv2 d{
      .Configuracao = {.VersaoDados = "2.01", .VersaoAtrib = "2.01", .AtribVerLote = "versao", .CabecalhoPadrao = true},
      .Web = WebPadraoABRASFv2({&DecodificarEntidadesXml, &RetirarMarcasCDATA}),
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe,
                  &TConfigAssinar::RpsGerarNFSe, &TConfigAssinar::RpsSubstituirNFSe},
  };
  return d;
}

}  // namespace nfse
