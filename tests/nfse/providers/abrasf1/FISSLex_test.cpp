#include "nfse/providers/abrasf1/FISSLex.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

using enum TMetodo;

// The notes issued in a period: the ABRASF 1 message without its root, as
// plain XML in "fiss:Consultarnfseenvio"; the reply read from under the
// service's "Consultarnfseresposta" (here prefixed "ns2:").
const testnfse::TCasoDialeto kFISSLex{
    .Pasta = "fisslex",
    .Provedor = "FISSLex",
    .Versao = "1.00",
    .Classe = "TVORuNFSeProviderFISSLex",
    .Acao = "FISS-LEXaction/AWS_CONSULTANFSE.Execute",
    .NameSpace = "xmlns:fiss=\"FISS-LEX\"",
    .SchemaNameSpace = "http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd",
    .Consulta = testnfse::TConsultaDialeto::Periodo,
    .Recusada = &testnfse::RecusarToken,
};

NFSE_TESTES_DIALETO(FISSLex, kFISSLex)
NFSE_TESTES_FALHAS(FISSLex, kFISSLex)
// The batch and the cancellation go escaped; the batch consult reads its
// notes after the situation the reply gives.
NFSE_TESTES_OPERACOES(FISSLex, kFISSLex,
                      testnfse::OperacoesABRASFv1({
                          {tmRecepcionar, "FISS-LEXaction/AWS_RECEPCIONARLOTERPS.Execute"},
                          {tmConsultarSituacao, "FISS-LEXaction/AWS_CONSULTARSITUACAOLOTERPS.Execute"},
                          {tmConsultarLote, "FISS-LEXaction/AWS_CONSULTALOTERPS.Execute"},
                          {tmConsultarNFSePorRps, "FISS-LEXaction/AWS_CONSULTANFSEPORRPS.Execute"},
                          {tmCancelarNFSe, "FISS-LEXaction/AWS_CANCELARNFSE.Execute"},
                      }))

}  // namespace
}  // namespace nfse
