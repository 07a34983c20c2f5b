#include "nfse/providers/abrasf2/SystemPro.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// Five operations; the consult of services taken is refused by the client.
const testnfse::TCasoDialeto kSystemPro{
    .Pasta = "systempro",
    .Provedor = "SystemPro",
    .Versao = "2.01",
    .Classe = "TVORuNFSeProviderSystemPro201",
    .Acao = "",
    .NameSpace = "xmlns:ns2=\"http://service.systempro.test/\"",
    // The service namespace is the municipality table's.
    .SecaoExtra = "ProNameSpace=http://service.systempro.test/\n",
    .Consulta = testnfse::TConsultaDialeto::Faixa,
    .ServicoTomadoRecusado = true,
};

NFSE_TESTES_DIALETO(SystemPro, kSystemPro)
NFSE_TESTES_FALHAS(SystemPro, kSystemPro)

// The program's consult of the notes issued in a period goes as the range
// consult: the client binds no consult of services provided.
TEST(DialetoSystemPro, ConsultaDoProgramaPorPeriodo) {
  testnfse::TestarConsultasDoPrograma(kSystemPro, {{testnfse::TConsultaPrograma::Periodo, kSystemPro.Acao}});
}


// The sending operations carry header and message in CDATA, the others
// escaped.
TEST(SystemPro, OutrasOperacoes) {
  using enum TMetodo;
  std::vector<testnfse::TOperacaoDialeto> ops{
      {.Metodo = tmRecepcionarSincrono, .Acao = "", .Trechos = {"<ns2:EnviarLoteRpsSincrono><nfseCabecMsg><![CDATA[<cabecalho"}},
      {.Metodo = tmGerar, .Acao = "", .Trechos = {"<ns2:GerarNfse><nfseCabecMsg><![CDATA[", "<nfseDadosMsg><![CDATA[<GerarNfseEnvio"}},
      {.Metodo = tmCancelarNFSe, .Acao = "", .Trechos = {"<ns2:CancelarNfse><nfseCabecMsg>&lt;cabecalho"}},
      {.Metodo = tmSubstituirNFSe, .Acao = "", .Trechos = {"<ns2:SubstituirNfse><nfseCabecMsg><![CDATA["}}};
  testnfse::TestarOperacoes(kSystemPro, ops, testnfse::EmbrulhoResposta({"return"}));
}

}  // namespace
}  // namespace nfse
