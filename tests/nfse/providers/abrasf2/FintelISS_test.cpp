#include "nfse/providers/abrasf2/FintelISS.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// The test municipality names its own XML namespace, as the 2.02
// municipalities of this provider do; the schema lies in its own folder.
const testnfse::TCasoDialeto kFintelISS{
    .Pasta = "fintel",
    .Provedor = "fintelISS",
    .Versao = "2.02",
    .Classe = "TVORuNFSeProviderfintelISS202",
    .Acao = "http://www.fintel.com.br/WebService/ConsultarNfseServicoTomado",
    .NameSpace = "xmlns:web=\"http://www.fintel.com.br/WebService\"",
    .SecaoExtra = "ProXMLNameSpace=http://cidade.teste/Arquivos/nfseV202.xsd\n",
    .Schema = "9999101/nfseV202.xsd",
    .SchemaNameSpace = "http://cidade.teste/Arquivos/nfseV202.xsd",
};

NFSE_TESTES_DIALETO(FintelISS, kFintelISS)

// 2.00 writes the ABRASF 2 namespace and announces version 2.02.
const testnfse::TCasoDialeto kFintelISS200{
    .Pasta = "fintel",
    .Provedor = "fintelISS",
    .Versao = "2.00",
    .Classe = "TVORuNFSeProviderfintelISS200",
    .Acao = "http://www.fintel.com.br/WebService/ConsultarNfseServicoTomado",
    .NameSpace = "xmlns:web=\"http://www.fintel.com.br/WebService\"",
    .Schema = "9999101/nfseV202.xsd",
    .Envio = "envio-servico-tomado-200.xml",
};

NFSE_TESTES_DIALETO(FintelISS200, kFintelISS200)

// 2.04 goes through the ABRASF service's "nfse:" operations.
const testnfse::TCasoDialeto kFintelISS204{
    .Pasta = "fintel204",
    .Provedor = "fintelISS",
    .Versao = "2.04",
    .Classe = "TVORuNFSeProviderfintelISS204",
    .Acao = "http://nfse.abrasf.org.br/ConsultarNfseServicoTomado",
    .NameSpace = "xmlns:nfse=\"http://nfse.abrasf.org.br\"",
    .Schema = "9999101/nfseV204.xsd",
};

NFSE_TESTES_DIALETO(FintelISS204, kFintelISS204)
TEST(DialetoFintelISS204, RespostaEmCDATA) { testnfse::TestarRespostaEmCDATA(kFintelISS204); }

// Itatiba is served by the 2.02 layout; its section names no namespace of
// its own, so the messages go without one. The 2.00 layout announces 2.02,
// signs each RPS and writes the ABRASF 2 namespace.
TEST(FintelISS, VersoesEItatiba) {
  testsupport::ScopedAppHome home;
  RegistrarProvedoresNFSe();
  TVORuNFSe itatiba;
  itatiba.Configuracoes().Geral().SetCodigoMunicipio(3523404);
  ASSERT_TRUE(itatiba.Provider());
  EXPECT_EQ(itatiba.Provider()->NomeClasse(), "TVORuNFSeProviderfintelISS202");
  EXPECT_EQ(itatiba.Provider()->ConfigMsgDados().XmlRps.xmlns, "");
  EXPECT_FALSE(itatiba.Provider()->ConfigAssinar().Rps);
  EXPECT_TRUE(itatiba.Provider()->ConfigAssinar().LoteRps);
  EXPECT_TRUE(itatiba.Provider()->ConfigWebServices().AtribVerLote.empty());

  testnfse::GravarTabelaMunicipios(home.path(), "[9999101]\nNome=Cidade\nUF=MG\nProvedor=fintelISS\nVersao=2.00\n");
  TVORuNFSe v200;
  v200.Configuracoes().Geral().SetCodigoMunicipio(9999101);
  ASSERT_TRUE(v200.Provider());
  EXPECT_EQ(v200.Provider()->NomeClasse(), "TVORuNFSeProviderfintelISS200");
  EXPECT_EQ(v200.Provider()->ConfigWebServices().VersaoDados, "2.02");
  EXPECT_EQ(v200.Provider()->ConfigWebServices().AtribVerLote, "versao");
  EXPECT_EQ(v200.Provider()->ConfigMsgDados().XmlRps.xmlns, "http://www.abrasf.org.br/nfse.xsd");
  EXPECT_TRUE(v200.Provider()->ConfigAssinar().Rps);
}

}  // namespace
}  // namespace nfse
