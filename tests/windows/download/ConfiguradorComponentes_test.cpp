// Set-up of the NF-e, CT-e and NFS-e components from the company rows on the
// real central stand-in.
#include <gtest/gtest.h>

#include "DownloadFixture.h"
#include "nfse/framework/VORuNFSe.h"
#include "nfse/providers/RegistroProvedores.h"
#include "platform/Base64.h"
#include "windows/download/ConfiguradorComponentes.h"

namespace downloadtest {
namespace {

// Fixture whose nfe, cte and log outlive each Com call, so a second set-up on the same component
// shows what the first one left behind, and log lines from several calls pile up until Limpa.
class Configurador : public DownloadTest {
 protected:
  // Runs `fn` with a set-up over a fresh context of `d`.
  template <class Fn>
  void Com(const admin::TDadosBasico& d, Fn fn) {
    // The context gets an empty component set; every test hands its own components straight to the
    // ConfiguraComponente calls.
    TComponentesDFe vazios;
    // Never set, so no set-up here is cut short by an interruption.
    std::atomic<bool> interrompe{false};
    // A new context and configurator per call: whatever a run remembers, such as the kinds that
    // already failed, starts over with each Com.
    TContextoConsulta ctx(d, log, interrompe, visao, vazios, TOrcamentoDownload::Global(), {});
    TConfiguradorComponentes cfg(ctx);
    fn(cfg);
  }
  // A certificate on the central server whose file holds "PFX-BYTES".
  void CertificadoNoServidor(const std::string& id, const std::string& senha) {
    // The file is stored Base64-encoded, so a set-up that decodes it yields "PFX-BYTES" in
    // DadosPFX, as the tests check.
    GuardaCertificado(id, platform::EncodeBase64("PFX-BYTES"), senha);
  }

  TLogConsulta log;
  NFeRoteirizada nfe;
  CTeRoteirizada cte;
};

TEST_F(Configurador, ConfiguresFoldersEnvironmentVersionAndTimeouts) {
  // "P" selects production, which the check on n.Producao below expects.
  Altera("CONFIGURACAO", "CONFIG_FK_EMP", Id(), "CONFIG_AMBIENTE_WEBSERVICE", platform::TFieldType::ftString, "P");
  Com(dados, [&](TConfiguradorComponentes& cfg) {
    ASSERT_TRUE(cfg.ConfiguraComponenteNFe(nfe)) << log.Texto();
    ASSERT_TRUE(cfg.ConfiguraComponenteCTe(cte));
  });
  const auto& n = nfe.Configuracao();
  const auto pasta = home.path() / CNPJ();
  EXPECT_TRUE(n.Producao);
  EXPECT_EQ(n.UF, "SP");
  EXPECT_EQ(n.VersaoDF, "4.00");
  EXPECT_EQ(n.PathDownload, pasta / "Download");
  EXPECT_EQ(n.PathEvento, pasta / "Evento");
  EXPECT_EQ(n.PathSchemas, home.path() / "Schemas" / "NFe");
  // The time-out and the retry interval are in milliseconds: 45 s per request and 2 s between each
  // of the 10 tries.
  EXPECT_EQ(n.TimeOut, 45000);
  EXPECT_EQ(n.Tentativas, 10);
  EXPECT_EQ(n.IntervaloTentativas, 2000);
  EXPECT_TRUE(n.SalvarWebServices && n.SalvarGeral);
  // The fixture's own company is set up by serial number, not by a PFX file; the next test relies
  // on that difference.
  EXPECT_EQ(n.NumeroSerie, "0A1B2C");
  // The set-up creates these four folders below the folder named by the company's CNPJ digits.
  for (const char* sub : {"Download", "Salvar", "Evento", "Temp"}) EXPECT_TRUE(fs::is_directory(pasta / sub)) << sub;
  const auto& c = cte.Configuracao();
  EXPECT_EQ(c.VersaoDF, "3.00");
  EXPECT_EQ(c.PathSchemas, home.path() / "Schemas" / "CTe");
  // Unlike NF-e, the CT-e set-up gets no event folder and saves neither web-service nor general
  // files.
  EXPECT_TRUE(c.PathEvento.empty());
  EXPECT_FALSE(c.SalvarWebServices || c.SalvarGeral);
}

// The same nfe object is set up first from a server-stored PFX and then by serial number; the
// second set-up must blank the PFX data and password instead of keeping them next to the serial.
TEST_F(Configurador, OneCompanysCertificateNeverStaysForTheNext) {
  auto servidor = NovaEmpresa();
  CertificadoNoServidor(servidor.EmpresaAtivaID, "1234");
  Com(servidor, [&](TConfiguradorComponentes& cfg) { ASSERT_TRUE(cfg.ConfiguraComponenteNFe(nfe)) << log.Texto(); });
  EXPECT_EQ(nfe.Configuracao().DadosPFX, "PFX-BYTES");
  EXPECT_EQ(nfe.Configuracao().Senha, "1234");
  EXPECT_EQ(nfe.Configuracao().NumeroSerie, "");

  Com(dados, [&](TConfiguradorComponentes& cfg) { ASSERT_TRUE(cfg.ConfiguraComponenteNFe(nfe)) << log.Texto(); });
  EXPECT_EQ(nfe.Configuracao().NumeroSerie, "0A1B2C");
  EXPECT_EQ(nfe.Configuracao().DadosPFX, "");
  EXPECT_EQ(nfe.Configuracao().Senha, "");
}

TEST_F(Configurador, SetUpsThatCannotBeCompletedSayWhy) {
  auto semSenha = NovaEmpresa();
  CertificadoNoServidor(semSenha.EmpresaAtivaID, "");
  auto versao = NovaEmpresa();
  Altera("EMPRESA", "EMP_ID", versao.EmpresaAtivaID, "EMP_VERSAO_SCHEMA", platform::TFieldType::ftString, "9.99");
  auto semLinha = dados;
  // An ID with no configuration row, so the set-up stops before it reads anything else.
  semLinha.EmpresaAtivaID = "987654";
  auto semArquivo = NovaEmpresa();
  CertificadoNoServidor(semArquivo.EmpresaAtivaID, "1234");
  // The certificate record exists but its file blob is emptied, which is a different case from an
  // empty password.
  Altera("EMPRESA", "EMP_ID", semArquivo.EmpresaAtivaID, "EMP_ARQ_CERTIFICADO", platform::TFieldType::ftBlob, "");
  // cteRecusa marks the cases in which the CT-e set-up throws; only the NF-e schema-version case
  // lets CT-e through, because that version applies to NF-e alone.
  struct Caso {
    const char* o_que;
    admin::TDadosBasico d;
    bool semSchemas;
    bool cteRecusa;
    const char* linha;
  } casos[] = {
      {"no configuration row", semLinha, false, true,
       "ANTES DE INICIAR A CONSULTA, É NECESSÁRIO INFORMAR ALGUMAS INFORMAÇÕES SOBRE A EMPRESA."},
      {"unknown schema version of NF-e only", versao, false, false, "VERSÃO DO SCHEMA NF-E \"9.99\" NÃO RECONHECIDA."},
      {"empty certificate password", semSenha, false, true,
       "ERRO. NÃO FOI DEFINIDA A SENHA DO CERTIFICADO NO CADASTRO DA EMPRESA."},
      {"certificate on the server without its file", semArquivo, false, true,
       "ERRO. NÃO FOI GRAVADO O CERTIFICADO DIGITAL NO CADASTRO DA EMPRESA."},
      {"no schema folder", dados, true, true, "PASTA SCHEMA NÃO LOCALIZADA."},
  };
  // Every case runs in one fixture, and the schema folder removed below is never restored, so the
  // "no schema folder" case has to stay last.
  for (const auto& c : casos) {
    SCOPED_TRACE(c.o_que);
    // Clears earlier cases' lines so the search below only sees this case's output.
    log.Limpa();
    if (c.semSchemas) fs::remove_all(home.path() / "Schemas");
    Com(c.d, [&](TConfiguradorComponentes& cfg) {
      // NF-e reports failure by returning false, while the CT-e set-up throws.
      EXPECT_FALSE(cfg.ConfiguraComponenteNFe(nfe));
      if (c.cteRecusa)
        EXPECT_THROW(cfg.ConfiguraComponenteCTe(cte), std::exception);
      else
        EXPECT_TRUE(cfg.ConfiguraComponenteCTe(cte));
    });
    EXPECT_NE(log.Texto().find(c.linha), std::string::npos) << log.Texto();
  }
}

// A company's set-up that fails after another company's leaves each
// component as new: the NF-e and CT-e components are emptied, the NFS-e ones
// replaced (keeping whether they write a file per note); the log names the
// company and the cause once per kind, and a later set-up of a kind that
// failed in the run is refused at once, emptying the component it was given.
TEST_F(Configurador, AFailedSetUpLeavesTheComponentsAsNew) {
  // Registers the providers so the municipality code 3550308 resolves to one in the embedded
  // table.
  nfse::RegistrarProvedoresNFSe();
  CertificadoNoServidor(Id(), "1234");
  // A municipal registration together with the IBGE code is what lets the service-provided NFS-e
  // set-up go ahead.
  Altera("EMPRESA", "EMP_ID", Id(), "EMP_INSC_MUNICIPAL", platform::TFieldType::ftString, "12.345-6");
  dados.EmpresaAtivaCodIBGE = "3550308";
  // The NFS-e components are passed as unique_ptr, which lets the configurator replace the object
  // itself rather than empty it.
  auto prestados = std::make_unique<nfse::TVORuNFSe>();
  auto tomados = std::make_unique<nfse::TVORuNFSe>();
  // Opposite Salvar flags, so the test can see that each replacement keeps its own.
  prestados->Configuracoes().Arquivos().Salvar = false;
  tomados->Configuracoes().Arquivos().Salvar = true;
  Com(dados, [&](TConfiguradorComponentes& cfg) {
    ASSERT_TRUE(cfg.ConfiguraComponenteNFe(nfe)) << log.Texto();
    ASSERT_TRUE(cfg.ConfiguraComponenteCTe(cte));
    ASSERT_TRUE(cfg.ConfiguraComponenteNFSe(prestados));
    ASSERT_TRUE(cfg.ConfiguraComponenteNFSeTomados(tomados));
  });
  // Baseline: the first company is fully set up before the failing one.
  ASSERT_EQ(nfe.Configuracao().DadosPFX, "PFX-BYTES");
  ASSERT_TRUE(prestados->Provider());

  auto b = NovaEmpresa();
  b.EmpresaAtivaCodIBGE = "3550308";
  Altera("EMPRESA", "EMP_ID", b.EmpresaAtivaID, "EMP_INSC_MUNICIPAL", platform::TFieldType::ftString, "98.765-4");
  // The empty password makes every set-up for company b fail.
  CertificadoNoServidor(b.EmpresaAtivaID, "");
  log.Limpa();
  // A second NF-e component, given what was left in nfe, to check that a kind that already failed
  // in this run is refused without being set up.
  NFeRoteirizada outra;
  Com(b, [&](TConfiguradorComponentes& cfg) {
    EXPECT_FALSE(cfg.ConfiguraComponenteNFe(nfe));
    // After NF-e has failed, the other kinds throw EConfiguracaoDFe instead of returning false.
    EXPECT_THROW(cfg.ConfiguraComponenteCTe(cte), EConfiguracaoDFe);
    EXPECT_THROW(cfg.ConfiguraComponenteNFSe(prestados), EConfiguracaoDFe);
    EXPECT_THROW(cfg.ConfiguraComponenteNFSeTomados(tomados), EConfiguracaoDFe);
    outra.Configura(nfe.Configuracao());
    // Resets the counter so only calls made by the refused set-up are counted.
    outra.configuracoes = 0;
    EXPECT_FALSE(cfg.ConfiguraComponenteNFe(outra));
    EXPECT_EQ(outra.configuracoes, 0) << "refused without a set-up";
    EXPECT_EQ(outra.limpezas, 1);
  });
  // Both DF-e components end up blank in certificate, state and folders alike.
  for (const TConfigComponenteDFe* c : {&nfe.Configuracao(), &cte.Configuracao()}) {
    EXPECT_EQ(c->NumeroSerie, "");
    EXPECT_EQ(c->DadosPFX, "");
    EXPECT_EQ(c->Senha, "");
    EXPECT_EQ(c->UF, "");
    EXPECT_TRUE(c->PathDownload.empty() && c->PathSalvar.empty() && c->PathSchemas.empty());
  }
  // The replaced NFS-e components carry no certificate, emitter, municipality or provider.
  for (nfse::TVORuNFSe* c : {prestados.get(), tomados.get()}) {
    auto& cf = c->Configuracoes();
    EXPECT_EQ(cf.Certificados().DadosPFX(), "");
    EXPECT_EQ(cf.Certificados().NumeroSerie(), "");
    EXPECT_EQ(cf.Certificados().Senha(), "");
    EXPECT_EQ(cf.Arquivos().PathNFSe, "");
    EXPECT_EQ(cf.Geral().Emitente.CNPJ, "");
    EXPECT_EQ(cf.Geral().Emitente.InscMun, "");
    EXPECT_EQ(cf.Geral().CodigoMunicipio(), 0);
    EXPECT_EQ(cf.Geral().xProvedor(), "");
    EXPECT_FALSE(c->Provider());
  }
  // Salvar survived the replacement: false for the services provided, true for those taken.
  EXPECT_FALSE(prestados->Configuracoes().Arquivos().Salvar);
  EXPECT_TRUE(tomados->Configuracoes().Arquivos().Salvar);

  // Each line reads "CONSULTA <kind> CANCELADA PARA A EMPRESA <razão> (CNPJ <digits>): ERRO. NÃO
  // FOI DEFINIDA A SENHA…".
  const std::string causa = "): ERRO. NÃO FOI DEFINIDA A SENHA DO CERTIFICADO NO CADASTRO DA EMPRESA.";
  const std::string empresa = " CANCELADA PARA A EMPRESA " + b.EmpresaAtivaRazao + " (CNPJ " +
                              download::DigitosCNPJ(b.EmpresaAtivaCNPJ) + causa;
  for (const char* tipo : {"NF-E", "CT-E", "NFS-E DE SERVIÇOS PRESTADOS", "NFS-E DE SERVIÇOS TOMADOS"}) {
    SCOPED_TRACE(tipo);
    const std::string linha = std::string("CONSULTA ") + tipo + empresa;
    const auto primeira = log.Texto().find(linha);
    EXPECT_NE(primeira, std::string::npos) << log.Texto();
    // A second search beginning after the first hit must find nothing, even though NF-e was
    // attempted twice, on nfe and on outra.
    EXPECT_EQ(log.Texto().find(linha, primeira + 1), std::string::npos) << "once per kind\n" << log.Texto();
  }
}

// The NFS-e set-ups: production whatever environment the company names, the
// Salvar and XML folders made (below "Tomados" for the taken services), the
// emitter, and the provider of the company's municipality from the embedded
// table; the log line names the provider the previous set-up chose, empty
// the first time. A municipality code the table does not know raises and
// selects no provider; a company without municipal registration only has
// the taken services set up.
TEST_F(Configurador, NFSeEmProducaoComPastasEProvedorDoMunicipio) {
  nfse::RegistrarProvedoresNFSe();
  Altera("EMPRESA", "EMP_ID", Id(), "EMP_INSC_MUNICIPAL", platform::TFieldType::ftString, "12.345-6");
  dados.EmpresaAtivaCodIBGE = "3550308";
  auto prestados = std::make_unique<nfse::TVORuNFSe>();
  auto tomados = std::make_unique<nfse::TVORuNFSe>();
  Com(dados, [&](TConfiguradorComponentes& cfg) {
    ASSERT_TRUE(cfg.ConfiguraComponenteNFSe(prestados));
    // The first set-up logs an empty provider name, so the log holds only its line break.
    EXPECT_EQ(log.Texto(), "\r\n") << "no provider before the first set-up";
    ASSERT_TRUE(cfg.ConfiguraComponenteNFSe(prestados));
    // The second set-up logs the provider chosen by the first, upper-cased, after another line
    // break.
    EXPECT_EQ(log.Texto(), "\r\n\r\nISSSAOPAULO");
    ASSERT_TRUE(cfg.ConfiguraComponenteNFSeTomados(tomados));
  });
  const fs::path base = home.path() / CNPJ() / "NFSe";
  for (nfse::TVORuNFSe* c : {prestados.get(), tomados.get()}) {
    // The taken-services folders sit below "Tomados".
    const fs::path pasta = c == tomados.get() ? base / "Tomados" : base;
    SCOPED_TRACE(pasta.string());
    auto& cf = c->Configuracoes();
    EXPECT_EQ(cf.WebServices().Ambiente(), dfe::TpcnTipoAmbiente::taProducao);
    EXPECT_EQ(fs::path(cf.Arquivos().PathNFSe), pasta / "XML");
    for (const char* sub : {"Salvar", "XML"}) EXPECT_TRUE(fs::is_directory(pasta / sub)) << sub;
    EXPECT_EQ(cf.Certificados().NumeroSerie(), "0A1B2C");
  }
  const auto& g = prestados->Configuracoes().Geral();
  EXPECT_EQ(g.Emitente.CNPJ, CNPJ());
  // The registration "12.345-6" is kept as digits only.
  EXPECT_EQ(g.Emitente.InscMun, "123456");
  EXPECT_EQ(g.CodigoMunicipio(), 3550308);
  EXPECT_EQ(g.xProvedor(), "ISSSaoPaulo");
  EXPECT_EQ(tomados->Configuracoes().Geral().CodigoMunicipio(), 0) << "the taken services choose it per pass";

  auto desconhecido = dados;
  // A code the table does not know; the component's message is checked word for word.
  desconhecido.EmpresaAtivaCodIBGE = "9999999";
  auto outro = std::make_unique<nfse::TVORuNFSe>();
  Com(desconhecido, [&](TConfiguradorComponentes& cfg) {
    try {
      cfg.ConfiguraComponenteNFSe(outro);
      ADD_FAILURE() << "an unknown municipality is set up";
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), "Código do Município [9999999] não Encontrado.");
    }
  });
  // The failed lookup selects no provider.
  EXPECT_FALSE(outro->Provider());

  // A new company without municipal registration: the provided-services set-up is refused and
  // creates no XML folder, while the taken-services one goes ahead.
  auto semInscricao = NovaEmpresa();
  auto semPrestados = std::make_unique<nfse::TVORuNFSe>();
  auto semTomados = std::make_unique<nfse::TVORuNFSe>();
  log.Limpa();
  Com(semInscricao, [&](TConfiguradorComponentes& cfg) {
    EXPECT_FALSE(cfg.ConfiguraComponenteNFSe(semPrestados));
    EXPECT_TRUE(cfg.ConfiguraComponenteNFSeTomados(semTomados));
  });
  EXPECT_NE(log.Texto().find("INSCRIÇÃO MUNICIPAL NÃO INFORMADA. OPÇÃO DE CONSULTA NFS-E CANCELADA."), std::string::npos);
  const fs::path outraBase = home.path() / download::DigitosCNPJ(semInscricao.EmpresaAtivaCNPJ) / "NFSe";
  EXPECT_FALSE(fs::exists(outraBase / "XML"));
  EXPECT_TRUE(fs::is_directory(outraBase / "Tomados" / "XML"));
}

}  // namespace
}  // namespace downloadtest
