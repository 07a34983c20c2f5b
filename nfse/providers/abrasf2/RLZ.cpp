/*
 * Builds the RLZ 2.03 dialect once and shares it: version 2.03 data and attributes, the standard
 * header, no HTTP client certificate, and signing of the RPS and the batch.
 */
#include "nfse/providers/abrasf2/RLZ.h"

#include "nfse/bases/LimpezasRetorno.h"

namespace nfse {

namespace {

TDialetoWebNFSe WebRLZ() {
  TDialetoWebNFSe web = WebPadraoABRASFv2();
  // Only the reply cleanups differ from the standard ABRASF 2 web settings: entities are decoded
  // and the XML declaration is removed.
  web.Limpezas = {&limpeza::DecodificarEntidadesXml, &limpeza::RemoverDeclaracaoXml};
  return web;
}

}  // namespace

const TDialetoABRASFv2& TVORuNFSeProviderRLZ203::Dialeto() const {
  static const TDialetoABRASFv2 d{
      .Configuracao = {.VersaoDados = "2.03", .VersaoAtrib = "2.03", .CabecalhoPadrao = true, .UseCertificateHTTP = false},
      .Web = WebRLZ(),
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps},
  };
  return d;
}

}  // namespace nfse
