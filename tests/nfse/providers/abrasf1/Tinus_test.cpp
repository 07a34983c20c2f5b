#include "nfse/providers/abrasf1/Tinus.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// The notes issued in a period, the message as XML in "tin:ConsultarNfse":
// 1.00 names its root "Arg", 1.01 keeps "ConsultarNfseEnvio", 1.02 speaks
// the ABRASF 2 namespace.
const testnfse::TCasoDialeto kTinus100{
    .Pasta = "tinus",
    .Provedor = "Tinus",
    .Versao = "1.00",
    .Classe = "TVORuNFSeProviderTinus",
    .Acao = "http://www.tinus.com.br/WSNFSE.ConsultarNfse.ConsultarNfse",
    .NameSpace = "xmlns:tin=\"http://www.tinus.com.br\"",
    .Schema = "Tinus/1.00/nfsetinus.xsd",
    .SchemaNameSpace = "http://www.tinus.com.br",
    .Consulta = testnfse::TConsultaDialeto::Periodo,
    .Recusada = &testnfse::RecusarToken,
};
NFSE_TESTES_DIALETO(Tinus100, kTinus100)

const testnfse::TCasoDialeto kTinus101{
    .Pasta = "tinus",
    .Provedor = "Tinus",
    .Versao = "1.01",
    .Classe = "TVORuNFSeProviderTinus",
    .Acao = "http://www.tinus.com.br/WSNFSE.ConsultarNfse.ConsultarNfse",
    .NameSpace = "xmlns:tin=\"http://www.tinus.com.br\"",
    .Schema = "Tinus/1.01/nfsetinus.xsd",
    .SchemaNameSpace = "http://www.tinus.com.br",
    .Consulta = testnfse::TConsultaDialeto::Periodo,
    .Envio = "envio-periodo-101.xml",
    .Recusada = &testnfse::RecusarToken,
};
NFSE_TESTES_DIALETO(Tinus101, kTinus101)

const testnfse::TCasoDialeto kTinus102{
    .Pasta = "tinus",
    .Provedor = "Tinus",
    .Versao = "1.02",
    .Classe = "TVORuNFSeProviderTinus102",
    .Acao = "http://www.abrasf.org.br/nfse.xsd/WSNFSE.ConsultarNfse.ConsultarNfse",
    .NameSpace = "xmlns:tin=\"http://www.abrasf.org.br/nfse.xsd\"",
    .Consulta = testnfse::TConsultaDialeto::Periodo,
    .Envio = "envio-periodo-102.xml",
    .Recusada = &testnfse::RecusarToken,
};
NFSE_TESTES_DIALETO(Tinus102, kTinus102)

}  // namespace
}  // namespace nfse
