#include "nfse/providers/abrasf2/VersaTecnologia.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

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
  testnfse::TCasoDialeto c = kVersa201;
  c.Versao = v;
  c.Classe = "TVORuNFSeProviderVersaTecnologia" + platform::ReplaceAll(v, ".", "");
  c.Acao = "http://nfse.cidade.test/webservices/2.02/servicos#ConsultarNfseServicoTomado";
  c.NameSpace = "xmlns:ns1=\"http://nfse.cidade.test/webservices/2.02/nfse.wsdl\"";
  c.Envio = "envio-servico-tomado-" + platform::ReplaceAll(v, ".", "") + ".xml";
  c.Schema = v == "2.02" ? "VersaTecnologia/2.02/9999101/nfse_v202.xsd" : "";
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
  EXPECT_FALSE(x.nfse.Provider());

  c = kVersa202;
  c.Preparar = [](TVORuNFSe& n) { n.Configuracoes().WebServices().SetAmbiente(dfe::TpcnTipoAmbiente::taHomologacao); };
  testnfse::AmbienteDialeto a(c);
  a.servico.Responder("/ws", "", fakes::FakeNFSe::Vazia());
  a.Consultar();
  ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
  const auto q = a.servico.Requisicoes()[0];
  EXPECT_EQ(q.acao, "http://hom.cidade.test/webservices/2.02/servicos#ConsultarNfseServicoTomado");
  EXPECT_NE(q.body.find("&lt;ConsultarNfseServicoTomadoEnvio xmlns=\"http://hom.cidade.test/webservice/nfse\"&gt;"),
            std::string::npos) << q.body;

  const auto& p = *a.nfse.Provider();
  bool ok = false;
  EXPECT_EQ(p.StrToResponsavelRetencao(ok, ""), TnfseResponsavelRetencao::rtNenhum);
  EXPECT_TRUE(ok);
  EXPECT_EQ(p.StrToResponsavelRetencao(ok, "2"), TnfseResponsavelRetencao::rtPrestador);
  EXPECT_EQ(p.StrToResponsavelRetencao(ok, "3"), TnfseResponsavelRetencao::rtTomador);
  EXPECT_FALSE(ok);
}

}  // namespace
}  // namespace nfse
