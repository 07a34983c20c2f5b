#include "nfse/providers/abrasf1/ISSRio.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

using enum TMetodo;

std::string Acao(const char* operacao) { return std::string(TVORuNFSeProviderISSRio::kNameSpaceServico) + operacao; }

// The message escaped in "inputXML" of "ConsultarNfseRequest" in the
// provider's namespace.
const testnfse::TCasoDialeto kISSRio{
    .Pasta = "issrio",
    .Provedor = "ISSRio",
    .Versao = "1.00",
    .Classe = "TVORuNFSeProviderISSRio",
    .Acao = Acao("ConsultarNfse"),
    .NameSpace = "<ConsultarNfseRequest xmlns=\"http://notacarioca.rio.gov.br/\"><inputXML>",
    .SchemaNameSpace = "http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd",
    .Consulta = testnfse::TConsultaDialeto::Periodo,
    .Recusada = &testnfse::RecusarToken,
};

NFSE_TESTES_DIALETO(ISSRio, kISSRio)
NFSE_TESTES_FALHAS(ISSRio, kISSRio)
// The cancellation signed.
NFSE_TESTES_OPERACOES(ISSRio, kISSRio,
                      testnfse::OperacoesABRASFv1({
                          {tmRecepcionar, Acao("RecepcionarLoteRps")},
                          {tmConsultarSituacao, Acao("ConsultarSituacaoLoteRps")},
                          {tmConsultarLote, Acao("ConsultarLoteRps")},
                          {tmConsultarNFSePorRps, Acao("ConsultarNfsePorRps")},
                          {tmCancelarNFSe, Acao("CancelarNfse")},
                      }))

}  // namespace
}  // namespace nfse
