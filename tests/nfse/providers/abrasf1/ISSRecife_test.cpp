#include "nfse/providers/abrasf1/ISSRecife.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

using enum TMetodo;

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
NFSE_TESTES_OPERACOES(ISSRecife, kISSRecife,
                      testnfse::OperacoesABRASFv1({
                          {tmRecepcionar, Acao("RecepcionarLoteRps")},
                          {tmConsultarSituacao, Acao("ConsultarSituacaoLoteRps")},
                          {tmConsultarLote, Acao("ConsultarLoteRps")},
                          {tmConsultarNFSePorRps, Acao("ConsultarNfsePorRps")},
                          {tmCancelarNFSe, Acao("CancelarNfse")},
                      }))

}  // namespace
}  // namespace nfse
