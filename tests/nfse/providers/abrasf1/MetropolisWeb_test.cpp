#include "nfse/providers/abrasf1/MetropolisWeb.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// The notes issued in a period: "end:ConsultarNfse" holding
// "ConsultarNfseRequest" with the escaped parameters, no SOAP action.
const testnfse::TCasoDialeto kMetropolisWeb{
    .Pasta = "metropolisweb",
    .Provedor = "MetropolisWeb",
    .Versao = "1.00",
    .Classe = "TVORuNFSeProviderMetropolisWeb",
    .Acao = "",
    .NameSpace = "xmlns:end=\"http://endpoint.nfse.ws.webservicenfse.edza.com.br/\"",
    .SchemaNameSpace = "http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd",
    .Consulta = testnfse::TConsultaDialeto::Periodo,
    .Recusada = &testnfse::RecusarToken,
    .CertificadoCliente = false,
};

NFSE_TESTES_DIALETO(MetropolisWeb, kMetropolisWeb)

}  // namespace
}  // namespace nfse
