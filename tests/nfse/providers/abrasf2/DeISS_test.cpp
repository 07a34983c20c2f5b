/*
 * Tests the DeISS ABRASF 2.03 dialect, whose descriptor sets a namespace and a SOAP action base
 * for each environment in SecaoExtra. The shared suites run against it, every other ABRASF 2
 * operation is checked for its request element and header, and a homologation run must switch to
 * the homologation addresses.
 */
#include "nfse/providers/abrasf2/DeISS.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

const testnfse::TCasoDialeto kDeISS{
    .Pasta = "deiss",
    .Provedor = "DeISS",
    .Versao = "2.03",
    .Classe = "TVORuNFSeProviderDeISS203",
    .Acao = "http://nfse.cidade.test/deiss/ConsultarNfseServicoTomado",
    .NameSpace = "xmlns:tns=\"http://nfse.cidade.test/deiss\"",
    .SecaoExtra = "ProNameSpace=http://nfse.cidade.test/deiss\nProSoapAction=http://nfse.cidade.test/deiss/\n"
                  "HomNameSpace=http://hom.cidade.test/deiss\nHomSoapAction=http://hom.cidade.test/deiss/\n",
};

// The shared suites run on kDeISS; SempreX999 is set for the failure suite.
NFSE_TESTES_DIALETO(DeISS, kDeISS)
NFSE_TESTES_FALHAS(DeISS, kDeISS, {.SempreX999 = true})

// Every other operation: "tns:<op>Request" with the escaped 2.03 header,
// the action base of the municipality.
TEST(DeISS, OutrasOperacoes) {
  std::vector<testnfse::TOperacaoDialeto> ops;
  // One expected request per entry of OperacoesAbrasf2, each under the production action base.
  for (const auto& [metodo, op] : testnfse::OperacoesAbrasf2())
    ops.push_back({.Metodo = metodo,
                   .Acao = "http://nfse.cidade.test/deiss/" + op,
                   .Trechos = {"<tns:" + op + "Request><nfseCabecMsg>&lt;cabecalho versao=\"2.03\""}});
  // The fake replies come wrapped in an "outputXML" element.
  testnfse::TestarOperacoes(kDeISS, ops, testnfse::EmbrulhoResposta({"outputXML"}));
}

// In homologation the namespace and the action base of that environment.
TEST(DeISS, Homologacao) {
  testnfse::TCasoDialeto c = kDeISS;
  // Only the environment changes, so any difference in the request comes from the Hom entries of
  // SecaoExtra.
  c.Preparar = [](TVORuNFSe& n) { n.Configuracoes().WebServices().SetAmbiente(dfe::TpcnTipoAmbiente::taHomologacao); };
  testnfse::AmbienteDialeto a(c);
  a.servico.Responder("/ws", "", fakes::FakeNFSe::Vazia());
  a.Consultar();
  ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
  const auto q = a.servico.Requisicoes()[0];
  // The action comes from HomSoapAction followed by the operation name.
  EXPECT_EQ(q.acao, "http://hom.cidade.test/deiss/ConsultarNfseServicoTomado");
  EXPECT_NE(q.body.find("xmlns:tns=\"http://hom.cidade.test/deiss\""), std::string::npos) << q.body;
}

}  // namespace
}  // namespace nfse
