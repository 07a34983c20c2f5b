/*
 * Tests the login service's local files, its SQL and version checks, and its answers from the
 * CentralFixture server and from an absent server. Sistema.ini under CONFPLM keeps, in a section
 * named after the computer, whether to remember the user and the e-mail. AUZ.ini keeps e-mail and
 * password in section GERAL for automatic access. Every stored value passes through
 * TCNUtils::Criptografia: Embaralha writes values in stored form and Restaura reads them back.
 * ValidaUsuario returns a ResultadoLogin plus user data on success, and BuscaVersaoAtualizacao
 * returns the newest version or an error text.
 */
#include "app/LoginServico.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/IniFile.h"
#include "server/CNUtils.h"
#include "support/CentralRows.h"
#include "support/CentralFixture.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Mode "E" with ChaveCriptografia gives the stored form of a value, and mode "D" turns a stored
// value back into clear text.
std::string Embaralha(const std::string& s) { return TCNUtils::Criptografia("E", s, ChaveCriptografia); }
std::string Restaura(const std::string& s) { return TCNUtils::Criptografia("D", s, ChaveCriptografia); }

// ---- the two INI files -------------------------------------------------

class ArquivosDeLogin : public ::testing::Test {
 protected:
  // The fixture is created anew for each test, so home gives each test its own folder; Sistema,
  // Auz and Secao name the two files and this computer's section inside it.
  testsupport::ScopedAppHome home;
  fs::path Sistema() const { return home.path() / "CONFPLM" / "Sistema.ini"; }
  fs::path Auz() const { return home.path() / "CONFPLM" / "AUZ.ini"; }
  std::string Secao() const { return TCNUtils::GetComputerNameFunc(); }
};

TEST_F(ArquivosDeLogin, LembrarUsuarioGravaEmailMasNaoASenha) {
  // With nothing stored, nothing is remembered, yet afterwards the CONFPLM folder exists; the
  // automatic-access reader below leaves no folder.
  EXPECT_FALSE(app::LerLembrarUsuario());
  EXPECT_TRUE(fs::is_directory(home.path() / "CONFPLM"));

  // Surrounding spaces are trimmed before storing; LEMBRAR holds "SIM" and no PSW key is written.
  app::GravaLembrarUsuario(true, "  ana@empresa.com.br ");
  platform::TMemIniFile ini(Sistema());
  EXPECT_EQ(Restaura(ini.ReadString(Secao(), "LEMBRAR")), "SIM");
  EXPECT_EQ(Restaura(ini.ReadString(Secao(), "USUARIO")), "ana@empresa.com.br");
  EXPECT_FALSE(ini.ValueExists(Secao(), "PSW"));
  EXPECT_EQ(app::LerLembrarUsuario().value_or("-"), "ana@empresa.com.br");

  // Turning the option off stores "NAO", and reading then yields nothing.
  app::GravaLembrarUsuario(false, "ana@empresa.com.br");
  EXPECT_EQ(Restaura(platform::TMemIniFile(Sistema()).ReadString(Secao(), "LEMBRAR")), "NAO");
  EXPECT_FALSE(app::LerLembrarUsuario());
}

// A PSW key left in this computer's section is removed by the next write, while another computer's
// section keeps its values.
TEST_F(ArquivosDeLogin, SenhaDeixadaPorVersaoAntigaESecaoDeOutroComputadorPreservada) {
  platform::TMemIniFile ini(Sistema());
  ini.WriteString(Secao(), "PSW", Embaralha("segredo"));
  ini.WriteString("OUTRO-PC", "LEMBRAR", Embaralha("SIM"));
  ini.WriteString("OUTRO-PC", "USUARIO", Embaralha("bia@x.com"));
  // UpdateFile writes the in-memory INI to disk; without it the service would find none of these
  // keys.
  ini.UpdateFile();

  app::GravaLembrarUsuario(true, "ana@x.com");
  platform::TMemIniFile depois(Sistema());
  EXPECT_FALSE(depois.ValueExists(Secao(), "PSW"));
  EXPECT_EQ(Restaura(depois.ReadString("OUTRO-PC", "USUARIO")), "bia@x.com");
  EXPECT_EQ(app::LerLembrarUsuario().value_or("-"), "ana@x.com");
}

TEST_F(ArquivosDeLogin, ValoresIlegiveisNaoPreenchemNada) {
  platform::TMemIniFile ini(Sistema());
  ini.WriteString(Secao(), "LEMBRAR", Embaralha("SIM"));
  // "XYZ" does not restore with mode "D", so the user counts as not remembered even though LEMBRAR
  // says "SIM".
  ini.WriteString(Secao(), "USUARIO", "XYZ");  // not a scrambled value
  ini.UpdateFile();
  EXPECT_FALSE(app::LerLembrarUsuario());
}

TEST_F(ArquivosDeLogin, AcessoAutomaticoGravaLeEApaga) {
  EXPECT_FALSE(app::LerAcessoAutomatico());
  // The reader fails without creating CONFPLM.
  EXPECT_FALSE(fs::exists(home.path() / "CONFPLM"));  // reading does not create the folder

  // Both values are trimmed: " s3nha " is stored and returned as "s3nha".
  app::GravaAcessoAutomatico(" ana@x.com ", " s3nha ");
  platform::TMemIniFile ini(Auz());
  EXPECT_EQ(Restaura(ini.ReadString("GERAL", "USUARIO")), "ana@x.com");
  EXPECT_EQ(Restaura(ini.ReadString("GERAL", "WRD")), "s3nha");
  auto a = app::LerAcessoAutomatico();
  ASSERT_TRUE(a);
  EXPECT_EQ(a->Email, "ana@x.com");
  EXPECT_EQ(a->Senha, "s3nha");

  // ApagaAcessoAutomatico removes AUZ.ini itself, not just its keys.
  app::ApagaAcessoAutomatico();
  EXPECT_FALSE(fs::exists(Auz()));
  EXPECT_FALSE(app::LerAcessoAutomatico());
}

// The file holds the password: its owner's alone, also over one an older
// version left readable by all.
TEST_F(ArquivosDeLogin, AcessoAutomaticoSoODonoLe) {
  // Under umask 022 new files default to 0644, so the 0600 mode must come from the write itself.
  // The second pass starts from a file changed to 0644 and checks that the write narrows it again.
  const mode_t anterior = ::umask(022);
  for (int vez = 0; vez < 2; ++vez) {
    app::GravaAcessoAutomatico("ana@x.com", "s3nha");
    struct stat st {};
    ASSERT_EQ(::stat(Auz().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u) << vez;
    fs::permissions(Auz(), fs::perms(0644), fs::perm_options::replace);
  }
  ::umask(anterior);
  // value_or with an empty TAcessoAutomatico makes a failed read show up as an empty password
  // instead of an exception.
  EXPECT_EQ(app::LerAcessoAutomatico().value_or(app::TAcessoAutomatico{}).Senha, "s3nha");
}

TEST_F(ArquivosDeLogin, AcessoAutomaticoComValorVazioNaoEntra) {
  // Two spaces trim to an empty password, and the second pair has an empty e-mail; either blank
  // value refuses automatic access.
  for (const auto& [email, senha] : {std::pair{"ana@x.com", "  "}, std::pair{"", "s3nha"}}) {
    platform::TMemIniFile ini(Auz());
    ini.WriteString("GERAL", "USUARIO", Embaralha(email));
    ini.WriteString("GERAL", "WRD", Embaralha(senha));
    ini.UpdateFile();
    EXPECT_FALSE(app::LerAcessoAutomatico()) << email << "/" << senha;
  }
}

TEST(SqlValidaUsuario, AparaEDobraAspas) {
  // The e-mail must appear trimmed, with its single quote doubled to '' inside the literal.
  const std::string sql = app::SqlValidaUsuario("  o'neil@x.com ");
  EXPECT_NE(sql.find("C.CTUSU_EMAIL = 'o''neil@x.com'"), std::string::npos) << sql;
  // The query keeps only users whose situation is 'A'.
  EXPECT_NE(sql.find("WHERE  CTUSU_SITUACAO = 'A'"), std::string::npos) << sql;
}

TEST(PrecisaAtualizar, SoAMesmaVersaoEscritaIgualDispensa) {
  // The comparison is of the written text: "7.01" alone dispenses the update, and "7.00", "7.1",
  // empty, "7.02" and "10.0" all ask for it.
  EXPECT_FALSE(app::PrecisaAtualizar("7.01"));
  for (const char* v : {"7.00", "7.1", "", "7.02", "10.0"}) EXPECT_TRUE(app::PrecisaAtualizar(v)) << v;
}

// ---- against the central stand-in --------------------------------------

class LoginNoServidor : public testsupport::CentralFixture {
 protected:
  // Runs once for the suite and adds three users. User 101 is not released (LIBERADO "N"), and 102
  // is inactive (SITUACAO "I"). User 103 is stored with the raw value "ZZ" in place of a scrambled
  // password.
  static void SetUpTestSuite() {
    CentralFixture::SetUpTestSuite();
    auto cliente = ClienteDaSuite();
    InsereUsuario(101, "naoliberado@x.com", "abc123", "A", "N");
    InsereUsuario(102, "inativo@x.com", "abc123", "I", "S");
    InsereUsuario(103, "senharuim@x.com", "", "A", "S", "ZZ");
  }
  static void InsereUsuario(int id, const std::string& email, const std::string& senha, const std::string& situacao,
                            const std::string& liberado, const std::string& senhaGuardada = {}) {
    // InsereLinha reports through a result string, and "Sucess:" in it marks a row written.
    const std::string r = testsupport::InsereLinha(
        "CT_USUARIO", "CTUSU_ID",
        {{"CTUSU_ID", std::int64_t{id}},
         {"CTUSU_EMAIL", email},
         {"CTUSU_NOME", "USUARIO " + std::to_string(id)},
         {"CTUSU_SENHA", senhaGuardada.empty() ? Embaralha(senha) : senhaGuardada},
         {"CTUSU_SITUACAO", situacao},
         {"CTUSU_LIBERADO", liberado},
         {"CTUSU_FUNCIONARIO_PELM", "N"},
         {"CTUSU_CLIENTE_PELM", "N"},
         {"CTUSU_MASTER", "N"}});
    ASSERT_NE(r.find("Sucess:"), std::string::npos) << r;
  }
};

// Beyond the case notes, an unreleased account reports rlContaNaoAtivada even with a wrong
// password. An inactive account answers like a wrong password, and a quote in the e-mail cannot
// widen the query.
TEST_F(LoginNoServidor, ResultadoDaValidacao) {
  struct {
    const char* email;
    const char* senha;
    app::ResultadoLogin esperado;
  } casos[] = {
      {"funcionario@pelm.com.br", "pelm123", app::rlSucesso},
      {"  FUNCIONARIO@Pelm.com.br ", " pelm123 ", app::rlSucesso},  // e-mail lower-cased, both trimmed
      {"cliente@demonstracao.com.br", "cliente123", app::rlSucesso},
      {"funcionario@pelm.com.br", "PELM123", app::rlEmailOuSenhaInvalido},  // case-sensitive password
      {"funcionario@pelm.com.br", "errada", app::rlEmailOuSenhaInvalido},
      {"ninguem@x.com", "pelm123", app::rlEmailOuSenhaInvalido},
      {"naoliberado@x.com", "abc123", app::rlContaNaoAtivada},
      {"naoliberado@x.com", "errada", app::rlContaNaoAtivada},
      {"inativo@x.com", "abc123", app::rlEmailOuSenhaInvalido},
      {"senharuim@x.com", "qualquer", app::rlEmailOuSenhaInvalido},  // stored value cannot be restored
      {"x' OR '1'='1", "pelm123", app::rlEmailOuSenhaInvalido},
  };
  for (const auto& c : casos) {
    const auto r = app::ValidaUsuario(c.email, c.senha);
    EXPECT_EQ(r.Resultado, c.esperado) << c.email << " / " << c.senha;
    // Dados is filled exactly when the result is rlSucesso.
    EXPECT_EQ(r.Dados != nullptr, c.esperado == app::rlSucesso) << c.email;
  }
}

// Demo users 1 to 3: the employee mark comes from the user row, and the master user 3 is also a
// client. Right after login no company is active, and the admin and file-viewing flags are off.
TEST_F(LoginNoServidor, ContextoDoUsuarioFuncionarioClienteEMaster) {
  struct {
    const char* email;
    const char* senha;
    const char* id;
    const char* funcionario;
    bool master, cliente;
  } casos[] = {
      {"funcionario@pelm.com.br", "pelm123", "1", "S", false, false},
      {"cliente@demonstracao.com.br", "cliente123", "2", "N", false, false},
      {"master@demonstracao.com.br", "master123", "3", "N", true, true},
  };
  for (const auto& c : casos) {
    const auto r = app::ValidaUsuario(c.email, c.senha);
    ASSERT_EQ(r.Resultado, app::rlSucesso) << c.email;
    EXPECT_EQ(r.Dados->UsuarioLogadoID, c.id);
    EXPECT_EQ(r.Dados->UsuarioLogadoEmail, c.email);
    EXPECT_FALSE(r.Dados->UsuarioLogadoNome.empty());
    EXPECT_EQ(r.Dados->UsuarioFuncionarioPelm, c.funcionario);
    EXPECT_EQ(r.Dados->UsuarioMaster, c.master);
    EXPECT_EQ(r.Dados->UsuarioClientePelm, c.cliente);
    EXPECT_FALSE(r.Dados->UsuarioLogadoAdmin);
    EXPECT_FALSE(r.Dados->UsuarioLogadoVisuArquivos);
    EXPECT_TRUE(r.Dados->EmpresaAtivaID.empty());
  }
}

// The server starts at "7.01". After 9.9, 10.0 and 3.5 are inserted the answer is "10.0", which as
// text would sort below "9.9", so the newest is chosen by number.
TEST_F(LoginNoServidor, VersaoMaisNovaPorNumero) {
  auto v = app::BuscaVersaoAtualizacao();
  EXPECT_FALSE(v.Falhou) << v.Erro;
  EXPECT_EQ(v.Versao, "7.01");

  for (auto [id, versao] : {std::pair{50, "9.9"}, std::pair{51, "10.0"}, std::pair{52, "3.5"}}) {
    const auto r = testsupport::InsereLinha("ATUALIZACAO", "AT_ID",
                                            {{"AT_ID", std::int64_t{id}}, {"AT_VERSAO", std::string(versao)}});
    ASSERT_NE(r.find("Sucess:"), std::string::npos) << r;
  }
  v = app::BuscaVersaoAtualizacao();
  EXPECT_FALSE(v.Falhou) << v.Erro;
  EXPECT_EQ(v.Versao, "10.0");
}

// With the home pointed at a server that does not answer, validation reports rlSemComunicacao and
// the version search fails.
TEST(LoginSemServidor, SemComunicacao) {
  testsupport::ScopedAppHome home;
  testsupport::ApontaParaServidorAusente(home.path());
  EXPECT_EQ(app::ValidaUsuario("funcionario@pelm.com.br", "pelm123").Resultado, app::rlSemComunicacao);
  const auto v = app::BuscaVersaoAtualizacao();
  EXPECT_TRUE(v.Falhou);
  // rfind(prefix, 0) == 0 checks that the error starts with the fixed text followed by "\r".
  EXPECT_EQ(v.Erro.rfind("Ocorreu um erro ao localizar a versão da atualização. \r", 0), 0u) << v.Erro;
}

}  // namespace
