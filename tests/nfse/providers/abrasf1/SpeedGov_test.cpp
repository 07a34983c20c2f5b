#include "nfse/providers/abrasf1/SpeedGov.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// The notes issued in a period: "p:ConsultarNfseEnvio" with "p1:" typed
// elements, escaped in "parameters" behind the fixed header in "header",
// validated against its own schema file.
const testnfse::TCasoDialeto kSpeedGov{
    .Pasta = "speedgov",
    .Provedor = "SpeedGov",
    .Versao = "1.00",
    .Classe = "TVORuNFSeProviderSpeedGov",
    .Acao = "",
    .NameSpace = "xmlns:nfse=\"http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd\"",
    .Schema = "SpeedGov/1.00/consultar_nfse_envio_v1.xsd",
    .SchemaNameSpace = "http://www.speedgov.com.br/consultar_nfse_envio_v1.xsd",
    .Consulta = testnfse::TConsultaDialeto::Periodo,
    .Recusada = &testnfse::RecusarToken,
    .CertificadoCliente = false,
};

NFSE_TESTES_DIALETO(SpeedGov, kSpeedGov)

}  // namespace
}  // namespace nfse
