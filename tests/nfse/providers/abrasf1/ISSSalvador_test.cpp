#include "nfse/providers/abrasf1/ISSSalvador.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// The notes issued in a period: the message as CDATA in "tem:consultaxml"
// of the interface "IConsultaNfse".
const testnfse::TCasoDialeto kISSSalvador{
    .Pasta = "isssalvador",
    .Provedor = "ISSSalvador",
    .Versao = "1.00",
    .Classe = "TVORuNFSeProviderISSSalvador",
    .Acao = "http://tempuri.org/IConsultaNfse/ConsultarNfse",
    .NameSpace = "xmlns:tem=\"http://tempuri.org/\"",
    .SchemaNameSpace = "http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd",
    .Consulta = testnfse::TConsultaDialeto::Periodo,
    .Recusada = &testnfse::RecusarToken,
};

NFSE_TESTES_DIALETO(ISSSalvador, kISSSalvador)

}  // namespace
}  // namespace nfse
