/*
 * Tests the SysISS 2.02 dialect. Its procedures go as "ws:ws.<OPERATION>", with the escaped
 * message in a single input element and no header. Besides the shared suites, it checks each
 * operation's action and wrappers, and checks that a bare ampersand in the service's text reaches
 * the note intact.
 */
#include "nfse/providers/abrasf2/SysISS.h"

#include <gtest/gtest.h>

#include <map>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// Procedures "ws:ws.<OPERATION>" with the message alone; no header sent.
const testnfse::TCasoDialeto kSysISS{
    .Pasta = "sysiss",
    .Provedor = "SysISS",
    .Versao = "2.02",
    .Classe = "TVORuNFSeProviderSysISS202",
    .Acao = "wsaction/AWS.CONSULTARNFSESERVICOTOMADO",
    .NameSpace = "xmlns:ws=\"ws\"",
};

NFSE_TESTES_DIALETO(SysISS, kSysISS)
NFSE_TESTES_FALHAS(SysISS, kSysISS)


TEST(SysISS, OutrasOperacoes) {
  using enum TMetodo;
  // The upper-case procedure name of each method; the action, the request element and the reply
  // element are all derived from it.
  const std::vector<std::pair<TMetodo, std::string>> procs{
      {tmRecepcionar, "ENVIARLOTERPS"},       {tmRecepcionarSincrono, "ENVIARLOTERPSSINCRONO"},
      {tmGerar, "GERARNFSE"},                 {tmConsultarLote, "CONSULTARLOTERPS"},
      {tmConsultarNFSePorRps, "CONSULTARNFSERPS"}, {tmConsultarNFSePorFaixa, "CONSULTARNFSEFAIXA"},
      {tmConsultarNFSeServicoPrestado, "CONSULTARNFSESERVICOPRESTADO"},
      {tmConsultarNFSeServicoTomado, "CONSULTARNFSESERVICOTOMADO"},
      {tmCancelarNFSe, "CANCELARNFSE"},       {tmSubstituirNFSe, "SUBSTITUIRNFSE"}};
  std::vector<testnfse::TOperacaoDialeto> ops;
  std::map<TMetodo, std::string> saidas;
  for (const auto& [metodo, proc] : procs) {
    // Only the first letter stays upper case, so "ENVIARLOTERPS" gives "Enviarloterps", the input
    // element "ws:Enviarloterpsin" and the reply element "Enviarloterpsout".
    const std::string nome = proc.substr(0, 1) + platform::LowerCase(proc.substr(1));
    saidas[metodo] = nome + "out";
    ops.push_back({.Metodo = metodo, .Acao = "wsaction/AWS." + proc, .Trechos = {"<ws:ws." + proc + "><ws:" + nome + "in>&lt;"}});
  }
  // The reply wrapper depends on the method, so the map is captured by value and looked up on each
  // call; at() throws for a method not in procs.
  testnfse::TestarOperacoes(kSysISS, ops, [saidas](TMetodo m, const std::string& r) {
    return testnfse::EmbrulhoResposta({saidas.at(m)})(m, r);
  });
}

// A bare ampersand of the answer's own text survives the clean-up.
TEST(SysISS, EComercialSolto) {
  testnfse::AmbienteDialeto a(kSysISS);
  const std::string nota = platform::ReplaceAll(testnfse::NotaAbrasf2(), "Conserto", "Pintura & reparo");
  const std::string resposta = testnfse::RespostaAbrasf2(TMetodo::tmConsultarNFSeServicoTomado, nota);
  // The whole answer is escaped once and placed in "Consultarnfseservicotomadoout", the name the
  // rule above gives the services-taken consult.
  a.servico.Responder("/ws", kSysISS.Acao,
                      fakes::FakeNFSe::Soap11("<ns1:R xmlns:ns1=\"ws\"><Consultarnfseservicotomadoout>" +
                                              EscaparTextoXml(resposta) + "</Consultarnfseservicotomadoout></ns1:R>"));
  a.Consultar();
  // On failure, the first error's description is printed.
  ASSERT_TRUE(a.Resposta().Sucesso) << a.Resposta().Erros.Items(0).Descricao;
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 1);
  EXPECT_EQ(a.nfse.NotasFiscais().Items(0).NFSe().Servico.Discriminacao, "Pintura & reparo");
}

}  // namespace
}  // namespace nfse
