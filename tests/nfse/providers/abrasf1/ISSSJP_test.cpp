#include "nfse/providers/abrasf1/ISSSJP.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// The notes issued in a period: the signed message with the company's CNPJ
// as its identifier, as CDATA in "arg1" behind the fixed header in "arg0".
const testnfse::TCasoDialeto kISSSJP{
    .Pasta = "isssjp",
    .Provedor = "ISSSJP",
    .Versao = "1.00",
    .Classe = "TVORuNFSeProviderISSSJP",
    .Acao = "ConsultarNfseV3",
    .NameSpace = "xmlns:nfse=\"http://nfe.sjp.pr.gov.br\"",
    .Schema = "ISSSJP/1.00/servico_consultar_nfse_envio_v03.xsd",
    .SchemaNameSpace = "http://nfe.sjp.pr.gov.br/servico_consultar_nfse_envio_v03.xsd",
    .Assinado = true,
    .Consulta = testnfse::TConsultaDialeto::Periodo,
    .Recusada = &testnfse::RecusarToken,
};

NFSE_TESTES_DIALETO(ISSSJP, kISSSJP)

}  // namespace
}  // namespace nfse
