#include "nfse/providers/abrasf1/Kalana.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// The notes issued in a period: header and message escaped in the ABRASF
// parameters of "wsn:ConsultarNfseRequest", no SOAP action, no client
// certificate.
const testnfse::TCasoDialeto kKalana{
    .Pasta = "kalana",
    .Provedor = "Kalana",
    .Versao = "1.00",
    .Classe = "TVORuNFSeProviderKalana",
    .Acao = "",
    .NameSpace = "xmlns:wsn=\"http://www.kalana.com.br/wsnfe\"",
    .SchemaNameSpace = "http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd",
    .Consulta = testnfse::TConsultaDialeto::Periodo,
    .Recusada = &testnfse::RecusarToken,
    .CertificadoCliente = false,
};

NFSE_TESTES_DIALETO(Kalana, kKalana)

}  // namespace
}  // namespace nfse
