/*
 * Tests VersaTecnologia versions 2.00, 2.01 and 2.02 with one municipality section. Its "Params"
 * entry holds the production and homologation hosts, which the requests use to build their SOAP
 * actions and namespaces. Version 2.01 is the base case, and the Versao helper derives the other
 * versions by changing the class, action, namespace, sample file and schema. Other tests cover the
 * missing 2.03 provider, homologation hosts, the withholding codes, and the refusal to send
 * anything when the current environment's host is absent.
 */
#include "nfse/providers/abrasf2/VersaTecnologia.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// Each "Params" value is a key:host pair, and the pairs are separated by "|". The test at the end
// replaces this exact line, so any edit here must be made there too.
const std::string kSecaoVersa =
    "Params=URLProducao:nfse.cidade.test|URLHomologacao:hom.cidade.test\n"
    "ProXMLNameSpace=http://nfse.cidade.test/xml/nfse.xsd\n"
    "ProNameSpace=http://nfse.cidade.test/webservice/nfse\n"
    "HomNameSpace=http://hom.cidade.test/webservice/nfse\n";

// 2.01: validated in the municipality's XML namespace against its own
// schema, sent in its service namespace without "/webservice".
const testnfse::TCasoDialeto kVersa201{
    .Pasta = "versatecnologia",
    .Provedor = "VersaTecnologia",
    .Versao = "2.01",
    .Classe = "TVORuNFSeProviderVersaTecnologia201",
    .Acao = "http://nfse.cidade.test/webservice/servicos#ConsultarNfseServicoTomado",
    .NameSpace = "xmlns:ns1=\"http://nfse.cidade.test/webservice/nfse.wsdl\"",
    .SecaoExtra = kSecaoVersa,
    .Schema = "VersaTecnologia/2.01/9999101/nfse_v201.xsd",
    .SchemaNameSpace = "http://nfse.cidade.test/xml/nfse.xsd",
    .CertificadoCliente = false,
};

NFSE_TESTES_DIALETO(VersaTecnologia201, kVersa201)
NFSE_TESTES_FALHAS(VersaTecnologia201, kVersa201)

testnfse::TCasoDialeto Versao(const std::string& v) {
  // Worked example: "2.02" gives class "TVORuNFSeProviderVersaTecnologia202" and sample file
  // "envio-servico-tomado-202.xml".
  testnfse::TCasoDialeto c = kVersa201;
  c.Versao = v;
  c.Classe = "TVORuNFSeProviderVersaTecnologia" + platform::ReplaceAll(v, ".", "");
  c.Acao = "http://nfse.cidade.test/webservices/2.02/servicos#ConsultarNfseServicoTomado";
  c.NameSpace = "xmlns:ns1=\"http://nfse.cidade.test/webservices/2.02/nfse.wsdl\"";
  c.Envio = "envio-servico-tomado-" + platform::ReplaceAll(v, ".", "") + ".xml";
  // Only 2.02 has its own schema; for 2.00 the path is left empty.
  c.Schema = v == "2.02" ? "VersaTecnologia/2.02/9999101/nfse_v202.xsd" : "";
  // 2.00 is validated in the ABRASF namespace; 2.02 keeps the municipality's XML namespace
  // inherited from 2.01.
  if (v == "2.00") c.SchemaNameSpace = "http://www.abrasf.org.br/nfse.xsd";
  return c;
}
const testnfse::TCasoDialeto kVersa202 = Versao("2.02");
const testnfse::TCasoDialeto kVersa200 = Versao("2.00");

NFSE_TESTES_DIALETO(VersaTecnologia202, kVersa202)
NFSE_TESTES_DIALETO(VersaTecnologia200, kVersa200)


// No provider for 2.03; in homologation the host and namespace of that
// environment; the withholding codes.
TEST(VersaTecnologia, HomologacaoECodigos) {
  testnfse::TCasoDialeto c = kVersa202;
  c.Versao = "2.03";
  testnfse::AmbienteDialeto x(c);
  // No provider class exists for 2.03, so Provider() returns nothing.
  EXPECT_FALSE(x.nfse.Provider());

  c = kVersa202;
  c.Preparar = [](TVORuNFSe& n) { n.Configuracoes().WebServices().SetAmbiente(dfe::TpcnTipoAmbiente::taHomologacao); };
  testnfse::AmbienteDialeto a(c);
  a.servico.Responder("/ws", "", fakes::FakeNFSe::Vazia());
  a.Consultar();
  ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
  const auto q = a.servico.Requisicoes()[0];
  // In homologation, both the SOAP action and the message namespace come from the homologation
  // host and HomNameSpace.
  EXPECT_EQ(q.acao, "http://hom.cidade.test/webservices/2.02/servicos#ConsultarNfseServicoTomado");
  EXPECT_NE(q.body.find("&lt;ConsultarNfseServicoTomadoEnvio xmlns=\"http://hom.cidade.test/webservice/nfse\"&gt;"),
            std::string::npos) << q.body;

  const auto& p = *a.nfse.Provider();
  bool ok = false;
  // An empty code maps to rtNenhum and counts as valid.
  EXPECT_EQ(p.StrToResponsavelRetencao(ok, ""), TnfseResponsavelRetencao::rtNenhum);
  EXPECT_TRUE(ok);
  EXPECT_EQ(p.StrToResponsavelRetencao(ok, "2"), TnfseResponsavelRetencao::rtPrestador);
  EXPECT_EQ(p.StrToResponsavelRetencao(ok, "3"), TnfseResponsavelRetencao::rtTomador);
  // ok is false after the calls with "2" and "3", so at least one of those mappings reports itself
  // as not valid.
  EXPECT_FALSE(ok);
}

// A section without the host parameter of the environment: the namespace
// and the SOAP action cannot be built, so every version refuses the
// request with the row that names the parameter and the municipality, and
// nothing is sent.
TEST(VersaTecnologia, SemOHostDoAmbienteNadaEnviado) {
  struct Caso {
    const testnfse::TCasoDialeto* caso;
    dfe::TpcnTipoAmbiente ambiente;
    std::string params, parametro;
  };
  using enum dfe::TpcnTipoAmbiente;
  // Four cases. A Params line with only the other environment's host, no Params line at all, and
  // "URLHomologacao:" with an empty value all count as missing.
  const std::vector<Caso> casos{
      {&kVersa200, taProducao, "Params=URLHomologacao:hom.cidade.test\n", "URLProducao"},
      {&kVersa201, taProducao, "", "URLProducao"},
      {&kVersa202, taHomologacao, "Params=URLProducao:nfse.cidade.test\n", "URLHomologacao"},
      {&kVersa201, taHomologacao, "Params=URLHomologacao:\n", "URLHomologacao"},
  };
  for (const Caso& x : casos) {
    SCOPED_TRACE(x.caso->Classe + " " + x.parametro);
    testnfse::TCasoDialeto c = *x.caso;
    // Swaps the whole Params line for the case's own. With "" the line is removed, so the section
    // has no Params at all.
    c.SecaoExtra = platform::ReplaceAll(c.SecaoExtra, "Params=URLProducao:nfse.cidade.test|URLHomologacao:hom.cidade.test\n",
                                        x.params);
    // Copied into a local so the lambda captures a value rather than a reference to the loop
    // element.
    const dfe::TpcnTipoAmbiente ambiente = x.ambiente;
    c.Preparar = [ambiente](TVORuNFSe& n) { n.Configuracoes().WebServices().SetAmbiente(ambiente); };
    testnfse::AmbienteDialeto a(c);
    // Any request that got through would be answered and recorded, so the empty request list shows
    // the request was refused before sending.
    a.servico.ResponderPadrao(fakes::FakeNFSe::Vazia());
    a.Consultar();
    EXPECT_TRUE(a.servico.Requisicoes().empty());
    EXPECT_EQ(testnfse::Linhas(a.Resposta().Erros),
              std::vector<std::string>{"X999: Erro de Conexão: Não informado \"" + x.parametro +
                                       "\" nos parâmetros (\"Params\") da tabela de municípios para Cidade Teste/SP "
                                       "(IBGE 9999101): o pedido precisa desse valor para o seu namespace e não foi "
                                       "enviado."});
  }
}

}  // namespace
}  // namespace nfse
