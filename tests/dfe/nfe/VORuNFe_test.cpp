// The NF-e component: its answers to the DF-e base, the schema file names of
// the event service, the status tests of the consult and the distribution
// operations against the fake distribution service.
#include <gtest/gtest.h>

#include "dfe/core/Exceptions.h"
#include "dfe/nfe/AmbienteDistribuicao.h"
#include "dfe/nfe/VORuNFe.h"
#include "support/Messages.h"

namespace {

using namespace dfe;
using namespace dfe::nfe;
namespace fs = std::filesystem;

// Runs under a scoped application home, so configuration and schema paths resolve inside a
// temporary folder. An unknown service name maps to an empty schema name, and a new component
// starts idle.
TEST(ComponenteNFe, RespostasDoComponente) {
  testsupport::ScopedAppHome home;
  TVORuNFe nfe;
  EXPECT_EQ(nfe.GetNomeModeloDFe(), "NFe");
  EXPECT_EQ(nfe.GetNameSpaceURI(), "http://www.portalfiscal.inf.br/nfe");
  EXPECT_EQ(nfe.SSL().NameSpaceURI, "http://www.portalfiscal.inf.br/nfe");
  EXPECT_EQ(nfe.NomeServicoToSchema("NfeConsultaProtocolo"), "consSitNFe");
  EXPECT_EQ(nfe.NomeServicoToSchema("RecepcaoEvento"), "envEvento");
  EXPECT_EQ(nfe.NomeServicoToSchema("ServicoDesconhecido"), "");
  EXPECT_EQ(nfe.Status(), TStatusVORuNFe::stIdle);

  // After the schema path is set, the event file name is that folder plus "e210210_v1.00.xsd" for
  // version 1.0. Version 0 gives an empty name instead of a file.
  nfe.Configuracoes().Arquivos().SetPathSchemas((home.path() / "Schemas").string());
  EXPECT_EQ(nfe.GerarNomeArqSchemaEvento(TSchemaNFe::schManifDestCiencia, 1.0),
            (home.path() / "Schemas" / "e210210_v1.00.xsd").string());
  EXPECT_EQ(nfe.GerarNomeArqSchemaEvento(TSchemaNFe::schManifDestCiencia, 0), "");

  // cStat 135 counts as cancelled but not as processed, 150 counts as processed, and 100 does not
  // count as cancelled.
  EXPECT_TRUE(TVORuNFe::CstatCancelada(135));
  EXPECT_FALSE(TVORuNFe::CstatProcessado(135));
  EXPECT_TRUE(TVORuNFe::CstatProcessado(150));
  EXPECT_FALSE(TVORuNFe::CstatCancelada(100));

  // The model name follows the configuration after construction: switching to moNFCe turns "NFe"
  // into "NFCe".
  nfe.Configuracoes().Geral().SetModeloDF(TpcnModeloDF::moNFCe);
  EXPECT_EQ(nfe.GetNomeModeloDFe(), "NFCe");

  // Two components keep independent service objects.
  TVORuNFe outra;
  EXPECT_NE(&outra.WebServices().DistribuicaoDFe(), &nfe.WebServices().DistribuicaoDFe());
}

// The fixture constructor wires the fake distribution environment into the component and its
// configuration before each test body runs. amb is declared first, so it is built before nfe.
class DistribuicaoPeloComponente : public ::testing::Test {
 protected:
  DistribuicaoPeloComponente() { amb.Configurar(nfe, nfe.Configuracoes()); }

  static fakes::RespostaDistribuicao Resposta(int cStat, const std::string& xMotivo) {
    fakes::RespostaDistribuicao r;
    r.cStat = cStat;
    r.xMotivo = xMotivo;
    return r;
  }

  testdist::AmbienteDistribuicao amb{fakes::FamiliaDist::NFe, "VORuNFeServicos", "NFe_AN_H",
                                     "NFeDistribuicaoDFe_1.01", "distDFeInt_v1.01.xsd"};
  TVORuNFe nfe;
};

// One stored reply (137) answers both calls, and the fake records each request in order. The NSU
// "41" goes out zero-padded to 15 digits, the second request carries the access key, and the last
// reply stays readable through the component's web services.
TEST_F(DistribuicaoPeloComponente, PorUltimoNSUEPorChave) {
  amb.dist.Responder(Resposta(137, "Nenhum documento localizado"));
  EXPECT_TRUE(nfe.DistribuicaoDFePorUltNSU(35, "11222333000181", "41"));
  EXPECT_TRUE(nfe.DistribuicaoDFePorChaveNFe(35, "11222333000181", "35240511222333000181550010000001231123456785"));
  const auto pedidos = amb.dist.Pedidos();
  ASSERT_EQ(pedidos.size(), 2u);
  EXPECT_EQ(pedidos[0].forma, "distNSU");
  EXPECT_EQ(pedidos[0].ultNSU, "000000000000041");
  EXPECT_EQ(pedidos[1].chave, "35240511222333000181550010000001231123456785");
  EXPECT_EQ(nfe.WebServices().DistribuicaoDFe().retDistDFeInt().cStat, 137);
}

// A 656 reply does not return false: it becomes an exception whose message is exactly the reply's
// xMotivo.
TEST_F(DistribuicaoPeloComponente, RecusaViraExcecaoComOMotivo) {
  amb.dist.Responder(Resposta(656, "Rejeicao: Consumo Indevido"));
  EXPECT_EQ(testsupport::MessageOf([&] { nfe.DistribuicaoDFePorUltNSU(35, "11222333000181", "0"); }),
            "Rejeicao: Consumo Indevido");
}

}  // namespace
