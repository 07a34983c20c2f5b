// Company list, activation and the main window's small decisions, against
// the real central stand-in.
#include "app/PrincipalControle.h"

#include <gtest/gtest.h>

#include <fstream>

#include "PrincipalTeste.h"
#include "platform/AppFolder.h"

using namespace app;
using admin::TSSLType;
using principalteste::Usuario;

namespace {

struct CasoTLS {
  const char* ini;
  TSSLType esperado;
};

// EscolheTLS looks at the versions from 1.2 down to 1.0 and then LT_all, and takes the first that
// counts as marked. Per these cases, a key absent from the file counts as marked: an empty text
// gives 1.2, and "LT_TLSv1_2=true" alone gives 1.1. When every key is present and none reads
// exactly TRUE, the choice falls back to LT_TLSv1_2.
TEST(EscolhaTLS, PrimeiraVersaoMarcadaTRUE) {
  const CasoTLS casos[] = {
      {"", TSSLType::LT_TLSv1_2},
      {"[CONEXAO]\nLT_TLSv1_2=FALSE\nLT_TLSv1_1=TRUE\n", TSSLType::LT_TLSv1_1},
      {"[CONEXAO]\nLT_TLSv1_2=FALSE\nLT_TLSv1_1=FALSE\n", TSSLType::LT_TLSv1},
      {"[CONEXAO]\nLT_TLSv1_2=FALSE\nLT_TLSv1_1=FALSE\nLT_TLSv1_0=FALSE\nLT_all=TRUE\n", TSSLType::LT_all},
      {"[CONEXAO]\nLT_TLSv1_2=FALSE\nLT_TLSv1_1=FALSE\nLT_TLSv1_0=FALSE\n", TSSLType::LT_TLSv1_2},
      // Only "TRUE" exactly counts.
      {"[CONEXAO]\nLT_TLSv1_2=true\nLT_TLSv1_1=FALSE\nLT_TLSv1_0=FALSE\nLT_all=True\n", TSSLType::LT_TLSv1_2},
      {"[CONEXAO]\nLT_TLSv1_2=true\n", TSSLType::LT_TLSv1_1},
  };
  // Each case loads a fresh in-memory INI, so no key carries over from the case before, and the
  // INI text is printed when a case fails.
  for (const auto& c : casos) {
    platform::TMemIniFile ini;
    ini.SetText(c.ini);
    EXPECT_EQ(EscolheTLS(ini), c.esperado) << c.ini;
  }
}

TEST(EscolhaTLS, LidaDeConfiguracaoIniNaPastaDoPrograma) {
  // With the home scoped, the overload without arguments reads configuração.ini from AppFolder().
  // With no file it gives the default 1.2.
  testsupport::ScopedAppHome home;
  EXPECT_EQ(EscolheTLS(), TSSLType::LT_TLSv1_2);  // no file
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the next call. CRLF line ends still parse: 1.2 is FALSE and 1.1 is absent, so 1.1 is chosen.
  std::ofstream(platform::AppFolder() / u8"configuração.ini") << "[CONEXAO]\r\nLT_TLSv1_2=FALSE\r\n";
  EXPECT_EQ(EscolheTLS(), TSSLType::LT_TLSv1_1);
}

// AvisoCertificado compares the expiry date with the day of `agora`. Up to and including the
// expiry day it reports expired, then from 1 to 20 days ahead it warns, from 21 days on it says
// nothing, and a zero date gives nothing.
TEST(AvisoDoCertificado, VencidoProximoOuNada) {
  // The time of 14:30 is there so that the day-only comparison shows; `hoje` drops it.
  const platform::TDateTime agora = platform::EncodeDateTime(2026, 5, 10, 14, 30, 0);
  const platform::TDateTime hoje = platform::DateOf(agora);
  struct {
    platform::TDateTime vencimento;
    const char* texto;
    const char* data;
  } casos[] = {
      {hoje - 1, "Certificado digital vencido!", "Data validade: 09/05/2026"},
      // A date carries no time: a certificate that expires today is expired.
      {hoje, "Certificado digital vencido!", "Data validade: 10/05/2026"},
      {hoje + 1, "Certificado digital próximo da validade!", "Data validade: 11/05/2026"},
      {hoje + 10, "Certificado digital próximo da validade!", "Data validade: 20/05/2026"},
      {hoje + 20, "Certificado digital próximo da validade!", "Data validade: 30/05/2026"},
      {hoje + 21, "", ""},
      {0, "", ""},
  };
  for (const auto& c : casos) {
    const auto aviso = AvisoCertificado(c.vencimento, agora);
    // The expiry date is printed so that a failing row can be identified.
    EXPECT_EQ(aviso.Texto, c.texto) << platform::DateToStr(c.vencimento);
    EXPECT_EQ(aviso.Data, c.data);
  }
}

TEST(PermissoesDoMenu, SemPerfilEComPerfil) {
  // The comments give each demo user's role; user 2 is then made master by hand.
  auto master = Usuario(3);  // master and client user
  auto staff = Usuario(1);
  auto comum = Usuario(2);
  comum->UsuarioMaster = true;  // master, not a client user

  // PermissoesIniciais gives the company tile only to a master who is not a client user: user 2 as
  // master gets it, user 3 (master and client) and staff user 1 do not.
  EXPECT_FALSE(PermissoesIniciais(*master).GerenciarEmpresa);
  EXPECT_TRUE(PermissoesIniciais(*comum).GerenciarEmpresa);
  EXPECT_FALSE(PermissoesIniciais(*staff).GerenciarEmpresa);

  // Without a profile: nothing, or everything for staff who are client users.
  EXPECT_FALSE(PermissoesMenu(*staff, nullptr).ConsultaDFe);
  // A staff user with the client flag and no profile gets every tile, not just some.
  staff->UsuarioClientePelm = true;
  const auto todos = PermissoesMenu(*staff, nullptr);
  EXPECT_TRUE(todos.ConsultaDFe && todos.GerenciaDFe && todos.DFeEmitidos && todos.GerenciarEmpresa &&
              todos.GerenciarUsuario && todos.Perfil && todos.ConfiguracaoSistema && todos.CentroCusto);

  // From the profile's access flags; the company tile also for a master who
  // is not a client user; the cost-centre tile only for client users.
  platform::TMemTable direitos;
  // These are the columns of the profile rights rows that TPerfilUsuario is built from.
  direitos.FieldDefs().Add("PUD_PERMISSAO_ACESSAR", platform::TFieldType::ftString);
  direitos.FieldDefs().Add("PUD_PERMISSAO_EDITAR", platform::TFieldType::ftString);
  direitos.FieldDefs().Add("OPP_ID", platform::TFieldType::ftInteger);
  direitos.FieldDefs().Add("PERF_DESCRICAO", platform::TFieldType::ftString);
  direitos.FieldDefs().Add("PERF_ID", platform::TFieldType::ftInteger);
  direitos.FieldDefs().Add("PERF_FK_EMPRESA", platform::TFieldType::ftInteger);
  direitos.Open();
  // Two options get access "S" and edit "N" under profile 7. The expectations below show a profile
  // with DF-e query access and without DF-e management.
  for (int opcao : {1, 11}) {
    direitos.Append();
    direitos.FieldByName("PUD_PERMISSAO_ACESSAR").SetAsString("S");
    direitos.FieldByName("PUD_PERMISSAO_EDITAR").SetAsString("N");
    direitos.FieldByName("OPP_ID").SetAsInteger(opcao);
    direitos.FieldByName("PERF_ID").SetAsInteger(7);
    direitos.FieldByName("PERF_FK_EMPRESA").SetAsInteger(1);
    direitos.Post();
  }
  // The cursor is put back on the first row before the profile is built from the table.
  direitos.First();
  admin::TPerfilUsuario perfil(direitos);
  // The same profile gives different tiles depending on the user's flags: the company tile follows
  // master-not-client, and the cost-centre tile follows the client flag.
  const auto deComum = PermissoesMenu(*comum, &perfil);
  EXPECT_TRUE(deComum.ConsultaDFe);
  EXPECT_FALSE(deComum.GerenciaDFe);
  EXPECT_TRUE(deComum.GerenciarEmpresa);
  EXPECT_FALSE(deComum.CentroCusto);
  const auto deMaster = PermissoesMenu(*master, &perfil);
  EXPECT_FALSE(deMaster.GerenciarEmpresa);
  EXPECT_TRUE(deMaster.CentroCusto);
}

// RecusaConsultaDFe returns the message of the first check that fails, or "" when the window may
// open. The order is profile, then active company, then environment, so a case missing several
// things shows only the earliest message.
TEST(AberturaDaConsultaDFe, ChecagensNaOrdemComSuasMensagens) {
  // A profile built from an empty table holds no rights, yet passing it still satisfies the "has a
  // profile" check.
  platform::TMemTable semDireitos;
  semDireitos.FieldDefs().Add("PERF_ID", platform::TFieldType::ftInteger);
  semDireitos.Open();
  admin::TPerfilUsuario perfil(semDireitos);

  const std::string semPerfil = "Usuario ativo não tem perfil definido.";
  const std::string semEmpresa = "Atenção! Ative uma empresa antes de continuar!";
  const std::string semAmbiente = "Atenção! Configure os dados básicos da empresa, antes de consulta DF-e.";
  struct Caso {
    const char* nome;
    std::string funcionario, empresa, ambiente;
    bool comPerfil;
    std::string recusa;
  } casos[] = {
      {"liberada", "N", "1", "2", true, ""},
      {"sem perfil, antes da empresa", "N", "", "", false, semPerfil},
      {"funcionario sem perfil", "S", "1", "2", false, ""},
      {"marca de funcionario vazia, sem perfil", "", "1", "2", false, ""},
      {"sem empresa ativa, antes do ambiente", "N", "", "", true, semEmpresa},
      {"funcionario sem empresa", "S", "", "2", false, semEmpresa},
      {"empresa sem ambiente", "N", "1", "", true, semAmbiente},
      {"funcionario, empresa sem ambiente", "S", "1", "", false, semAmbiente},
  };
  for (const auto& c : casos) {
    admin::TDadosBasico dados;
    dados.UsuarioFuncionarioPelm = c.funcionario;
    dados.EmpresaAtivaID = c.empresa;
    dados.EmpresaAtivaAmbiente = c.ambiente;
    EXPECT_EQ(RecusaConsultaDFe(&dados, c.comPerfil ? &perfil : nullptr), c.recusa) << c.nome;
  }
  // A null login context gives the fixed "Erro. " whatever the profile.
  EXPECT_EQ(RecusaConsultaDFe(nullptr, &perfil), "Erro. ");  // no login context
}

// Records the activation's UI steps.
struct VisaoGravada : IPrincipalVisao {
  // Each counter counts one callback of the activation. The notices keep their text together with
  // their id, so both can be checked.
  int preparos = 0, permissoes = 0, limpezas = 0;
  std::vector<std::pair<std::string, int>> avisos;
  std::vector<std::string> falhas;
  void PreparaAtivacao() override { ++preparos; }
  void AtualizaPermissoes() override { ++permissoes; }
  void LimpaLogConsulta() override { ++limpezas; }
  void MostraComunicado(const std::string& texto, int id) override { avisos.emplace_back(texto, id); }
  void FalhaAtivacao(const std::string& mensagem) override { falhas.push_back(mensagem); }
};

class EmpresasDoUsuario : public principalteste::ServidorCentral {};

// A logged user with the company list loaded.
struct Sessao {
  // Members are initialised in the order they are declared, so `dados` and the still-empty
  // `perfil` already exist when `controle` receives them. The company list is loaded here.
  explicit Sessao(int usuario) : dados(Usuario(usuario)), controle(dados, perfil) { controle.CarregaEmpresas(); }
  std::unique_ptr<admin::TDadosBasico> dados;
  std::unique_ptr<admin::TPerfilUsuario> perfil;
  TPrincipalControle controle;
};

TEST_F(EmpresasDoUsuario, ListaConformeOUsuario) {
  struct {
    int usuario;
    std::vector<std::string> empresas;
  } casos[] = {
      {1, {"2", "1"}},  // staff: every active company, by name
      {2, {"1"}},       // linked to the first company only
      {3, {"2", "1"}},  // master linked to both
  };
  // Each case builds a fresh session, so the users never share a loaded list.
  for (const auto& c : casos) EXPECT_EQ(Sessao(c.usuario).controle.ListaEmpresas, c.empresas) << c.usuario;

  Sessao staff(1);
  TEmpresaLinha linha;
  // Linha copies the row at that index of the loaded list: staff's first entry is company 2. An
  // index past the two entries returns false.
  ASSERT_TRUE(staff.controle.Linha(0, linha));
  EXPECT_EQ(linha.EMP_ID, 2);
  EXPECT_EQ(linha.MI_NOME, "VILA VELHA");
  EXPECT_EQ(linha.UF_SIGLA, "ES");
  EXPECT_EQ(linha.MI_CODIGO, "3205200");
  EXPECT_EQ(linha.EMP_ID_GO, "102");
  EXPECT_GT(linha.EMP_DATA_VENC_CERT, platform::Date() + 300);
  EXPECT_FALSE(staff.controle.Linha(2, linha));
}

TEST_F(EmpresasDoUsuario, AtivacaoPreencheContextoPerfilConfiguracaoEAviso) {
  Sessao sessao(2);
  auto& [dados, perfil, controle] = sessao;
  // The panel guard and counter are lent to the activation, which sets the counter from 3 to 11
  // and clears the guard.
  std::atomic<bool> guarda{false};
  std::atomic<int> contador{3};
  controle.SetGuardaPainel(&guarda, &contador);
  TEmpresaLinha empresa;
  ASSERT_TRUE(controle.Linha(0, empresa));
  VisaoGravada visao;
  controle.AtivaEmpresa(empresa, visao);

  EXPECT_EQ(dados->EmpresaAtivaID, "1");
  EXPECT_EQ(dados->EmpresaAtivaRazao, "EMPRESA DEMONSTRACAO LTDA");
  EXPECT_EQ(dados->EmpresaAtivaCNPJ, "11.222.333/0001-81");
  EXPECT_EQ(dados->EmpresaAtivaMunicipio, "SÃO PAULO");
  EXPECT_EQ(dados->EmpresaAtivaCodIBGE, "3550308");
  EXPECT_EQ(dados->EmpresaAtivaUF, "SP");
  EXPECT_EQ(dados->EmpresaIDGO, "");  // only for client users
  EXPECT_EQ(dados->UsuarioPerfil, "3");
  EXPECT_FALSE(dados->UsuarioLogadoVisuArquivos);
  EXPECT_EQ(dados->EmpresaAtivaAmbiente, "H");
  EXPECT_FALSE(dados->EmpresaAtivaUsaCapicom);
  EXPECT_FALSE(dados->EmpresaAtivaUsaCC);
  EXPECT_EQ(dados->EmpresaAtivaTipoCC, "V");
  ASSERT_TRUE(perfil);
  EXPECT_EQ(perfil->ID, 3);
  EXPECT_TRUE(perfil->ConsultaDFeAcesso);
  EXPECT_FALSE(perfil->ConsultaDFeEditar);
  EXPECT_EQ(visao.preparos, 1);
  EXPECT_EQ(visao.permissoes, 1);
  EXPECT_EQ(visao.limpezas, 1);
  ASSERT_EQ(visao.avisos.size(), 1u);
  EXPECT_NE(visao.avisos[0].first.find("aviso de demonstração"), std::string::npos);
  EXPECT_EQ(visao.avisos[0].second, 1);
  // 11 is the value the panel tests show a fresh panel starting from, which makes its next run
  // reload the pending list.
  EXPECT_EQ(contador, 11);
  EXPECT_FALSE(guarda);  // released after the first steps
}

// The demo users walk their road in every company they see: staff of the
// firm (not a client user: the menu of his profile) and the master user of
// the client company get the DF-e windows, the registers and the settings
// after activating any of their companies; only the client user sees the
// cost-centre tile.
TEST_F(EmpresasDoUsuario, UsuariosDeDemonstracaoComOsBlocosDoSeuCaminho) {
  // Users 1 and 3 each activate every company in their own list.
  for (int usuario : {1, 3}) {
    Sessao sessao(usuario);
    auto& [dados, perfil, controle] = sessao;
    for (std::size_t i = 0; i < controle.ListaEmpresas.size(); ++i) {
      TEmpresaLinha empresa;
      ASSERT_TRUE(controle.Linha(static_cast<int>(i), empresa));
      VisaoGravada visao;
      controle.AtivaEmpresa(empresa, visao);
      const std::string caso = "usuário " + std::to_string(usuario) + ", empresa " + std::to_string(empresa.EMP_ID);
      ASSERT_TRUE(perfil) << caso;
      // TPermissoesMenu can be indexed by TTela, and the legend of DefinicaoTela names the failing
      // tile.
      const TPermissoesMenu blocos = PermissoesMenu(*dados, perfil.get());
      for (TTela t : {TTela::ConsultaDFe, TTela::GerenciaDFe, TTela::DFeEmitidos, TTela::GerenciarEmpresa,
                      TTela::GerenciarUsuario, TTela::Perfil, TTela::ConfiguracaoSistema})
        EXPECT_TRUE(blocos[t]) << caso << ", bloco " << DefinicaoTela(t).Legenda;
      EXPECT_EQ(blocos.CentroCusto, usuario == 3) << caso;
      // An empty answer from RecusaAbertura means the window opens for this user and company.
      for (TTela t : {TTela::ConsultaDFe, TTela::GerenciaDFe, TTela::DFeEmitidos, TTela::ConfiguracaoSistema})
        EXPECT_EQ(RecusaAbertura(t, dados.get(), perfil.get()), "") << caso << ", bloco " << DefinicaoTela(t).Legenda;
    }
  }
}

TEST_F(EmpresasDoUsuario, EmpresaSemConfiguracaoLimpaOsValoresDaAnterior) {
  using C = testsupport::TCampos;
  // An inactive company of the test's own, without configuration, whose row
  // holds an older program version.
  principalteste::Insere("EMPRESA", "EMP_ID",
                         C{{"EMP_ID", std::int64_t{60}}, {"EMP_RAZAO", "SEM CONFIGURACAO LTDA"},
                           {"EMP_CNPJ", "11444777000161"}, {"EMP_FK_CIDADE", std::int64_t{1}},
                           {"EMP_SITUACAO", "I"}, {"EMP_VERSAO", "7.00 - 20240101"}, {"EMP_ID_GO", std::int64_t{160}}});
  // The row is filled by hand rather than through Linha, because company 60 is inactive and staff
  // lists only active companies.
  TEmpresaLinha empresa;
  empresa.EMP_ID = 60;
  empresa.EMP_RAZAO = "SEM CONFIGURACAO LTDA";
  empresa.EMP_CNPJ = "11444777000161";
  empresa.EMP_VERSAO = "7.00 - 20240101";
  empresa.EMP_ID_GO = "160";
  const std::string sqlVersao = "SELECT EMP_VERSAO FROM dbo.EMPRESA WHERE EMP_ID = 60";

  // Both users start from a context filled in by an earlier company, so the test shows that
  // activation clears every one of those values.
  for (int usuario : {1, 3}) {
    std::unique_ptr<admin::TDadosBasico> dados = Usuario(usuario);
    // What the previous company left in the context.
    dados->EmpresaAtivaAmbiente = "P";
    dados->EmpresaAtivaUsaCapicom = true;
    dados->EmpresaAtivaUsaCC = true;
    dados->EmpresaAtivaTipoCC = "P";
    dados->COnfigPathXMLFornecedor = "/tmp/xml";
    dados->UsuarioPerfil = "1";
    std::unique_ptr<admin::TPerfilUsuario> perfil = std::make_unique<admin::TPerfilUsuario>("1", "1");
    TPrincipalControle controle(dados, perfil);
    VisaoGravada visao;
    controle.AtivaEmpresa(empresa, visao);

    EXPECT_EQ(dados->EmpresaAtivaID, "60");
    EXPECT_EQ(dados->EmpresaAtivaAmbiente, "");
    EXPECT_FALSE(dados->EmpresaAtivaUsaCapicom);
    EXPECT_FALSE(dados->EmpresaAtivaUsaCC);
    EXPECT_EQ(dados->EmpresaAtivaTipoCC, "");
    EXPECT_EQ(dados->COnfigPathXMLFornecedor, "");
    EXPECT_EQ(dados->UsuarioPerfil, "");
    // Without configuration the activation drops the profile and clears the profile id. It still
    // refreshes permissions once and shows no notice.
    EXPECT_FALSE(perfil);
    EXPECT_EQ(visao.permissoes, 1);
    EXPECT_TRUE(visao.avisos.empty());
    // Only the client user (3) stamps EMP_VERSAO with TextoVersaoPrincipal() and takes the
    // company's EMP_ID_GO.
    if (usuario == 1) {
      // Staff of the firm never stamp the version.
      EXPECT_EQ(testsupport::LeValor(sqlVersao, "EMP_VERSAO"), "7.00 - 20240101");
      EXPECT_EQ(dados->EmpresaIDGO, "");
    } else {
      EXPECT_EQ(testsupport::LeValor(sqlVersao, "EMP_VERSAO"), TextoVersaoPrincipal());
      EXPECT_EQ(dados->EmpresaIDGO, "160");
    }
  }
}

// The activation runs on another thread. The first callback passed in holds it until `liberado` is
// set, and the second one counts the runs that ended.
TEST_F(EmpresasDoUsuario, AtivacaoEmSegundoPlanoUmaDeCadaVez) {
  Sessao sessao(3);
  auto& [dados, perfil, controle] = sessao;
  TEmpresaLinha empresa;
  ASSERT_TRUE(controle.Linha(1, empresa));
  VisaoGravada visao;
  std::atomic<bool> liberado{false};
  std::atomic<int> fins{0};
  // The call returns true only when it actually starts a run.
  ASSERT_TRUE(controle.AtivaEmpresaEmSegundoPlano(
      empresa, visao, [&] { principalteste::EsperaSem([&] { return liberado.load(); }); }, [&] { ++fins; }));
  // A second click while the first activation runs starts nothing.
  EXPECT_FALSE(controle.AtivaEmpresaEmSegundoPlano(empresa, visao, {}, [&] { ++fins; }));
  liberado = true;
  // Aguarda waits for the run in progress. A count of 1 shows that the end callback of the refused
  // second call never ran.
  controle.Aguarda({});
  EXPECT_EQ(fins, 1);
  // User 3's list is {"2", "1"}, so the row at index 1 is company 1, and its activation loads
  // profile 1.
  EXPECT_EQ(dados->EmpresaAtivaID, "1");
  ASSERT_TRUE(perfil);
  EXPECT_EQ(perfil->ID, 1);
  EXPECT_TRUE(dados->UsuarioLogadoVisuArquivos);
}

}  // namespace
