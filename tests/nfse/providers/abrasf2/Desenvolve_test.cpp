#include "nfse/providers/abrasf2/Desenvolve.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// "tns:<message in lower camel case>" holding the escaped message in "xml",
// no header, no action. No consult of notes is bound: the harness runs the
// consult by RPS, which is signed.
const testnfse::TCasoDialeto kDesenvolve{
    .Pasta = "desenvolve",
    .Provedor = "Desenvolve",
    .Versao = "2.03",
    .Classe = "TVORuNFSeProviderDesenvolve203",
    .Acao = "",
    .NameSpace = "xmlns:tns=\"http://ws.integracao.nfsd.desenvolve/\"",
    .Assinado = true,
    .Consulta = testnfse::TConsultaDialeto::PorRps,
    .CertificadoCliente = false,
    .ServicoTomadoRecusado = true,
};

NFSE_TESTES_DIALETO(Desenvolve, kDesenvolve)
NFSE_TESTES_FALHAS(Desenvolve, kDesenvolve, {.SempreX999 = true})

TEST(Desenvolve, OutrasOperacoes) {
  const std::vector<std::pair<TMetodo, std::string>> operacoes{
      {TMetodo::tmRecepcionar, "enviarLoteRpsEnvio"},       {TMetodo::tmRecepcionarSincrono, "enviarLoteRpsSincronoEnvio"},
      {TMetodo::tmGerar, "gerarNfseEnvio"},                 {TMetodo::tmConsultarLote, "consultarLoteRpsEnvio"},
      {TMetodo::tmConsultarNFSePorRps, "consultarNfseRpsEnvio"}, {TMetodo::tmCancelarNFSe, "cancelarNfseEnvio"}};
  std::vector<testnfse::TOperacaoDialeto> ops;
  for (const auto& [metodo, op] : operacoes)
    ops.push_back({.Metodo = metodo, .Acao = "", .Trechos = {"<soapenv:Body><tns:" + op + "><xml>&lt;"}});
  // The batch consult is signed before it is sent.
  ops[3].Trechos.push_back("&lt;/Signature&gt;&lt;/ConsultarLoteRpsEnvio&gt;</xml>");
  testnfse::TestarOperacoes(kDesenvolve, ops, testnfse::EmbrulhoResposta({"return"}));
}

// The program's consults by period and by number end in the client's
// refusal, after the range message was built; nothing is sent.
TEST(Desenvolve, ConsultasDoProgramaRecusadas) {
  testnfse::AmbienteDialeto a(kDesenvolve);
  for (int i = 0; i < 2; ++i) {
    if (i == 0)
      a.nfse.ConsultarNFSePorFaixa("1", "1");
    else
      a.nfse.ConsultarNFSeServicoPrestadoPorNumero("1");
    ASSERT_EQ(a.Resposta().Erros.Count(), 1);
    EXPECT_EQ(a.Resposta().Erros.Items(0).Descricao, "Erro de Conexão: Serviço não implementado para este provedor.");
    EXPECT_FALSE(a.Resposta().ArquivoEnvio.empty());
  }
  EXPECT_TRUE(a.servico.Requisicoes().empty());
}

}  // namespace
}  // namespace nfse
