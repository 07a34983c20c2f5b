#include "nfse/providers/abrasf1/Betha.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// 2.02 asks the services taken: header and message escaped in the "tns:"
// operation, the SOAP action the request's root name, no client
// certificate.
const testnfse::TCasoDialeto kBetha{
    .Pasta = "betha",
    .Provedor = "Betha",
    .Versao = "2.02",
    .Classe = "TVORuNFSeProviderBetha202",
    .Acao = "ConsultarNfseServicoTomadoEnvio",
    .NameSpace = "xmlns:tns=\"http://www.betha.com.br/e-nota-contribuinte-ws\"",
    .Schema = "Betha/2.02/nfse_v202.xsd",
    .SchemaNameSpace = "http://www.betha.com.br/e-nota-contribuinte-ws",
    .CertificadoCliente = false,
};
NFSE_TESTES_DIALETO(Betha, kBetha)

// 1.00 asks the notes issued in a period: the message is the SOAP body,
// its root "ns3:ConsultarNfseEnvio".
const testnfse::TCasoDialeto kBetha100{
    .Pasta = "betha100",
    .Provedor = "Betha",
    .Versao = "1.00",
    .Classe = "TVORuNFSeProviderBetha",
    .Acao = "",
    .NameSpace = "xmlns:ns3=\"http://www.betha.com.br/e-nota-contribuinte-ws\"",
    .Schema = "Betha/1.00/servico_consultar_nfse_envio_v01.xsd",
    .SchemaNameSpace = "http://www.betha.com.br/e-nota-contribuinte-ws",
    .Consulta = testnfse::TConsultaDialeto::Periodo,
    .Recusada = &testnfse::RecusarToken,
};
NFSE_TESTES_DIALETO(Betha100, kBetha100)

}  // namespace
}  // namespace nfse
