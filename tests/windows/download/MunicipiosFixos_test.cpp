// The twenty municipalities of the download window's services-taken consult,
// selected by IBGE code through the embedded municipality table and the
// program's registrations: provider, version, the class built and the kind
// of consult the window runs for each.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "nfse/framework/Conversao.h"
#include "nfse/framework/VORuNFSe.h"
#include "nfse/providers/RegistroProvedores.h"
#include "support/TempDir.h"
#include "windows/download/ConsultaNFSe.h"

namespace nfse {
namespace {

enum class TConsultaTomados { PorPeriodo, PorTomador };

struct TMunicipioFixo {
  int ibge;
  const char* provedor;
  const char* versao;
  // The class the factory builds.
  const char* classe;
  TConsultaTomados consulta;
};

constexpr auto kPeriodo = TConsultaTomados::PorPeriodo;
constexpr auto kTomador = TConsultaTomados::PorTomador;

const TMunicipioFixo kMunicipios[] = {
    {3523404, "fintelISS", "2.02", "TVORuNFSeProviderfintelISS202", kPeriodo},
    {3550308, "ISSSaoPaulo", "1.00", "TVORuNFSeProviderISSSaoPaulo", kTomador},
    {3530607, "SmarAPD", "2.03", "TVORuNFSeProviderSmarAPD203", kPeriodo},
    {3501608, "Tiplan", "2.03", "TVORuNFSeProviderTiplan203", kPeriodo},
    {3552205, "DSF", "2.03", "TVORuNFSeProviderDSF203", kPeriodo},
    {3205200, "SmarAPD", "2.03", "TVORuNFSeProviderSmarAPD203", kPeriodo},
    {3505708, "ISSBarueri", "1.00", "TVORuNFSeProviderISSBarueri", kPeriodo},
    {3530805, "SigCorp", "2.04", "TVORuNFSeProviderSigCorp204", kPeriodo},
    {3522505, "SilTecnologia", "2.03", "TVORuNFSeProviderSilTecnologia203", kPeriodo},
    {3549904, "DSF", "2.03", "TVORuNFSeProviderDSF203", kPeriodo},
    {3170107, "WebISS", "2.02", "TVORuNFSeProviderWebISS202", kPeriodo},
    {3170206, "PRODAUB", "2.04", "TVORuNFSeProviderPRODAUB204", kPeriodo},
    {3144805, "Abaco", "2.04", "TVORuNFSeProviderAbaco204", kPeriodo},
    {4304606, "Infisc", "2.03", "TVORuNFSeProviderInfisc203", kPeriodo},
    {3551702, "SmarAPD", "2.04", "TVORuNFSeProviderSmarAPD204", kPeriodo},
    {3556503, "GovDigital", "2.00", "TVORuNFSeProviderGovDigital200", kPeriodo},
    {2914802, "WebISS", "2.02", "TVORuNFSeProviderWebISS202", kPeriodo},
    {3509502, "ISSCampinas", "2.03", "TVORuNFSeProviderISSCampinas203", kPeriodo},
    {3504008, "Fiorilli", "2.00", "TVORuNFSeProviderFiorilli200", kPeriodo},
    {3530300, "Pronim", "2.03", "TVORuNFSeProviderPronim203", kTomador},
};

// The window asks the twenty in this order, each by the kind of the table.
TEST(MunicipiosFixos, ProvedorVersaoClasseEConsulta) {
  testsupport::ScopedAppHome home;
  RegistrarProvedoresNFSe();
  const auto& janela = download::MunicipiosTomados();
  ASSERT_EQ(janela.size(), std::size(kMunicipios));
  for (std::size_t i = 0; i < janela.size(); ++i) {
    const TMunicipioFixo& m = kMunicipios[i];
    SCOPED_TRACE(m.ibge);
    EXPECT_EQ(janela[i].CodigoIBGE, m.ibge);
    EXPECT_EQ(janela[i].PorTomador, m.consulta == kTomador);
    TVORuNFSe componente;
    componente.Configuracoes().Geral().SetCodigoMunicipio(m.ibge);
    EXPECT_EQ(componente.Configuracoes().Geral().Provedor, NomeToProvedor(m.provedor));
    EXPECT_EQ(VersaoNFSeToTexto(componente.Configuracoes().Geral().Versao), m.versao);
    ASSERT_TRUE(componente.Provider());
    EXPECT_EQ(componente.Provider()->NomeClasse(), m.classe);
  }
}

}  // namespace
}  // namespace nfse
