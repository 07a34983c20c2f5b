#include "dfe/core/Configuracoes.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "dfe/core/VORuDFe.h"
#include "fakes/TestPki.h"
#include "platform/AppFolder.h"
#include "platform/DateTime.h"
#include "platform/IniFile.h"
#include "support/TempDir.h"

namespace {

using namespace dfe;
namespace fs = std::filesystem;

// A model root with its own INI section, as the NF-e root has.
class TConfiguracoesTeste : public TConfiguracoes {
 public:
  using TConfiguracoes::TConfiguracoes;
  explicit TConfiguracoesTeste(TVORuDFe* owner) : TConfiguracoes(owner) { FSessaoIni = "NFe"; }
};

class TDFeTeste : public TVORuDFe {
 public:
  std::unique_ptr<TConfiguracoes> CriarConfiguracoes() override {
    return std::make_unique<TConfiguracoesTeste>(this);
  }
  std::string GetNomeModeloDFe() override { return "NFe"; }
};

TEST(Configuracoes, DefaultsOfANewTree) {
  TConfiguracoes c;
  const auto& ws = c.WebServices();
  EXPECT_EQ(ws.UF(), "SP");
  EXPECT_EQ(ws.UFCodigo(), 35);
  EXPECT_EQ(ws.Ambiente(), TpcnTipoAmbiente::taHomologacao);
  EXPECT_EQ(ws.AmbienteCodigo(), 2);
  EXPECT_EQ(ws.TimeOut(), 5000);
  EXPECT_EQ(ws.Tentativas(), 5);
  EXPECT_EQ(ws.IntervaloTentativas(), 1000u);
  EXPECT_EQ(ws.QuebradeLinha, "|");
  EXPECT_EQ(ws.SSLType(), TSSLType::LT_TLSv1_2);
  EXPECT_EQ(ws.ResourceName(), "VORuServicos");
  EXPECT_FALSE(ws.Salvar);

  const auto& g = c.Geral();
  EXPECT_EQ(g.SSLLib(), TSSLLib::libNone);
  EXPECT_EQ(g.FormaEmissaoCodigo(), 1);
  EXPECT_TRUE(g.Salvar);
  EXPECT_EQ(g.FormatoAlerta(), "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.");
  EXPECT_TRUE(c.Certificados().VerificarValidade);
  EXPECT_TRUE(c.Arquivos().Salvar);
  EXPECT_EQ(c.RespTec().IdCSRT, 0);
}

TEST(Configuracoes, CheckedSetters) {
  TConfiguracoes c;
  auto& ws = c.WebServices();
  for (const char* ignorado : {"sp", "XX", ""}) {
    ws.SetUF(ignorado);
    EXPECT_EQ(ws.UF(), "SP");
    EXPECT_EQ(ws.UFCodigo(), 35);
  }
  ws.SetUF("BA");
  EXPECT_EQ(ws.UFCodigo(), 29);

  ws.SetTentativas(0);
  EXPECT_EQ(ws.Tentativas(), 5);
  ws.SetIntervaloTentativas(500);
  EXPECT_EQ(ws.IntervaloTentativas(), 1000u);
  ws.SetIntervaloTentativas(2000);
  EXPECT_EQ(ws.IntervaloTentativas(), 2000u);

  auto& g = c.Geral();
  g.SetFormatoAlerta("%MSG%");
  EXPECT_EQ(g.FormatoAlerta(), "%MSG%");
  g.SetFormatoAlerta("erro");
  EXPECT_EQ(g.FormatoAlerta(), "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.");

  auto& a = c.Arquivos();
  a.SetSepararPorDia(true);
  EXPECT_TRUE(a.SepararPorMes());
  a.SetSepararPorMes(false);
  EXPECT_FALSE(a.SepararPorDia());

  auto& cert = c.Certificados();
  cert.SetNumeroSerie(" 0a 1b ff ");
  EXPECT_EQ(cert.NumeroSerie(), "0A1BFF");
}

TEST(Configuracoes, SSLLibPresetsAndRecompute) {
  TDFeTeste dfe;
  auto& g = dfe.Configuracoes().Geral();
  g.SetSSLLib(TSSLLib::libWinCrypt);
  EXPECT_EQ(g.SSLCryptLib(), TSSLCryptLib::cryWinCrypt);
  EXPECT_EQ(g.SSLHttpLib(), TSSLHttpLib::httpWinHttp);
  EXPECT_EQ(g.SSLXmlSignLib(), TSSLXmlSignLib::xsLibXml2);
  EXPECT_EQ(dfe.SSL().SSLXmlSignLib(), TSSLXmlSignLib::xsLibXml2) << "forwarded to the facade";
  g.SetSSLHttpLib(TSSLHttpLib::httpWinINet);
  EXPECT_EQ(g.SSLLib(), TSSLLib::libCustom);
  g.SetSSLHttpLib(TSSLHttpLib::httpWinHttp);
  EXPECT_EQ(g.SSLLib(), TSSLLib::libWinCrypt);

  // A library the facade refuses leaves the setting as it was.
  EXPECT_THROW(g.SetSSLCryptLib(TSSLCryptLib::cryCapicom), EVORuDFeException);
  EXPECT_EQ(g.SSLCryptLib(), TSSLCryptLib::cryWinCrypt);
  EXPECT_EQ(g.SSLLib(), TSSLLib::libWinCrypt);
}

TEST(Configuracoes, SettersForwardToTheFacadeAndPasswordStaysScrambled) {
  TDFeTeste dfe;
  auto& c = dfe.Configuracoes();
  c.WebServices().SetProxyHost("proxy.local");
  c.WebServices().SetTimeOut(45000);
  c.WebServices().SetSSLType(TSSLType::LT_TLSv1_1);
  c.Certificados().SetNumeroSerie("ab cd");
  EXPECT_EQ(dfe.SSL().ProxyHost, "proxy.local");
  EXPECT_EQ(dfe.SSL().TimeOut, 45000);
  EXPECT_EQ(dfe.SSL().SSLType, TSSLType::LT_TLSv1_1);
  EXPECT_EQ(dfe.SSL().NumeroSerie(), "ABCD");

  auto& cert = c.Certificados();
  cert.SetSenha("segredo");
  EXPECT_EQ(cert.Senha(), "segredo");
  EXPECT_EQ(dfe.SSL().Senha(), "segredo");
  cert.SetSenha("segredo");  // the same value keeps its key
  EXPECT_EQ(cert.Senha(), "segredo");
}

TEST(Configuracoes, PathsDefaultToTheApplicationFolder) {
  testsupport::ScopedAppHome home;
  TDFeTeste dfe;
  auto& a = dfe.Configuracoes().Arquivos();
  const std::string app = platform::AppFolderText();
  EXPECT_EQ(a.PathSalvar(), app + "Docs/");
  EXPECT_EQ(a.PathSchemas(), app + "Schemas/");
  EXPECT_EQ(a.IniServicos(), app + "VORuServicos.ini");
  a.SetPathSalvar("  " + app + "outra  ");
  EXPECT_EQ(a.PathSalvar(), app + "outra/");

  TConfiguracoes semDono;
  EXPECT_EQ(semDono.Arquivos().PathSalvar(), "") << "no default without a component";
}

TEST(Configuracoes, DownloadFolders) {
  testsupport::TempDir dir;
  TDFeTeste dfe;
  auto& a = dfe.Configuracoes().Arquivos();
  a.DownloadDFe().PathDownload = (dir.path() / "down").string();
  const platform::TDateTime data = platform::EncodeDate(2026, 3, 9);

  EXPECT_EQ(a.GetPathDownload("Fornecedor S/A", "11.222.333/0001-81", "", data), (dir.path() / "down").string());
  EXPECT_TRUE(fs::is_directory(dir.path() / "down"));

  TDFeTeste outro;
  auto& b = outro.Configuracoes().Arquivos();
  b.DownloadDFe().PathDownload = (dir.path() / "d2").string();
  b.DownloadDFe().SepararPorNome = true;
  b.SetSepararPorMes(true);
  b.SepararPorCNPJ = true;
  EXPECT_EQ(b.GetPathDownload("Fornecedor S/A", "11.222.333/0001-81", "", data),
            (dir.path() / "d2" / "FornecedorSA" / "11222333000181" / "202603").string());

  TDFeTeste terceiro;
  auto& e = terceiro.Configuracoes().Arquivos();
  e.DownloadDFe().PathDownload = (dir.path() / "d3").string();
  e.AdicionarLiteral = true;
  e.SepararPorModelo = true;
  EXPECT_EQ(e.GetPathDownloadEvento(TpcnTpEvento::teManifDestCiencia, "", "", "", data),
            (dir.path() / "d3" / "NFe" / "Evento" / "ManifDestCiencia").string());
  EXPECT_TRUE(fs::is_directory(dir.path() / "d3" / "NFe" / "Evento" / "ManifDestCiencia"));
}

TEST(Configuracoes, IniRoundTrip) {
  testsupport::TempDir dir;
  const fs::path arquivo = dir.path() / "dfe.ini";
  {
    TDFeTeste dfe;
    auto& c = dfe.Configuracoes();
    c.ChaveCryptINI = "chave";
    c.Geral().SetSSLLib(TSSLLib::libWinCrypt);
    c.Geral().Salvar = false;
    c.WebServices().SetUF("MG");
    c.WebServices().SetAmbiente(TpcnTipoAmbiente::taProducao);
    c.WebServices().SetTimeOut(45000);
    c.WebServices().SetTentativas(10);
    c.WebServices().SetProxyHost("proxy");
    c.WebServices().SetProxyPass("senha-proxy");
    c.WebServices().TimeZoneConf().SetModoDeteccao(TTimeZoneModoDeteccao::tzManual);
    c.WebServices().TimeZoneConf().SetTimeZone("-04:00");
    c.Certificados().SetDadosPFX(std::string("\x30\x82\x00\x01", 4));
    c.Certificados().SetSenha("1234");
    c.Arquivos().SetPathSalvar((dir.path() / "docs").string());
    c.Arquivos().SetSepararPorDia(true);
    c.RespTec().CSRT = "G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO";
    platform::TMemIniFile ini(arquivo);
    c.GravarIni(ini);
    ini.UpdateFile();

    platform::TMemIniFile lido(arquivo);
    EXPECT_EQ(lido.ReadString("NFe", "SalvarGer"), "0");
    EXPECT_EQ(lido.ReadString("DFe", "UF"), "MG");
    EXPECT_NE(lido.ReadString("DFe", "Senha"), "1234") << "the password is not written in plain";
  }
  TDFeTeste dfe;
  auto& c = dfe.Configuracoes();
  c.ChaveCryptINI = "chave";
  platform::TMemIniFile ini(arquivo);
  c.LerIni(ini);
  EXPECT_EQ(c.Geral().SSLLib(), TSSLLib::libWinCrypt);
  EXPECT_EQ(dfe.SSL().SSLCryptLib(), TSSLCryptLib::cryWinCrypt);
  EXPECT_FALSE(c.Geral().Salvar);
  EXPECT_EQ(c.WebServices().UF(), "MG");
  EXPECT_EQ(c.WebServices().UFCodigo(), 31);
  EXPECT_EQ(c.WebServices().Ambiente(), TpcnTipoAmbiente::taProducao);
  EXPECT_EQ(c.WebServices().TimeOut(), 45000);
  EXPECT_EQ(dfe.SSL().TimeOut, 45000);
  EXPECT_EQ(c.WebServices().Tentativas(), 10);
  EXPECT_EQ(c.WebServices().ProxyPass(), "senha-proxy");
  EXPECT_EQ(c.WebServices().TimeZoneConf().TimeZone(), "-04:00");
  EXPECT_EQ(c.Certificados().DadosPFX(), std::string("\x30\x82\x00\x01", 4));
  EXPECT_EQ(c.Certificados().Senha(), "1234");
  EXPECT_EQ(c.Arquivos().PathSalvar(), (dir.path() / "docs").string() + "/");
  EXPECT_TRUE(c.Arquivos().SepararPorDia());
  EXPECT_EQ(c.RespTec().CSRT, "G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO");

  // Without a model section only the shared keys are written.
  TConfiguracoes base;
  platform::TMemIniFile soBase;
  base.GravarIni(soBase);
  EXPECT_FALSE(soBase.SectionExists("NFe"));
  EXPECT_TRUE(soBase.ValueExists("DFe", "UF"));
}

TEST(Configuracoes, AssignCopiesThroughTheSetters) {
  TDFeTeste origem, destino;
  origem.Configuracoes().WebServices().SetUF("RS");
  origem.Configuracoes().WebServices().SetTimeOut(30000);
  origem.Configuracoes().Certificados().SetSenha("abc");
  origem.Configuracoes().Arquivos().OrdenacaoPath().Add().Item = TTagOrdenacaoPath::opCNPJ;
  destino.Configuracoes().Assign(origem.Configuracoes());
  EXPECT_EQ(destino.Configuracoes().WebServices().UFCodigo(), 43);
  EXPECT_EQ(destino.SSL().TimeOut, 30000);
  EXPECT_EQ(destino.SSL().Senha(), "abc");
  ASSERT_EQ(destino.Configuracoes().Arquivos().OrdenacaoPath().Count(), 1);
  EXPECT_EQ(destino.Configuracoes().Arquivos().OrdenacaoPath().GetItem(0).DisplayName(), "CNPJ");
}

}  // namespace
