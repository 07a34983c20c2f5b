#include "nfse/providers/abrasf1/Ginfes.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// The consult, signed, in the version-3 consult namespace with the "ns3" and
// "ns4" prefixes; the fixed header and the message escaped in "arg0" and
// "arg1" of "ns1:ConsultarNfseV3" in the production namespace (the
// municipality table's, test values here). "\n" (two
// characters) stands for a line break in the notes.
const testnfse::TCasoDialeto kGinfes{
    .Pasta = "ginfes",
    .Provedor = "Ginfes",
    .Versao = "1.00",
    .Classe = "TVORuNFSeProviderGinfes",
    .Acao = "",
    .NameSpace = "<ns1:ConsultarNfseV3 xmlns:ns1=\"http://ns.teste/ginfes/producao\">",
    .SecaoExtra = "ProNameSpace=http://ns.teste/ginfes/producao\nHomNameSpace=http://ns.teste/ginfes/homologacao\n",
    .Assinado = true,
    .Consulta = testnfse::TConsultaDialeto::Periodo,
    .Recusada = &testnfse::RecusarToken,
};

NFSE_TESTES_DIALETO(Ginfes, kGinfes)
NFSE_TESTES_FALHAS(Ginfes, kGinfes)
// Every request signed; the cancellation without prefixes, identifier or
// its element's namespace (declared on the envelope), the code in four
// digits; the reply of the consult by RPS answered in "ConsultarNfseResposta".
NFSE_TESTES_OPERACOES(Ginfes, kGinfes, testnfse::OperacoesABRASFv1())

// The "ns1" namespace follows the environment in use.
TEST(Ginfes, NamespaceDoAmbiente) {
  EXPECT_NE(testnfse::CorpoEmHomologacao(kGinfes).find(
                "<ns1:ConsultarNfseV3 xmlns:ns1=\"http://ns.teste/ginfes/homologacao\">"),
            std::string::npos);
}

// The cancellation code goes in four digits, a code that is no number as
// "0001"; without the NFS-e number or the code nothing is sent.
TEST(Ginfes, CodigoDeCancelamento) {
  struct Caso {
    std::string numero, codigo, esperado;
  };
  for (const Caso& c : {Caso{"7001", "x", "&lt;CodigoCancelamento&gt;0001&lt;/CodigoCancelamento&gt;"},
                        Caso{"7001", "12", "&lt;CodigoCancelamento&gt;0012&lt;/CodigoCancelamento&gt;"},
                        Caso{"", "2", "X108"}, Caso{"7001", "", "X109"}}) {
    SCOPED_TRACE(c.numero + "/" + c.codigo);
    testnfse::AmbienteDialeto a(kGinfes);
    a.nfse.Configuracoes().Geral().ConsultaAposCancelar = false;
    a.servico.Responder("/ws", "", testnfse::RespostaFixture("nfse/ginfes/resposta-cancelamento.xml"));
    TInfCancelamento pedido;
    pedido.NumeroNFSe = c.numero;
    pedido.CodCancelamento = c.codigo;
    a.nfse.CancelarNFSe(pedido);
    const auto requisicoes = a.servico.Requisicoes();
    if (c.esperado.front() == 'X') {
      EXPECT_TRUE(requisicoes.empty());
      ASSERT_EQ(a.nfse.WebService().CancelaNFSe.Erros.Count(), 1);
      EXPECT_EQ(a.nfse.WebService().CancelaNFSe.Erros.Items(0).Codigo, c.esperado);
      continue;
    }
    ASSERT_EQ(requisicoes.size(), 1u);
    EXPECT_NE(requisicoes[0].body.find(c.esperado), std::string::npos) << requisicoes[0].body;
  }
}

}  // namespace
}  // namespace nfse
