/*
 * Supplies the SisPMJP 2.02 dialect, built once and shared: the standard ABRASF 2 binding, entity
 * decoding and prefix removal on replies, and only the batch signed.
 */
#include "nfse/providers/abrasf2/SisPMJP.h"

#include "nfse/bases/LimpezasRetorno.h"

namespace nfse {

const TDialetoABRASFv2& TVORuNFSeProviderSisPMJP202::Dialeto() const {
  static const TDialetoABRASFv2 d{
      .Configuracao = {.VersaoDados = "2.02", .VersaoAtrib = "2.02", .CabecalhoPadrao = true},
      .Web = {.Servicos = BindingPadraoABRASFv2(),
              .Limpezas = {&limpeza::DecodificarEntidadesXml, &limpeza::RetirarPrefixosPadrao}},
      .Assinar = {&TConfigAssinar::LoteRps},
  };
  return d;
}

}  // namespace nfse
