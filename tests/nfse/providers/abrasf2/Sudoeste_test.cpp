#include "nfse/providers/abrasf2/Sudoeste.h"

#include <gtest/gtest.h>

#include <map>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// "def:<operation>" with "Nfsecabecmsg" / "Nfsedadosmsg", an empty action;
// the service's messages as "Erro" items, every one an error.
const testnfse::TCasoDialeto kSudoeste{
    .Pasta = "sudoeste",
    .Provedor = "Sudoeste",
    .Versao = "2.02",
    .Classe = "TVORuNFSeProviderSudoeste202",
    .Acao = "",
    .NameSpace = "xmlns:def=\"http://ws.sudoeste.test/\"",
    // The service namespace is the municipality table's.
    .SecaoExtra = "ProNameSpace=http://ws.sudoeste.test/\n",
};

NFSE_TESTES_DIALETO(Sudoeste, kSudoeste)
NFSE_TESTES_FALHAS(Sudoeste, kSudoeste)


// Standard "MensagemRetorno" items (no "Erro") give no row of their own.
TEST(Sudoeste, MensagensPadraoSemErro) {
  testnfse::AmbienteDialeto a(kSudoeste);
  const std::string resposta =
      "<ConsultarNfseServicoTomadoResposta xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><ListaMensagemRetorno>"
      "<MensagemRetorno><Codigo>E1</Codigo><Mensagem>M</Mensagem></MensagemRetorno></ListaMensagemRetorno>"
      "</ConsultarNfseServicoTomadoResposta>";
  a.servico.Responder("/ws", "", testnfse::EmbrulhoResposta({"ConsultarNfseServicoTomadoReturn"})(
                                     TMetodo::tmConsultarNFSeServicoTomado, resposta));
  a.Consultar();
  const auto& r = a.Resposta();
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0).Codigo, "X203");
}

TEST(Sudoeste, OutrasOperacoes) {
  std::vector<testnfse::TOperacaoDialeto> ops;
  std::map<TMetodo, std::string> retornos;
  for (const auto& [metodo, op] : testnfse::OperacoesAbrasf2()) {
    retornos[metodo] = op + "Return";
    ops.push_back({.Metodo = metodo, .Acao = "", .Trechos = {"<def:" + op + "><Nfsecabecmsg>&lt;cabecalho versao=\"2.02\""}});
  }
  testnfse::TestarOperacoes(kSudoeste, ops, [retornos](TMetodo m, const std::string& r) {
    return testnfse::EmbrulhoResposta({retornos.at(m)})(m, r);
  });
}

}  // namespace
}  // namespace nfse
