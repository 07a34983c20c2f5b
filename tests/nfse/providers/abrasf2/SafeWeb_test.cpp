#include "nfse/providers/abrasf2/SafeWeb.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// Methods of the placeholder namespace with the service's "CabecalhoEnvio";
// no consult of services taken.
const testnfse::TCasoDialeto kSafeWeb{
    .Pasta = "safeweb",
    .Provedor = "SafeWeb",
    .Versao = "2.00",
    .Classe = "TVORuNFSeProviderSafeWeb200",
    .Acao = "http://tempuri.org/ConsultarNfseFaixa",
    .NameSpace = "<cabecalho>&lt;CabecalhoEnvio versao=\"2\"",
    .Consulta = testnfse::TConsultaDialeto::Faixa,
    .Preparar = [](TVORuNFSe& n) { n.Configuracoes().Geral().Emitente.WSUser = "usuario"; },
    .ServicoTomadoRecusado = true,
};

NFSE_TESTES_DIALETO(SafeWeb, kSafeWeb)
NFSE_TESTES_FALHAS(SafeWeb, kSafeWeb)

// The program's consult of the notes issued in a period goes as the range
// consult: the client binds no consult of services provided.
TEST(DialetoSafeWeb, ConsultaDoProgramaPorPeriodo) {
  testnfse::TestarConsultasDoPrograma(kSafeWeb, {{testnfse::TConsultaPrograma::Periodo, kSafeWeb.Acao}});
}


// The header is the configuration's when the provider was created: a later
// change of the user does not reach it; homologation gives "2".
TEST(SafeWeb, CabecalhoDoMomento) {
  testnfse::TCasoDialeto c = kSafeWeb;
  c.Preparar = [](TVORuNFSe& n) {
    n.Configuracoes().Geral().Emitente.WSUser = "primeiro";
    n.Configuracoes().WebServices().SetAmbiente(dfe::TpcnTipoAmbiente::taHomologacao);
  };
  testnfse::AmbienteDialeto a(c);
  a.nfse.Configuracoes().Geral().Emitente.WSUser = "segundo";
  a.Responder("resposta-vazia.xml");
  a.Consultar();
  ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
  const std::string corpo = a.servico.Requisicoes()[0].body;
  EXPECT_NE(corpo.find("&lt;TpAmb&gt;2&lt;/TpAmb&gt;&lt;Cnpj&gt;primeiro&lt;"), std::string::npos) << corpo;
}

TEST(SafeWeb, OutrasOperacoes) {
  using enum TMetodo;
  const std::vector<std::tuple<TMetodo, std::string, std::string>> metodos{
      {tmRecepcionar, "RecepcionarLoteRps", "enviarLoteRpsEnvio"},
      {tmConsultarLote, "ConsultarLoteRps", "consultarLoteRpsEnvio"},
      {tmConsultarNFSePorRps, "ConsultarNfsePorRps", "consultarNfseRpsEnvio"},
      {tmCancelarNFSe, "CancelarNfse", "cancelarNfseEnvio"},
      {tmSubstituirNFSe, "SubstituirNfse", "substituirNfseEnvio"}};
  std::vector<testnfse::TOperacaoDialeto> ops;
  std::map<TMetodo, std::string> resultados;
  for (const auto& [m, metodo, mensagem] : metodos) {
    resultados[m] = metodo + "Result";
    ops.push_back({.Metodo = m,
                   .Acao = "http://tempuri.org/" + metodo,
                   .Trechos = {"<" + metodo + " xmlns=\"http://tempuri.org/\"><cabecalho>", "<" + mensagem + ">&lt;"}});
  }
  testnfse::TestarOperacoes(kSafeWeb, ops, [resultados](TMetodo m, const std::string& r) {
    return testnfse::EmbrulhoResposta({resultados.at(m)})(m, r);
  });
}

}  // namespace
}  // namespace nfse
