#include "nfse/providers/abrasf2/ISSCampinas.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

const testnfse::TCasoDialeto kCampinas{
    .Pasta = "isscampinas",
    .Provedor = "ISSCampinas",
    .Versao = "2.03",
    .Classe = "TVORuNFSeProviderISSCampinas203",
    .Acao = "",
    .NameSpace = "xmlns:nfse=\"http://nfse.abrasf.org.br\"",
    .SchemaNameSpace = "",
    .Assinado = true,
};

NFSE_TESTES_DIALETO(ISSCampinas, kCampinas)

// The notes issued in a period are asked by period: the services-provided
// message with the dates and no note number (asked as note "1" plus the
// period, the service would return that one note at most).
TEST(ISSCampinas, NotasEmitidasPedidasPorPeriodo) {
  testnfse::TCasoDialeto caso = kCampinas;
  caso.Consulta = testnfse::TConsultaDialeto::Periodo;
  testnfse::TestarPedidoEResposta(caso);
}

}  // namespace
}  // namespace nfse
