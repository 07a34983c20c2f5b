/*
 * Checks the Actcon provider, whose service namespace, action prefix and message namespace come
 * from the per-environment keys in kSecao. The 2.02 case runs the shared dialect and failure
 * checks, then every ABRASF 2 operation is checked for action and header. Further tests switch to
 * homologation with the 2.01 class, read a reply without a declaration, and ask for a version the
 * table lacks.
 */
#include "nfse/providers/abrasf2/Actcon.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// The municipality's service namespace, action prefix and message
// namespace, per environment; each municipality and environment its own
// schema folder.
const std::string kSecao =
    "ProNameSpace=http://nfse.cidade.test/webservice/nfse.wsdl\n"
    "ProSoapAction=http://nfse.cidade.test/webservice/servicos#\n"
    "ProXMLNameSpace=http://nfse.cidade.test/schema/nfse_v202.xsd\n"
    "HomNameSpace=http://hom.cidade.test/webservice/nfse.wsdl\n"
    "HomSoapAction=http://hom.cidade.test/webservice/servicos#\n"
    "HomXMLNameSpace=http://hom.cidade.test/schema/nfse_v202.xsd\n";

// The schema is looked up in a folder per municipality and environment, here the production one.
const testnfse::TCasoDialeto kActcon{
    .Pasta = "actcon",
    .Provedor = "Actcon",
    .Versao = "2.02",
    .Classe = "TVORuNFSeProviderActcon202",
    .Acao = "http://nfse.cidade.test/webservice/servicos#ConsultarNfseServicoTomado",
    .NameSpace = "<nfse:ConsultarNfseServicoTomadoRequest xmlns:nfse=\"http://nfse.cidade.test/webservice/nfse.wsdl\">",
    .SecaoExtra = kSecao,
    .Schema = "9999101/Producao/nfse_v202.xsd",
    .SchemaNameSpace = "http://nfse.cidade.test/schema/nfse_v202.xsd",
};

NFSE_TESTES_DIALETO(Actcon, kActcon)
NFSE_TESTES_FALHAS(Actcon, kActcon, {.SempreX999 = true})

TEST(Actcon, OutrasOperacoes) {
  std::vector<testnfse::TOperacaoDialeto> ops;
  // Each operation's action is the "ProSoapAction" prefix plus its name. Its request opens
  // "<op>Request" in "ProNameSpace". The escaped header states version "1.00" and data version
  // "2.02".
  for (const auto& [metodo, op] : testnfse::OperacoesAbrasf2())
    ops.push_back({.Metodo = metodo,
                   .Acao = "http://nfse.cidade.test/webservice/servicos#" + op,
                   .Trechos = {"<nfse:" + op +
                               "Request xmlns:nfse=\"http://nfse.cidade.test/webservice/nfse.wsdl\"><nfseCabecMsg>"
                               "&lt;cabecalho versao=\"1.00\" xmlns=\"http://nfse.cidade.test/schema/nfse_v202.xsd\"&gt;"
                               "&lt;versaoDados&gt;2.02&lt;/versaoDados&gt;"}});
  testnfse::TestarOperacoes(kActcon, ops, testnfse::EmbrulhoResposta({"outputXML"}));
}

// In homologation: the homologation namespaces, action prefix and schema
// folder; the 2.01 class announces "2.01" as data version.
TEST(Actcon, HomologacaoE201) {
  // A copy, so the shared kActcon stays unchanged for the other tests.
  testnfse::TCasoDialeto c = kActcon;
  c.Versao = "2.01";
  c.Classe = "TVORuNFSeProviderActcon201";
  c.Schema = "9999101/Homologacao/nfse_v201.xsd";
  // The schema file follows the 2.01 version, but the message namespace is still the
  // "HomXMLNameSpace" value from kSecao.
  c.SchemaNameSpace = "http://hom.cidade.test/schema/nfse_v202.xsd";
  c.Preparar = [](TVORuNFSe& n) { n.Configuracoes().WebServices().SetAmbiente(dfe::TpcnTipoAmbiente::taHomologacao); };
  testnfse::AmbienteDialeto a(c);
  EXPECT_EQ(a.nfse.Provider()->NomeClasse(), "TVORuNFSeProviderActcon201");
  a.servico.Responder("/ws", "", fakes::FakeNFSe::Vazia());
  a.Consultar();
  // If no request went out, the first error's description shows why.
  ASSERT_EQ(a.servico.Requisicoes().size(), 1u) << (a.Resposta().Erros.Count() ? a.Resposta().Erros.Items(0).Descricao : "");
  const auto q = a.servico.Requisicoes()[0];
  EXPECT_EQ(q.acao, "http://hom.cidade.test/webservice/servicos#ConsultarNfseServicoTomado");
  // Every "Hom" key is used here. The header version stays "1.00" while versaoDados becomes "2.01"
  // for the 2.01 class.
  EXPECT_NE(q.body.find("<nfse:ConsultarNfseServicoTomadoRequest xmlns:nfse=\"http://hom.cidade.test/webservice/nfse.wsdl\">"
                        "<nfseCabecMsg>&lt;cabecalho versao=\"1.00\" xmlns=\"http://hom.cidade.test/schema/nfse_v202.xsd\""
                        "&gt;&lt;versaoDados&gt;2.01&lt;/versaoDados&gt;"),
            std::string::npos)
      << q.body;
}

// A reply without a declaration comes out of the clean-up with the UTF-8
// one (the answer read all the same); a version the table does not list
// gives no provider.
TEST(Actcon, DeclaracaoEVersoes) {
  testnfse::AmbienteDialeto a(kActcon);
  std::string resposta = testnfse::RespostaAbrasf2(TMetodo::tmConsultarNFSeServicoTomado);
  // The reply is wrapped in "outputXML" as plain XML, and the body RespostaAbrasf2 returns is used
  // unchanged.
  a.servico.Responder("/ws", "", testnfse::EmbrulhoResposta({"outputXML"}, testnfse::TFormaResposta::Xml)(
                                     TMetodo::tmConsultarNFSeServicoTomado, resposta));
  a.Consultar();
  EXPECT_TRUE(a.Resposta().Sucesso);
  EXPECT_EQ(a.nfse.NotasFiscais().Count(), 1);

  testnfse::TCasoDialeto c = kActcon;
  // "2.03" is not listed for Actcon, so no provider is built.
  c.Versao = "2.03";
  testnfse::AmbienteDialeto b(c);
  EXPECT_FALSE(b.nfse.Provider());
}

}  // namespace
}  // namespace nfse
