#include "nfse/providers/abrasf1/Thema.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// The notes issued in a period: the message escaped in "xml" of
// "consultarNfse", SOAP action "urn:consultarNfse".
const testnfse::TCasoDialeto kThema{
    .Pasta = "thema",
    .Provedor = "Thema",
    .Versao = "1.00",
    .Classe = "TVORuNFSeProviderThema",
    .Acao = "urn:consultarNfse",
    .NameSpace = "<consultarNfse xmlns=\"http://server.nfse.thema.inf.br\">",
    .SchemaNameSpace = "http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd",
    .Consulta = testnfse::TConsultaDialeto::Periodo,
    .Recusada = &testnfse::RecusarToken,
};

NFSE_TESTES_DIALETO(Thema, kThema)

}  // namespace
}  // namespace nfse
