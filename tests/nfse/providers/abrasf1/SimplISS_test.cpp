#include "nfse/providers/abrasf1/SimplISS.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// 2.03 asks the services taken through the "INfseService" contract of the
// ABRASF service.
const testnfse::TCasoDialeto kSimplISS{
    .Pasta = "simpliss",
    .Provedor = "SimplISS",
    .Versao = "2.03",
    .Classe = "TVORuNFSeProviderSimplISS203",
    .Acao = "http://nfse.abrasf.org.br/INfseService/ConsultarNfseServicoTomado",
    .NameSpace = "xmlns:nfse=\"http://nfse.abrasf.org.br\"",
};
NFSE_TESTES_DIALETO(SimplISS, kSimplISS)

// 1.00 asks the notes issued in a period: "sis:ConsultarNfseEnvio" with the
// "nfse:" elements, followed by the user and password.
const testnfse::TCasoDialeto kSimplISS100{
    .Pasta = "simpliss100",
    .Provedor = "SimplISS",
    .Versao = "1.00",
    .Classe = "TVORuNFSeProviderSimplISS",
    .Acao = "http://www.sistema.com.br/Sistema.Ws.Nfse/INfseService/ConsultarNfse",
    .NameSpace = "xmlns:sis=\"http://www.sistema.com.br/Sistema.Ws.Nfse\"",
    .Schema = "SimplISS/1.00/nfse_3.xsd",
    .SchemaNameSpace = "http://www.sistema.com.br/Nfse/arquivos/nfse_3.xsd",
    .Consulta = testnfse::TConsultaDialeto::Periodo,
    .Recusada = &testnfse::RecusarToken,
    .CertificadoCliente = false,
};
NFSE_TESTES_DIALETO(SimplISS100, kSimplISS100)

}  // namespace
}  // namespace nfse
