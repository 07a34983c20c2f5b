#include "nfse/providers/abrasf1/ISSRecife.h"

#include <gtest/gtest.h>

#include "nfse/providers/abrasf1/EmissaoUnitariaTeste.h"
#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {
namespace abrasf1_ISSRecife_test {

std::string Acao(const char* operacao) { return std::string(TVORuNFSeProviderISSRecife::kNameSpaceServico) + operacao; }

// The message escaped in "inputXML" of "ConsultarNfseRequest" in the
// municipality's namespace; "&#xD;&#xA;" in a note's text is a line break.
const testnfse::TCasoDialeto kISSRecife{
    .Pasta = "issrecife",
    .Provedor = "ISSRecife",
    .Versao = "1.00",
    .Classe = "TVORuNFSeProviderISSRecife",
    .Acao = Acao("ConsultarNfse"),
    .NameSpace = "<ConsultarNfseRequest xmlns=\"http://nfse.recife.pe.gov.br/\"><inputXML>",
    .SchemaNameSpace = "http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd",
    .Consulta = testnfse::TConsultaDialeto::Periodo,
    .Recusada = &testnfse::RecusarToken,
};

NFSE_TESTES_DIALETO(ISSRecife, kISSRecife)
NFSE_TESTES_FALHAS(ISSRecife, kISSRecife)
NFSE_TESTES_OPERACOES(
    ISSRecife, kISSRecife,
    testnfse::OperacoesABRASFv1(testnfse::AcoesABRASFv1(TVORuNFSeProviderISSRecife::kNameSpaceServico)))

// The direct issue of one RPS: "GerarNfseEnvio" in the municipality's data namespace, the ABRASF one under
// "ns2"; the returned notes in "ListaNfse".
NFSE_TESTES_OPERACOES(ISSRecifeEmissaoUnitaria, kISSRecife, {testnfse::OperacaoGerar(Acao("GerarNfse"))})

TEST(ISSRecife, EmissaoUnitaria) {
  testnfse::TestarEmissaoUnitaria(
      kISSRecife, TVORuNFSeProviderISSRecife::kNameSpaceServico,
      {{"sem ListaNfse", "<GerarNfseResposta/>", {"X202: "}},
       {"lista vazia", "<GerarNfseResposta><ListaNfse/></GerarNfseResposta>", {"X203: "}},
       // A returned note without its RPS number is kept as a new note.
       {"nota sem o número do RPS",
        std::string("<GerarNfseResposta><ListaNfse>") + testnfse::kCompSemRps + "</ListaNfse></GerarNfseResposta>",
        {},
        "7001"}});
}

}  // namespace abrasf1_ISSRecife_test
}  // namespace
}  // namespace nfse
