/*
 * Builds the ISSLegal dialect: data and attribute version 2.03, the batch version in the "versao"
 * attribute, the standard header, and a request that needs both the certificate and the
 * authorization key.
 */
#include "nfse/providers/abrasf2/ISSLegal.h"

#include "nfse/bases/LimpezasRetorno.h"

namespace nfse {

const TDialetoABRASFv2& TVORuNFSeProviderISSLegal203::Dialeto() const {
  using namespace limpeza;
  // The dialect is built once, on the first call, and every provider instance shares it.
  static const TDialetoABRASFv2 d{
      .Configuracao = {.VersaoDados = "2.03",
                       .VersaoAtrib = "2.03",
                       .AtribVerLote = "versao",
                       .CabecalhoPadrao = true,
                       .UseAuthorizationHeader = true},
      .Web = WebPadraoABRASFv2({&DecodificarEntidadesXml, &RemoverDeclaracaoXml}),
      .Autenticacao = TVORuNFSeAutenticacao{.RequerCertificado = true, .RequerChaveAutorizacao = true},
  };
  return d;
}

}  // namespace nfse
