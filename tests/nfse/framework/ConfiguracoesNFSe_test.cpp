/*
 * Tests how setting a municipality code fills the general configuration and builds a provider
 * object. The fixture writes kTabela into a temporary application home before each test; each test
 * then calls SetCodigoMunicipio and reads back the Geral() fields and the Provider() settings.
 * Addresses are resolved from the municipality's section first and from the provider's section
 * otherwise. A failed lookup raises EVORuNFSeException and keeps the earlier provider. Further
 * tests check the embedded table, the "name:value|..." parameter syntax and the folder getters.
 */
#include "nfse/framework/ConfiguracoesNFSe.h"

#include <gtest/gtest.h>

#include <string>

#include "AmbienteNFSe.h"
#include "nfse/framework/Exceptions.h"
#include "nfse/framework/VORuNFSe.h"
#include "platform/Codepage.h"
#include "resources/Resources.h"

namespace nfse {
namespace {

using testnfse::GravarTabelaMunicipios;

// A small table in the format of the embedded one: a municipality with its
// own production address only, one with an empty provider, one whose
// provider is written in lower case, one with only a homologation address,
// one of the national provider, and the provider sections.
const char* const kTabela = R"(; Tabela de teste
[9999001]
Nome=São Teste
UF=SP
Provedor=WebISS
Versao=2.02
ProRecepcionar=https://municipio1/pro
ProConsultarNFSeServicoTomado=https://municipio1/tomados

[9999002]
Nome=Sem Provedor
UF=MG
Provedor=

[9999003]
Nome=Três Barras
UF=RJ
Provedor=primax
Params=VersaoArquivo:4|VersaoImpressao:5

[9999004]
Nome=Só Homologação
UF=PR
Provedor=WebISS
Versao=2.02
HomRecepcionar=https://municipio4/hom

[9999005]
Nome=Nacional
UF=SC
Provedor=PadraoNacional
ProRecepcionar=https://municipio5/nao-usado
ProLinkURL=https://municipio5/link

[9999006]
Nome=Versão Desconhecida
UF=SP
Provedor=Actcon

[WebISS]
ProRecepcionar=https://webiss/pro
HomRecepcionar=https://webiss/hom
ProLinkURL=https://webiss/link?n=%NumeroNFSe%
ProNameSpace=http://nfse.abrasf.org.br
ProSoapAction=http://nfse.abrasf.org.br/
Params=NaoGerarTag:ItemLei116,CodigoCnae

[PadraoNacional]
ProRecepcionar=https://sefin/pro
ProConsultarDFe=https://adn/pro
HomRecepcionar=https://sefin/hom
ProLinkURL=https://nacional/link
)";

// nfse is built before SetUp writes the table. The tests therefore rely on the table being in
// place by the first SetCodigoMunicipio call, not when nfse is constructed.
class TabelaMunicipios : public ::testing::Test {
 protected:
  // A fresh table is written for every test, so no test sees sections left by another.
  void SetUp() override { GravarTabelaMunicipios(home.path(), kTabela); }
  testsupport::ScopedAppHome home;
  testnfse::BasesAbrasfDeTeste bases;
  TVORuNFSe nfse;
};

// 9999001 names its provider and version, so both the enums and a concrete provider object are
// expected.
TEST_F(TabelaMunicipios, MunicipioComProvedorSelecionaProvedorEVersao) {
  nfse.Configuracoes().Geral().SetCodigoMunicipio(9999001);
  const auto& g = nfse.Configuracoes().Geral();
  EXPECT_EQ(g.xMunicipio(), "São Teste");  // read from Windows-1252 bytes
  EXPECT_EQ(g.xUF(), "SP");
  EXPECT_EQ(g.xProvedor(), "WebISS");
  EXPECT_EQ(g.Provedor, TnfseProvedor::proWebISS);
  EXPECT_EQ(g.Versao, TVersaoNFSe::ve202);
  ASSERT_TRUE(nfse.Provider());
  // The expected class name is the provider name followed by the version digits: WebISS at 2.02
  // gives "...WebISS202".
  EXPECT_EQ(nfse.Provider()->NomeClasse(), "TVORuNFSeProviderWebISS202");
  // CodIBGE holds the code as text, not as a number.
  EXPECT_EQ(nfse.Provider()->ConfigGeral().CodIBGE, "9999001");
  EXPECT_EQ(nfse.Provider()->ConfigGeral().xMunicipio, "São Teste");
}

// One "ProRecepcionar" gives every production service its address unless a
// service has its own; the homologation addresses, left empty by the
// municipality, come whole from the provider's section, and so do the link,
// namespace, SOAP action and parameters.
TEST_F(TabelaMunicipios, RegraDeResolucaoDosEnderecos) {
  // 9999001 gives ProRecepcionar and ProConsultarNFSeServicoTomado only; every other value has to
  // come from a fallback.
  nfse.Configuracoes().Geral().SetCodigoMunicipio(9999001);
  const TConfigWebServices& ws = nfse.Provider()->ConfigWebServices();
  EXPECT_EQ(ws.Producao.Recepcionar, "https://municipio1/pro");
  // ConsultarNFSe, CancelarNFSe and ConsultarSeqRps have no keys of their own, so each falls back
  // to the municipality's ProRecepcionar.
  EXPECT_EQ(ws.Producao.ConsultarNFSe, "https://municipio1/pro");
  EXPECT_EQ(ws.Producao.CancelarNFSe, "https://municipio1/pro");
  EXPECT_EQ(ws.Producao.ConsultarSeqRps, "https://municipio1/pro");
  // A service's own key beats the ProRecepcionar fallback.
  EXPECT_EQ(ws.Producao.ConsultarNFSeServicoTomado, "https://municipio1/tomados");
  EXPECT_EQ(ws.Homologacao.Recepcionar, "https://webiss/hom");
  EXPECT_EQ(ws.Homologacao.ConsultarNFSeServicoTomado, "https://webiss/hom");
  EXPECT_EQ(ws.Producao.LinkURL, "https://webiss/link?n=%NumeroNFSe%");
  EXPECT_EQ(ws.Producao.NameSpace, "http://nfse.abrasf.org.br");
  EXPECT_EQ(ws.Producao.SoapAction, "http://nfse.abrasf.org.br/");
  // Only ProNameSpace is written, and the homologation namespace does not borrow it, so it stays
  // empty.
  EXPECT_EQ(ws.Homologacao.NameSpace, "");
  // ParamTemValor matches a value in the comma list "ItemLei116,CodigoCnae" without regard to
  // letter case.
  EXPECT_TRUE(nfse.Provider()->ConfigGeral().Params.ParamTemValor("NaoGerarTag", "CODIGOCNAE"));
}

// 9999004 gives only HomRecepcionar. Every homologation service, ConsultarDFe included, takes that
// address, while production comes whole from the [WebISS] section.
TEST_F(TabelaMunicipios, SoHomologacaoDaATodosOsServicosDeHomologacaoEProducaoDoProvedor) {
  nfse.Configuracoes().Geral().SetCodigoMunicipio(9999004);
  const TConfigWebServices& ws = nfse.Provider()->ConfigWebServices();
  EXPECT_EQ(ws.Homologacao.Recepcionar, "https://municipio4/hom");
  EXPECT_EQ(ws.Homologacao.ConsultarNFSeServicoTomado, "https://municipio4/hom");
  EXPECT_EQ(ws.Homologacao.ConsultarDFe, "https://municipio4/hom");
  EXPECT_EQ(ws.Producao.Recepcionar, "https://webiss/pro");
}

// The national provider's addresses and links always come from its own
// section, whatever the municipality's section says.
TEST_F(TabelaMunicipios, ProvedorNacionalLeEnderecosDaSecaoDoProvedor) {
  nfse.Configuracoes().Geral().SetCodigoMunicipio(9999005);
  ASSERT_TRUE(nfse.Provider());
  EXPECT_EQ(nfse.Provider()->NomeClasse(), "TVORuNFSeProviderPadraoNacional");
  const TConfigWebServices& ws = nfse.Provider()->ConfigWebServices();
  EXPECT_EQ(ws.Producao.Recepcionar, "https://sefin/pro");
  // ProConsultarDFe is its own key in [PadraoNacional]; ConsultarNFSe has none, so it takes the
  // section's ProRecepcionar.
  EXPECT_EQ(ws.Producao.ConsultarDFe, "https://adn/pro");
  EXPECT_EQ(ws.Producao.ConsultarNFSe, "https://sefin/pro");
  EXPECT_EQ(ws.Producao.LinkURL, "https://nacional/link");
  EXPECT_EQ(nfse.Configuracoes().Geral().Layout(), TLayout::loProprio);
}

// 9999003 writes "primax", and the expected enum is proPriMax, so the provider name is matched
// without regard to letter case.
TEST_F(TabelaMunicipios, ProvedorEmMinusculasEParamsDoMunicipio) {
  nfse.Configuracoes().Geral().SetCodigoMunicipio(9999003);
  EXPECT_EQ(nfse.Configuracoes().Geral().Provedor, TnfseProvedor::proPriMax);
  EXPECT_EQ(nfse.Configuracoes().Geral().Versao, TVersaoNFSe::ve100);  // no "Versao": 1.00
  const TVORuNFSeConfigParams& p = nfse.Provider()->ConfigGeral().Params;
  EXPECT_EQ(p.ValorParametro("VersaoArquivo"), "4");
  EXPECT_FALSE(p.TemParametro("SubVersao"));
  EXPECT_FALSE(p.TemParametro("NaoGerarTag"));  // the municipality's own Params win
}

// Covers the three failure paths: a section with an empty provider, a code with no section, and
// code 0.
TEST_F(TabelaMunicipios, FalhasDaBuscaDoMunicipio) {
  auto& geral = nfse.Configuracoes().Geral();
  geral.SetCodigoMunicipio(9999001);
  // Saved so the test can check that a failed lookup leaves this provider object in place.
  auto anterior = nfse.Provider();
  try {
    geral.SetCodigoMunicipio(9999002);
    FAIL() << "sem exceção";
  } catch (const EVORuNFSeException& e) {
    EXPECT_STREQ(e.what(), "CodIBGE/Município: [9999002/Sem Provedor] não está associado a nenhum Provedor.");
  }
  EXPECT_EQ(nfse.Provider(), anterior);  // the old provider stays
  // The municipality name is still updated even though the provider lookup failed.
  EXPECT_EQ(geral.xMunicipio(), "Sem Provedor");
  try {
    geral.SetCodigoMunicipio(9999999);
    FAIL() << "sem exceção";
  } catch (const EVORuNFSeException& e) {
    // A code absent from the table gives a different message from an empty provider.
    EXPECT_STREQ(e.what(), "Código do Município [9999999] não Encontrado.");
  }
  geral.SetCodigoMunicipio(0);  // no lookup
  EXPECT_EQ(geral.CodigoMunicipio(), 0);
  EXPECT_EQ(nfse.Provider(), anterior);
}

// LayoutNFSe is set before the code, so the lookup skips the table's Provedor key entirely.
TEST_F(TabelaMunicipios, LayoutNacionalForcaOProvedorNacional) {
  auto& geral = nfse.Configuracoes().Geral();
  geral.LayoutNFSe = TLayoutNFSe::lnfsPadraoNacionalv1;
  geral.SetCodigoMunicipio(9999002);  // no provider in the table: no error
  EXPECT_EQ(geral.Provedor, TnfseProvedor::proPadraoNacional);
  EXPECT_EQ(geral.xProvedor(), "PadraoNacional");
  ASSERT_TRUE(nfse.Provider());
  // With the national layout, even a code that has no section raises no error.
  geral.SetCodigoMunicipio(-1);  // no section at all
  EXPECT_EQ(geral.Provedor, TnfseProvedor::proPadraoNacional);
  EXPECT_EQ(nfse.Provider()->NomeClasse(), "TVORuNFSeProviderPadraoNacional");
}

// Actcon is named but 1.00 is not among its versions, so Provedor is set while Provider() stays
// null.
TEST_F(TabelaMunicipios, VersaoQueOProvedorNaoListaDeixaSemProvedor) {
  nfse.Configuracoes().Geral().SetCodigoMunicipio(9999006);  // Actcon has 2.01 and 2.02 only
  EXPECT_EQ(nfse.Configuracoes().Geral().Provedor, TnfseProvedor::proActcon);
  EXPECT_FALSE(nfse.Provider());
  try {
    // Any service call made without a provider object raises, whatever its arguments.
    nfse.ConsultarNFSeServicoTomadoPorPeriodo(1, 2);
    FAIL() << "sem exceção";
  } catch (const EVORuNFSeException& e) {
    EXPECT_STREQ(e.what(), "Nenhum provedor selecionado");
  }
}

// outro never has a code set directly; Assign must repeat the lookup to give it its own provider
// object.
TEST_F(TabelaMunicipios, AssignRepeteABusca) {
  nfse.Configuracoes().Geral().SetCodigoMunicipio(9999003);
  TVORuNFSe outro;
  outro.Configuracoes().Assign(nfse.Configuracoes());
  EXPECT_EQ(outro.Configuracoes().Geral().Provedor, TnfseProvedor::proPriMax);
  ASSERT_TRUE(outro.Provider());
  // PriMax at 1.00 gets no version digits in its class name, unlike WebISS at 2.02.
  EXPECT_EQ(outro.Provider()->NomeClasse(), "TVORuNFSeProviderPriMax");
}

TEST(TabelaEmbutida, FormatoEConteudo) {
  testsupport::ScopedAppHome home;  // no replacement file: the embedded table
  // The table is looked up under this resource name and must be present.
  const auto bytes = resources::Find("VORuNFSeServicos");
  ASSERT_TRUE(bytes);
  EXPECT_FALSE(platform::IsValidUtf8(*bytes));  // Windows-1252 with accented names
  platform::TMemIniFile ini;
  // The bytes are converted to UTF-8 before parsing, so "São Paulo" can be compared with a UTF-8
  // literal.
  ini.SetText(platform::Cp1252ToUtf8(*bytes));
  int municipios = 0;
  for (const auto& s : ini.ReadSections())
    if (s.size() == 7 && s.find_first_not_of("0123456789") == std::string::npos) ++municipios;
  EXPECT_EQ(municipios, 5571);
  EXPECT_EQ(ini.ReadString("3550308", "Nome"), "São Paulo");
  // The default "x" separates an absent key from one present with an empty value; the expected ""
  // means the key is written and left blank.
  EXPECT_EQ(ini.ReadString("1100015", "Provedor", "x"), "");
  EXPECT_TRUE(ini.ValueExists("PadraoNacional", "ProConsultarDFe"));
  // The municipal parameters are served by the issuing API ("Recepcionar").
  EXPECT_FALSE(ini.ValueExists("PadraoNacional", "ProConsultarParam"));
}

// The twenty municipalities the program consults keep the provider and
// version the program gives them; an address the data lacks is absent.
TEST(TabelaEmbutida, OsVinteMunicipiosFixos) {
  testsupport::ScopedAppHome home;
  testnfse::BasesAbrasfDeTeste bases;
  struct Caso {
    int ibge;
    TnfseProvedor provedor;
    TVersaoNFSe versao;
    bool temProducao;
  };
  // temProducao false marks the two municipalities whose production Recepcionar address is
  // expected to be empty.
  const Caso casos[] = {
      {3523404, TnfseProvedor::profintelISS, TVersaoNFSe::ve202, true},
      {3550308, TnfseProvedor::proISSSaoPaulo, TVersaoNFSe::ve100, true},
      {3530607, TnfseProvedor::proSmarAPD, TVersaoNFSe::ve203, true},
      {3501608, TnfseProvedor::proTiplan, TVersaoNFSe::ve203, true},
      {3552205, TnfseProvedor::proDSF, TVersaoNFSe::ve203, true},
      {3205200, TnfseProvedor::proSmarAPD, TVersaoNFSe::ve203, true},
      {3505708, TnfseProvedor::proISSBarueri, TVersaoNFSe::ve100, true},
      {3530805, TnfseProvedor::proSigCorp, TVersaoNFSe::ve204, true},
      {3522505, TnfseProvedor::proSilTecnologia, TVersaoNFSe::ve203, false},
      {3549904, TnfseProvedor::proDSF, TVersaoNFSe::ve203, true},
      {3170107, TnfseProvedor::proWebISS, TVersaoNFSe::ve202, true},
      {3170206, TnfseProvedor::proPRODAUB, TVersaoNFSe::ve204, true},
      {3144805, TnfseProvedor::proAbaco, TVersaoNFSe::ve204, true},
      {4304606, TnfseProvedor::proInfisc, TVersaoNFSe::ve203, true},
      {3551702, TnfseProvedor::proSmarAPD, TVersaoNFSe::ve204, true},
      {3556503, TnfseProvedor::proGovDigital, TVersaoNFSe::ve200, false},
      {2914802, TnfseProvedor::proWebISS, TVersaoNFSe::ve202, true},
      {3509502, TnfseProvedor::proISSCampinas, TVersaoNFSe::ve203, true},
      {3504008, TnfseProvedor::proFiorilli, TVersaoNFSe::ve200, true},
      {3530300, TnfseProvedor::proPronim, TVersaoNFSe::ve203, true},
  };
  for (const auto& c : casos) {
    // Each failure message names the municipality code of the case in progress.
    SCOPED_TRACE(c.ibge);
    // A new component per case, so no provider or address carries over from the case before.
    TVORuNFSe nfse;
    nfse.Configuracoes().Geral().SetCodigoMunicipio(c.ibge);
    EXPECT_EQ(nfse.Configuracoes().Geral().Provedor, c.provedor);
    EXPECT_EQ(nfse.Configuracoes().Geral().Versao, c.versao);
    // ASSERT ends the whole test at the first case without a provider.
    ASSERT_TRUE(nfse.Provider());
    EXPECT_EQ(nfse.Provider()->ConfigWebServices().Producao.Recepcionar.empty(), !c.temProducao);
  }
}

// ---- Parameters ----------------------------------------------------------------------------------

TEST(ParametrosMunicipio, SintaxeEConsultas) {
  TVORuNFSeConfigParams p;
  // Entries are split at "|", and each name is split from its value at the first ":".
  p.SetAsString("VersaoArquivo:4|VersaoImpressao:5|Dividir100:|NaoDividir100|ParametroExtra:eletron=1|"
                "NaoGerarTag:ItemLei116,CodigoCnae");
  EXPECT_TRUE(p.TemParametro("VersaoArquivo"));
  EXPECT_EQ(p.ValorParametro("VersaoArquivo"), "4");
  EXPECT_TRUE(p.TemParametro(" versaoimpressao "));  // trimmed, any letter case
  EXPECT_FALSE(p.TemParametro("SubVersao"));
  EXPECT_TRUE(p.TemParametro("Dividir100"));
  // "Dividir100:" counts as present with an empty value.
  EXPECT_EQ(p.ValorParametro("Dividir100"), "");
  EXPECT_FALSE(p.TemParametro("NaoDividir100"));  // written without ":": no name
  // Only the first ":" splits, so "=" and anything after it stay in the value.
  EXPECT_EQ(p.ValorParametro("ParametroExtra"), "eletron=1");
  EXPECT_TRUE(p.ParamTemValor("NaoGerarTag", "CODIGOCNAE"));
  // An empty value is never found, even in a list that is present.
  EXPECT_FALSE(p.ParamTemValor("NaoGerarTag", ""));
  EXPECT_FALSE(p.ParamTemValor("Ausente", "x"));
  // A value holding ":" of its own keeps it.
  TVORuNFSeConfigParams q;
  // Only the first ":" splits, so the value keeps the scheme colon and the port.
  q.SetAsString("AliasCidade:http://nfse.cidade.test:8443/ws/|ResponseTag:outputXML");
  EXPECT_EQ(q.ValorParametro("AliasCidade"), "http://nfse.cidade.test:8443/ws/");
  EXPECT_EQ(q.ValorParametro("ResponseTag"), "outputXML");
}

TEST(ParametrosMunicipio, OMesmoTextoDuasVezesDeixaUmaCopia) {
  TVORuNFSeConfigParams p;
  // Surrounding spaces are trimmed. Both calls therefore give the same entry, and only one
  // remains.
  p.SetAsString(" ResponseTag:outputXML ");
  p.SetAsString("ResponseTag:outputXML");
  EXPECT_EQ(p.AsString(), "ResponseTag:outputXML");
  EXPECT_EQ(p.Entradas().size(), 1u);
}

// ---- Folders -----------------------------------------------------------------------------------

TEST(PastasNFSe, PastaDeCadaTipoDeArquivo) {
  testsupport::ScopedAppHome home;
  TVORuNFSe nfse;
  auto& arq = nfse.Configuracoes().Arquivos();
  // GetPathRPS and GetPathCan are expected to derive their folders from PathGer.
  const std::string ger = (home.path() / "Ger").string();
  arq.PathGer = ger;
  EXPECT_EQ(arq.GetPathRPS(), ger + "/Recibos");
  EXPECT_EQ(arq.GetPathCan(), ger + "/Can");
  // Calling GetPathCan creates the folder on disk as well as returning it.
  EXPECT_TRUE(std::filesystem::is_directory(ger + "/Can"));
  arq.PathNFSe = (home.path() / "Notas").string();
  EXPECT_EQ(arq.GetPathEvento(), (home.path() / "Notas").string());  // events follow the notes
  // AdicionarLiteral adds a fixed "Eventos" subfolder under the notes folder.
  arq.AdicionarLiteral = true;
  EXPECT_EQ(arq.GetPathEvento(), (home.path() / "Notas" / "Eventos").string());
  // The services table file sits directly under the application home.
  EXPECT_EQ(arq.IniTabServicos(), (home.path() / "TabServicos.ini").string());
}

}  // namespace
}  // namespace nfse
