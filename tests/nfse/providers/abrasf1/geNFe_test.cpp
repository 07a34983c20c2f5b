#include "nfse/providers/abrasf1/geNFe.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

using enum TMetodo;

// No municipality of the embedded table names geNFe: the harness's table,
// read from a file in the application folder, does. The consult goes
// unsigned and without the client certificate, escaped in "inputXML"; the
// answer is plain XML inside "outputXML".
const testnfse::TCasoDialeto kgeNFe{
    .Pasta = "genfe",
    .Provedor = "geNFe",
    .Versao = "1.00",
    .Classe = "TVORuNFSeProvidergeNFe",
    .Acao = "urn:NFSE#ConsultarNfse",
    .NameSpace = "xmlns:ns1=\"urn:NFSE\"",
    .SchemaNameSpace = "http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd",
    .Consulta = testnfse::TConsultaDialeto::Periodo,
    .Recusada = &testnfse::RecusarToken,
    .CertificadoCliente = false,
};

NFSE_TESTES_DIALETO(geNFe, kgeNFe)
NFSE_TESTES_FALHAS(geNFe, kgeNFe)
// The batch, situation, batch and by-RPS consults and the cancellation
// signed; the batch's and the by-RPS operations' own names.
NFSE_TESTES_OPERACOES(geNFe, kgeNFe,
                      testnfse::OperacoesABRASFv1({
                          {tmRecepcionar, "urn:NFSE#RecepcionarLoteRPS"},
                          {tmConsultarSituacao, "urn:NFSE#ConsultarSituacaoLoteRps"},
                          {tmConsultarLote, "urn:NFSE#ConsultarLoteRps"},
                          {tmConsultarNFSePorRps, "urn:NFSE#ConsultarNfseRps"},
                          {tmCancelarNFSe, "urn:NFSE#CancelarNfse"},
                      }))

}  // namespace
}  // namespace nfse
