#include "nfse/providers/abrasf1/Tiplan.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"
#include "platform/Text.h"
#include "support/Files.h"
#include "support/Fixtures.h"

namespace nfse {
namespace {

const testnfse::TCasoDialeto kTiplan{
    .Pasta = "tiplan",
    .Provedor = "Tiplan",
    .Versao = "2.03",
    .Classe = "TVORuNFSeProviderTiplan203",
    .Acao = "http://nfse.abrasf.org.br/ConsultarNfseServicoTomado",
    .NameSpace = "xmlns:nfse=\"http://nfse.abrasf.org.br/\"",
};

NFSE_TESTES_DIALETO(Tiplan, kTiplan)
TEST(DialetoTiplan, RespostaEmCDATA) { testnfse::TestarRespostaEmCDATA(kTiplan); }

// A 2.03 answer written over several lines: the line breaks and blanks
// between its tags go, a line break typed in a note's text stays (as the
// XML reading gives it, a line feed).
TEST(DialetoTiplan, QuebrasDeLinhaSoEntreAsTags) {
  std::string resposta =
      testsupport::ReadFileBytes(testsupport::Fixture("nfse/tiplan/resposta-servico-tomado.xml"));
  ASSERT_NE(resposta.find("Reforma de telhado"), std::string::npos);
  resposta = platform::ReplaceAll(resposta, "Reforma de telhado", "Reforma\r\nde telhado");
  resposta = platform::ReplaceAll(resposta, "&gt;&lt;", "&gt;\r\n  \t&lt;");
  testnfse::AmbienteDialeto a(kTiplan);
  a.ResponderTexto(resposta);
  a.Consultar();
  a.ConferirCampos();
  ASSERT_GE(a.nfse.NotasFiscais().Count(), 1);
  EXPECT_EQ(a.nfse.NotasFiscais().Items(0).NFSe().Servico.Discriminacao, "Reforma\nde telhado");
}

// 1.00 asks the notes issued in a period: the message escaped in "inputXML"
// of a request element in the provider's namespace, no header.
const testnfse::TCasoDialeto kTiplan100{
    .Pasta = "tiplan100",
    .Provedor = "Tiplan",
    .Versao = "1.00",
    .Classe = "TVORuNFSeProviderTiplan",
    .Acao = "http://www.nfe.com.br/ConsultarNfse",
    .NameSpace = "xmlns=\"http://www.nfe.com.br/\"",
    .SchemaNameSpace = "http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd",
    .Consulta = testnfse::TConsultaDialeto::Periodo,
    .Recusada = &testnfse::RecusarToken,
};

NFSE_TESTES_DIALETO(Tiplan100, kTiplan100)
TEST(DialetoTiplan100, RespostaEmCDATA) { testnfse::TestarRespostaEmCDATA(kTiplan100); }

// Americana is served by this provider in the embedded table.
TEST(Tiplan, AmericanaSelecionaOProvedor) {
  testsupport::ScopedAppHome home;
  RegistrarProvedoresNFSe();
  TVORuNFSe componente;
  componente.Configuracoes().Geral().SetCodigoMunicipio(3501608);
  ASSERT_TRUE(componente.Provider());
  EXPECT_EQ(componente.Provider()->NomeClasse(), "TVORuNFSeProviderTiplan203");
  EXPECT_EQ(componente.Provider()->ConfigGeral().NumMaxRpsGerar, 3);
  EXPECT_EQ(componente.Provider()->ConfigGeral().QuebradeLinha, "\\s\\n");
  const TConfigAssinar& a = componente.Provider()->ConfigAssinar();
  EXPECT_TRUE(a.LoteRps && a.CancelarNFSe && a.RpsGerarNFSe);
  EXPECT_FALSE(a.Rps || a.ConsultarNFSeServicoTomado);
}

// Piraí is the 1.00 city of the embedded table: the batch signed, the
// signature's reference naming "ID".
TEST(Tiplan, PiraiNaVersao100) {
  testsupport::ScopedAppHome home;
  RegistrarProvedoresNFSe();
  TVORuNFSe componente;
  componente.Configuracoes().Geral().SetCodigoMunicipio(3304003);
  ASSERT_TRUE(componente.Provider());
  EXPECT_EQ(componente.Provider()->NomeClasse(), "TVORuNFSeProviderTiplan");
  const TConfigAssinar& a = componente.Provider()->ConfigAssinar();
  EXPECT_TRUE(a.LoteRps);
  EXPECT_FALSE(a.IncluirURI || a.Rps || a.ConsultarNFSe);
}

}  // namespace
}  // namespace nfse
