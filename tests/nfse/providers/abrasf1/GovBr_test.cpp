#include "nfse/providers/abrasf1/GovBr.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

using enum TMetodo;

// No municipality of the embedded table names GovBr: the harness's table,
// read from a file in the application folder, does. The consult goes
// unsigned and without the client certificate, through the consult
// interface.
const testnfse::TCasoDialeto kGovBr{
    .Pasta = "govbr",
    .Provedor = "GovBR",
    .Versao = "1.00",
    .Classe = "TVORuNFSeProviderGovBr",
    .Acao = "http://tempuri.org/INFSEConsultas/ConsultarNfse",
    .NameSpace = "xmlns:tem=\"http://tempuri.org/\"",
    .SchemaNameSpace = "http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd",
    .Consulta = testnfse::TConsultaDialeto::Periodo,
    .Recusada = &testnfse::RecusarToken,
    .CertificadoCliente = false,
};

NFSE_TESTES_DIALETO(GovBr, kGovBr)
NFSE_TESTES_FALHAS(GovBr, kGovBr)
// The batch (its RPS signed) and the cancellation (signed) through the
// generation interface, the consults through the consult interface.
NFSE_TESTES_OPERACOES(GovBr, kGovBr,
                      testnfse::OperacoesABRASFv1({
                          {tmRecepcionar, "http://tempuri.org/INFSEGeracao/RecepcionarLoteRps"},
                          {tmConsultarSituacao, "http://tempuri.org/INFSEConsultas/ConsultarSituacaoLoteRps"},
                          {tmConsultarLote, "http://tempuri.org/INFSEConsultas/ConsultarLoteRps"},
                          {tmConsultarNFSePorRps, "http://tempuri.org/INFSEConsultas/ConsultarNfsePorRps"},
                          {tmCancelarNFSe, "http://tempuri.org/INFSEGeracao/CancelarNfse"},
                      }))

}  // namespace
}  // namespace nfse
