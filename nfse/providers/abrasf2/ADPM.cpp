/*
 * Builds the ADPM 2.03 dialect once, on its first call, from the standard ABRASF 2 binding; the
 * RPS, the cancellation and the direct-issue RPS are signed, and replies are decoded before their
 * declaration is removed.
 */
#include "nfse/providers/abrasf2/ADPM.h"

#include "nfse/bases/LimpezasRetorno.h"

namespace nfse {

const TDialetoABRASFv2& TVORuNFSeProviderADPM203::Dialeto() const {
  static const TDialetoABRASFv2 d{
      .Configuracao = {.VersaoDados = "2.03",
                       .VersaoAtrib = "2.03",
                       .CabecalhoPadrao = true,
                       .UseAuthorizationHeader = true},
      .Web = {.Servicos = BindingPadraoABRASFv2(),
              .Limpezas = {&limpeza::DecodificarEntidadesXml, &limpeza::RemoverDeclaracaoXml}},
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::CancelarNFSe, &TConfigAssinar::RpsGerarNFSe},
  };
  return d;
}

}  // namespace nfse
