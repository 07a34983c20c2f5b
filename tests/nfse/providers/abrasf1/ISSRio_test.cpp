#include "nfse/providers/abrasf1/ISSRio.h"

#include <gtest/gtest.h>

#include "nfse/providers/abrasf1/EmissaoUnitariaTeste.h"
#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {
namespace abrasf1_ISSRio_test {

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
                      testnfse::OperacoesABRASFv1(testnfse::AcoesABRASFv1(TVORuNFSeProviderISSRio::kNameSpaceServico)))

// The direct issue of one RPS: "GerarNfseEnvio" in the municipality's schema namespace, each "InfRps" in
// the ABRASF one; the returned note right under the answer.
NFSE_TESTES_OPERACOES(ISSRioEmissaoUnitaria, kISSRio, {testnfse::OperacaoGerar(Acao("GerarNfse"))})

TEST(ISSRio, EmissaoUnitaria) {
  testnfse::TestarEmissaoUnitaria(kISSRio, TVORuNFSeProviderISSRio::kNameSpaceServico,
                                  {{"sem CompNfse", "<GerarNfseResposta/>", {"X203: "}},
                                   // A returned note without its RPS number is kept as a new note.
                                   {"nota sem o número do RPS",
                                    std::string("<GerarNfseResposta>") + testnfse::kCompSemRps + "</GerarNfseResposta>",
                                    {},
                                    "7001"},
                                   // Messages only in the batch list are read twice: the first
                                   // reading falls back to that list.
                                   {"mensagens do lote",
                                    "<GerarNfseResposta><ListaMensagemRetornoLote><MensagemRetorno><Codigo>E5</Codigo>"
                                    "<Mensagem>RPS já enviado</Mensagem></MensagemRetorno></ListaMensagemRetornoLote>"
                                    "</GerarNfseResposta>",
                                    {"E5: RPS já enviado", "E5: RPS já enviado", "X203: "}}});
}

}  // namespace abrasf1_ISSRio_test
}  // namespace
}  // namespace nfse
