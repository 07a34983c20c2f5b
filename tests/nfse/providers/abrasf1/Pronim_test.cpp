/*
 * Runs the shared dialect suite over three layouts (2.03, 2.02 and 1.00) by expanding one
 * NFSE_TESTES_DIALETO per TCasoDialeto record, then checks two things beyond it. The by-taker test
 * first inspects the one request sent through the harness's fake service. It then resolves a
 * provider from a municipality code. The header test writes its own municipality table and
 * resolves a provider per version. Both resolutions run under a scoped application home after the
 * providers are registered.
 */
#include "nfse/providers/abrasf1/Pronim.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// The 2.02 case below differs from this one only in Versao, Classe and the Envio fixture it names
// for the service-taken consult.
const testnfse::TCasoDialeto kPronim{
    .Pasta = "pronim",
    .Provedor = "Pronim",
    .Versao = "2.03",
    .Classe = "TVORuNFSeProviderPronim203",
    .Acao = "http://tempuri.org/INFSEConsultas/ConsultarNfseServicoTomado",
    .NameSpace = "xmlns:tem=\"http://tempuri.org/\"",
};

NFSE_TESTES_DIALETO(Pronim, kPronim)

const testnfse::TCasoDialeto kPronim202{
    .Pasta = "pronim",
    .Provedor = "Pronim",
    .Versao = "2.02",
    .Classe = "TVORuNFSeProviderPronim202",
    .Acao = "http://tempuri.org/INFSEConsultas/ConsultarNfseServicoTomado",
    .NameSpace = "xmlns:tem=\"http://tempuri.org/\"",
    .Envio = "envio-servico-tomado-202.xml",
};

NFSE_TESTES_DIALETO(Pronim202, kPronim202)

// 1.00 asks the notes issued in a period: the message escaped, without its
// ABRASF 1 namespace declaration, under the 1.00 header.
const testnfse::TCasoDialeto kPronim100{
    .Pasta = "pronim100",
    .Provedor = "Pronim",
    .Versao = "1.00",
    .Classe = "TVORuNFSeProviderPronim",
    .Acao = "http://tempuri.org/INFSEConsultas/ConsultarNfse",
    .NameSpace = "xmlns:tem=\"http://tempuri.org/\"",
    .SchemaNameSpace = "http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd",
    .Consulta = testnfse::TConsultaDialeto::Periodo,
    .Recusada = &testnfse::RecusarToken,
    .CertificadoCliente = false,
};

NFSE_TESTES_DIALETO(Pronim100, kPronim100)

// Mirassol is consulted by taker: the taker's identification goes in the
// message, which travels without its default namespace.
TEST(Pronim, MirassolPorTomador) {
  // The empty reply only lets the call complete; the assertions look at the single request body it
  // produced.
  testnfse::AmbienteDialeto a(kPronim);
  a.Responder("resposta-vazia.xml");
  a.nfse.ConsultarNFSeServicoTomadoPorTomador("11222333000181", "12345", 1, platform::EncodeDate(2024, 3, 1),
                                              platform::EncodeDate(2024, 3, 31));
  ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
  const std::string corpo = a.servico.Requisicoes()[0].body;
  EXPECT_NE(corpo.find("<Tomador>"), std::string::npos) << corpo;
  EXPECT_EQ(corpo.find("xmlns=\"http://www.abrasf.org.br/nfse.xsd\""), std::string::npos) << corpo;

  // The provider lookup by municipality code runs under a fresh application home with freshly
  // registered providers, apart from the harness environment above.
  testsupport::ScopedAppHome home;
  RegistrarProvedoresNFSe();
  TVORuNFSe mirassol;
  mirassol.Configuracoes().Geral().SetCodigoMunicipio(3530300);
  ASSERT_TRUE(mirassol.Provider());
  EXPECT_EQ(mirassol.Provider()->NomeClasse(), "TVORuNFSeProviderPronim203");
}

// The header follows the version: 202 / 2.02 and 203 / 2.03.
TEST(Pronim, CabecalhoPorVersao) {
  // Each pass writes a one-entry municipality table for code 9999101 naming the provider with that
  // pass's version, so the version alone decides the header, e.g. "2.02" must give versao="202"
  // with versaoDados 2.02.
  for (const auto& [versao, cabecalho] :
       {std::pair{"2.02", "<tem:cabecalho versao=\"202\"><tem:versaoDados>2.02</tem:versaoDados></tem:cabecalho>"},
        std::pair{"2.03", "<tem:cabecalho versao=\"203\"><tem:versaoDados>2.03</tem:versaoDados></tem:cabecalho>"}}) {
    // Home and registration are rebuilt on every pass, so the table written for one version cannot
    // affect the next.
    testsupport::ScopedAppHome home;
    RegistrarProvedoresNFSe();
    testnfse::GravarTabelaMunicipios(home.path(), std::string("[9999101]\nNome=Cidade\nUF=SP\nProvedor=Pronim\nVersao=") +
                                                      versao + "\n");
    TVORuNFSe c;
    c.Configuracoes().Geral().SetCodigoMunicipio(9999101);
    ASSERT_TRUE(c.Provider()) << versao;
    EXPECT_EQ(c.Provider()->ConfigMsgDados().DadosCabecalho, cabecalho);
    // Both versions sign the cancellation but leave the service-taken consult unsigned.
    EXPECT_TRUE(c.Provider()->ConfigAssinar().CancelarNFSe);
    EXPECT_FALSE(c.Provider()->ConfigAssinar().ConsultarNFSeServicoTomado);
  }
}

}  // namespace
}  // namespace nfse
