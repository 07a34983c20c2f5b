#include "nfse/providers/abrasf1/DSF.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

const testnfse::TCasoDialeto kDSF{
    .Pasta = "dsf",
    .Provedor = "DSF",
    .Versao = "2.03",
    .Classe = "TVORuNFSeProviderDSF203",
    .Acao = "",
    .NameSpace = "xmlns:nfse=\"http://nfse.abrasf.org.br\"",
    .Namespaces = {},
    .Schema = "DSF/2.03/nfse.xsd",
    .SchemaNameSpace = "",
    .Assinado = true,
};

NFSE_TESTES_DIALETO(DSF, kDSF)

// 2.00 keeps the ABRASF 2 namespace until the validation and then sends the
// message without it, unsigned; "&#xD;&#xA;" stands for a line break.
const testnfse::TCasoDialeto kDSF200{
    .Pasta = "dsf200",
    .Provedor = "DSF",
    .Versao = "2.00",
    .Classe = "TVORuNFSeProviderDSF200",
    .Acao = "",
    .NameSpace = "xmlns:nfse=\"http://nfse.abrasf.org.br\"",
};

NFSE_TESTES_DIALETO(DSF200, kDSF200)

// 1.00 asks the notes issued in a period: the ABRASF 1 message, written in the
// ABRASF 2 namespace and sent with it in the single-slash form, after the
// fixed header, both in CDATA.
const testnfse::TCasoDialeto kDSF100{
    .Pasta = "dsf100",
    .Provedor = "DSF",
    .Versao = "1.00",
    .Classe = "TVORuNFSeProviderDSF",
    .Acao = "",
    .NameSpace = "xmlns:nfse=\"http://www.abrasf.org.br/nfse.xsd\"",
    .Consulta = testnfse::TConsultaDialeto::Periodo,
    .Recusada = &testnfse::RecusarToken,
};

NFSE_TESTES_DIALETO(DSF100, kDSF100)

// Sorocaba and São José dos Campos are 2.03 cities; 2.00 keeps the ABRASF 2
// namespace until the validation and then sends the message without it.
TEST(DSF, MunicipiosEVersao200) {
  testsupport::ScopedAppHome home;
  RegistrarProvedoresNFSe();
  for (int ibge : {3552205, 3549904}) {
    TVORuNFSe c;
    c.Configuracoes().Geral().SetCodigoMunicipio(ibge);
    ASSERT_TRUE(c.Provider()) << ibge;
    EXPECT_EQ(c.Provider()->NomeClasse(), "TVORuNFSeProviderDSF203");
    EXPECT_EQ(c.Provider()->ConfigMsgDados().XmlRps.xmlns, "");
    EXPECT_TRUE(c.Provider()->ConfigAssinar().ConsultarNFSeServicoTomado);
    EXPECT_EQ(c.Provider()->ConfigGeral().QuebradeLinha, "\\s\\n");
  }

  testnfse::AmbienteDialeto a(testnfse::TCasoDialeto{.Pasta = "dsf",
                                                     .Provedor = "DSF",
                                                     .Versao = "2.00",
                                                     .Classe = "TVORuNFSeProviderDSF200",
                                                     .Acao = ""});
  ASSERT_TRUE(a.nfse.Provider());
  EXPECT_EQ(a.nfse.Provider()->ConfigGeral().QuebradeLinha, "&#xD;&#xA;");
  EXPECT_FALSE(a.nfse.Provider()->ConfigAssinar().ConsultarNFSeServicoTomado);
  a.Responder("resposta-vazia.xml");
  a.Consultar();
  ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
  const std::string corpo = a.servico.Requisicoes()[0].body;
  EXPECT_NE(corpo.find("<nfse:ConsultarNfseServicoTomado><ConsultarNfseServicoTomadoEnvio><Consulente>"),
            std::string::npos)
      << corpo;
}

}  // namespace
}  // namespace nfse
