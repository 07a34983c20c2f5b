#include "nfse/providers/abrasf1/Publica.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// The notes issued in a period: a range consult from 0 to 0, as CDATA in
// "XML" of "ns2:ConsultarNfseFaixa", no header, no SOAP action.
const testnfse::TCasoDialeto kPublica{
    .Pasta = "publica",
    .Provedor = "Publica",
    .Versao = "1.00",
    .Classe = "TVORuNFSeProviderPublica",
    .Acao = "",
    .NameSpace = "xmlns:ns2=\"http://service.nfse.integracao.ws.publica/\"",
    .SchemaNameSpace = "http://www.publica.inf.br",
    .Consulta = testnfse::TConsultaDialeto::Periodo,
    .Recusada = &testnfse::RecusarToken,
    .CertificadoCliente = false,
};

NFSE_TESTES_DIALETO(Publica, kPublica)

}  // namespace
}  // namespace nfse
