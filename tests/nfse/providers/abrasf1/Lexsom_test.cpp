#include "nfse/providers/abrasf1/Lexsom.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// The notes issued in a period: the message as XML in "xml" of
// "ConsultaNFSE"; the answer comes back as elements.
const testnfse::TCasoDialeto kLexsom{
    .Pasta = "lexsom",
    .Provedor = "Lexsom",
    .Versao = "1.00",
    .Classe = "TVORuNFSeProviderLexsom",
    .Acao = "http://tempuri.org/ConsultaNFSE",
    .NameSpace = "<ConsultaNFSE xmlns=\"http://tempuri.org/\">",
    .SchemaNameSpace = "http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd",
    .Consulta = testnfse::TConsultaDialeto::Periodo,
    .Recusada = &testnfse::RecusarToken,
    .CertificadoCliente = false,
};

NFSE_TESTES_DIALETO(Lexsom, kLexsom)

}  // namespace
}  // namespace nfse
