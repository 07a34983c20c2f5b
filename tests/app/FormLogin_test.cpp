/*
 * Tests the login window against the test server: field behaviour, landscape and portrait layouts,
 * local refusals, a wrong password, a login that opens the main window and remembers the user,
 * automatic login, switching user, connection failures with their reason, and the update offered
 * when the server publishes a newer version. The fixture creates the window with new and tracks it
 * through a QPointer, because a successful login closes and frees the window on its own. TearDown
 * deletes whatever is still alive and resets the session globals. The update tests swap the
 * platform shell so that a restart is recorded or made to fail instead of being performed.
 */
#include "app/FormLogin.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include "QtTeste.h"
#include "app/AtualizacaoSistema.h"
#include "app/JanelaPrincipal.h"
#include "app/LoginServico.h"
#include "app/Sessao.h"
#include "fakes/TlsServer.h"
#include "platform/IniFile.h"
#include "platform/System.h"
#include "platform/Zip.h"
#include "server/CNUtils.h"
#include "support/CentralRows.h"
#include "support/Files.h"
#include "support/TempDir.h"
#include "ui/Dialogs.h"
#include "ui/Loading.h"

namespace app_FormLogin_test {

namespace fs = std::filesystem;

namespace {

class JanelaLogin : public apptest::JanelaComServidor {
 protected:
  void SetUp() override {
    JanelaComServidor::SetUp();
    // The session global that a successful login fills; resetting it here and in TearDown keeps
    // one test's user out of the next.
    app::DadosBasicos.reset();
  }
  void TearDown() override {
    if (QWidget* p = app::frmPrincipal()) delete p;
    // data() is null once the window has freed itself, and deleting null does nothing.
    delete login.data();
    app::DadosBasicos.reset();
    // A failed or interrupted login can leave the loading overlay up.
    ui::TLoading::Hide();
  }

  // A login window shown as the program shows it.
  app::TfrmLogin* AbreLogin() {
    // Heap-allocated because on success the window deletes itself.
    login = new app::TfrmLogin();
    login->show();
    return login;
  }
  // Types and clicks "Acessar"; waits until the check has ended.
  void Entra(const char* email, const char* senha) {
    login->edtEmail->setText(QString::fromUtf8(email));
    login->edtSenha->setText(QString::fromUtf8(senha));
    login->btnLogin->click();
    EsperaFimDoLogin();
  }
  void EsperaFimDoLogin() {
    // A null pointer means the login succeeded and the window is gone; LoginEmAndamento must not
    // be called on it then.
    ASSERT_TRUE(apptest::EsperaAte([&] { return login.isNull() || !login->LoginEmAndamento(); }, 30000));
  }

  // Records message dialogs instead of showing them, so tests read their texts and types and
  // answer confirmations through Answer.
  ui::TDialogRecorder dialogos;
  QPointer<app::TfrmLogin> login;
};

TEST_F(JanelaLogin, MostraVersaoECamposComoOPrograma) {
  AbreLogin();
  EXPECT_EQ(login->lblVersao->text(), "7.01 - 20250605");
  EXPECT_EQ(login->edtEmail->maxLength(), 60);
  EXPECT_EQ(login->edtSenha->echoMode(), QLineEdit::Password);
  // Each click flips the echo mode between Password and Normal.
  login->btnViewPassaword->click();
  EXPECT_EQ(login->edtSenha->echoMode(), QLineEdit::Normal);
  login->btnViewPassaword->click();
  EXPECT_EQ(login->edtSenha->echoMode(), QLineEdit::Password);
}

TEST_F(JanelaLogin, PaisagemERetrato) {
  AbreLogin();
  // Wider than tall: the texts column takes half the width, 1200 / 2 = 600, and the fields start
  // at x 600; the circle is 1.5 × 1200 = 1800 wide.
  login->resize(1200, 700);
  EXPECT_TRUE(login->imgConta->isVisibleTo(login));
  EXPECT_EQ(login->layoutLoginTexto->width(), 600);
  EXPECT_EQ(login->layoutLoginCampos->x(), 600);
  EXPECT_EQ(login->circle->width(), 1800);
  // Taller than wide: the account image hides, the texts band is 200 high, and the fields fill the
  // remaining 900 − 200 = 700; the circle is 1.5 × 900 = 1350 wide.
  login->resize(500, 900);
  EXPECT_FALSE(login->imgConta->isVisibleTo(login));
  EXPECT_EQ(login->layoutLoginTexto->height(), 200);
  EXPECT_EQ(login->layoutLoginCampos->geometry(), QRect(0, 200, 500, 700));
  EXPECT_EQ(login->circle->width(), 1350);
}

// Enter in the e-mail moves on to the password; Enter there logs in.
TEST_F(JanelaLogin, EnterNosCampos) {
  AbreLogin();
  login->activateWindow();
  login->edtEmail->setText("funcionario@pelm.com.br");
  // One event object is reused for both fields.
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(login->edtEmail, &enter);
  // Enter in the e-mail field only moves on; no login has started.
  EXPECT_FALSE(login->LoginEmAndamento());
  login->edtSenha->setText("pelm123");
  QApplication::sendEvent(login->edtSenha, &enter);
  // Enter in the password field starts the login at once; it then runs without blocking, hence the
  // wait that follows.
  EXPECT_TRUE(login->LoginEmAndamento());
  EsperaFimDoLogin();
  EXPECT_NE(app::frmPrincipal(), nullptr);
}

TEST_F(JanelaLogin, CamposVaziosSaoRecusadosSemIrAoServidor) {
  AbreLogin();
  struct {
    const char* email;
    const char* senha;
    const char* mensagem;
  } casos[] = {{"  ", "x", "Informe um e-mail antes de continuar."},
               {"ana@x.com", " ", "Informe a sua senha!"}};
  for (const auto& c : casos) {
    dialogos.Clear();
    login->edtEmail->setText(c.email);
    login->edtSenha->setText(c.senha);
    // Calls the slot directly rather than through the button.
    login->btnLoginClick();
    EXPECT_FALSE(login->LoginEmAndamento());
    EXPECT_TRUE(login->btnLogin->isEnabled());
    // Exactly one dialog per case, because the recorder is cleared at the start of each.
    ASSERT_EQ(dialogos.Texts().size(), 1u);
    EXPECT_EQ(dialogos.Texts()[0], c.mensagem);
  }
}

TEST_F(JanelaLogin, SenhaErradaMostraMensagemEDevolveOBotao) {
  AbreLogin();
  Entra("funcionario@pelm.com.br", "errada");
  ASSERT_FALSE(login.isNull());
  // A wrong password leaves everything as it was: button back, overlay gone, no main window, no
  // session.
  EXPECT_EQ(dialogos.Texts(), std::vector<std::string>{"E-mail ou senha inválido!"});
  EXPECT_TRUE(login->btnLogin->isEnabled());
  EXPECT_EQ(ui::TLoading::Overlay(), nullptr);
  EXPECT_EQ(app::frmPrincipal(), nullptr);
  EXPECT_FALSE(app::DadosBasicos);
}

TEST_F(JanelaLogin, LoginAbreAJanelaPrincipalELembraOUsuario) {
  AbreLogin();
  login->cbkLembrarusuario->setChecked(true);
  Entra("funcionario@pelm.com.br", "pelm123");
  EXPECT_TRUE(dialogos.Texts().empty());
  ASSERT_TRUE(app::DadosBasicos);
  EXPECT_EQ(app::DadosBasicos->UsuarioLogadoEmail, "funcionario@pelm.com.br");
  QWidget* principal = app::frmPrincipal();
  ASSERT_NE(principal, nullptr);
  EXPECT_TRUE(principal->isVisible());
  auto* usuario = principal->findChild<QLabel*>("lblUsuario");
  ASSERT_NE(usuario, nullptr);
  EXPECT_TRUE(usuario->text().contains("FUNCIONARIO PELM"));
  // After opening the main window the login window frees itself, so the QPointer turns null.
  EXPECT_TRUE(apptest::EsperaAte([&] { return login.isNull(); }));  // the login window closed and freed itself
  EXPECT_FALSE(fs::exists(home.path() / "CONFPLM" / "AUZ.ini"));  // versions match: no automatic login kept

  // The next start on this computer shows the remembered e-mail.
  delete principal;
  AbreLogin();
  EXPECT_EQ(login->edtEmail->text(), "funcionario@pelm.com.br");
  EXPECT_TRUE(login->cbkLembrarusuario->isChecked());
  EXPECT_TRUE(login->edtSenha->text().isEmpty());
}

TEST_F(JanelaLogin, AcessoAutomaticoEntraSemDigitar) {
  // Writes the automatic-login file before the window opens; the window logs in on its own once
  // shown and the file is gone afterwards.
  app::GravaAcessoAutomatico("cliente@demonstracao.com.br", "cliente123");
  AbreLogin();
  EsperaFimDoLogin();
  ASSERT_TRUE(app::DadosBasicos);
  EXPECT_EQ(app::DadosBasicos->UsuarioLogadoEmail, "cliente@demonstracao.com.br");
  EXPECT_NE(app::frmPrincipal(), nullptr);
  EXPECT_FALSE(fs::exists(home.path() / "CONFPLM" / "AUZ.ini"));
}

TEST_F(JanelaLogin, TrocarUsuarioVoltaAoLogin) {
  AbreLogin();
  Entra("master@demonstracao.com.br", "master123");
  QPointer<QWidget> principal = app::frmPrincipal();
  ASSERT_FALSE(principal.isNull());
  auto* trocar = principal->findChild<QPushButton*>("btnTrocarUsuario");
  ASSERT_NE(trocar, nullptr);
  // Switching user clears the session and frees the main window, and a new, visible login window
  // appears.
  trocar->click();
  EXPECT_FALSE(app::DadosBasicos);
  EXPECT_TRUE(apptest::EsperaAte([&] { return principal.isNull(); }));
  app::TfrmLogin* novo = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* l = qobject_cast<app::TfrmLogin*>(w); l && l->isVisible()) novo = l;
  ASSERT_NE(novo, nullptr);
  // Adopting the new window lets TearDown delete it.
  login = novo;
}

// A server that is down and one whose certificate is refused both read as
// no communication; the reason that follows tells them apart and names the server.
TEST(JanelaLoginSemServidor, MostraFaltaDeComunicacaoEOMotivo) {
  // No fixture here, so each case builds its own home folder and dialog recorder.
  apptest::Aplicacao();
  fakes::TlsServer::Options semCliente;
  semCliente.requireClientCertificate = false;
  // TLS without client certificates, under an authority the system does not trust, so the
  // handshake fails before any request arrives, as checked further down.
  fakes::TlsServer naoConfiavel(fakes::SharedPki(), semCliente);  // its authority is not the system's
  struct Caso {
    const char* nome;
    int porta;
    std::string motivo;
  } casos[] = {
      {"servidor parado", 1, "Conexão com o Servidor falhou (servidor localhost:1)"},
      {"certificado recusado", naoConfiavel.port(),
       "Certificado raiz não é confiável pelo provedor de confiança (servidor localhost:" +
           std::to_string(naoConfiavel.port()) + ")"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    testsupport::ScopedAppHome home;
    // Only the port is overridden in servidor.ini; the host stays localhost, as the expected
    // reasons show.
    testsupport::ApontaParaServidorAusente(home.path());
    platform::TMemIniFile ini(home.path() / "servidor.ini");
    ini.WriteString("SERVIDOR", "PORTA", std::to_string(c.porta));
    ini.UpdateFile();
    ui::TDialogRecorder dialogos;
    QPointer<app::TfrmLogin> login = new app::TfrmLogin();
    login->show();
    login->edtEmail->setText("funcionario@pelm.com.br");
    login->edtSenha->setText("pelm123");
    login->btnLogin->click();
    // The click disables the button and shows the overlay right away, before the result is known.
    EXPECT_FALSE(login->btnLogin->isEnabled());
    ASSERT_NE(ui::TLoading::Overlay(), nullptr);
    ASSERT_TRUE(apptest::EsperaAte([&] { return !login->LoginEmAndamento(); }, 30000));
    // Lines are joined with "\r", and the reason, naming host and port, comes last.
    EXPECT_EQ(dialogos.Texts(),
              std::vector<std::string>{"Ops. Algo deu errado!\rNão estamos conseguindo comunicação com o servidor.\r"
                                       "Por favor tente novamente mais tarde.\rMotivo: " +
                                       c.motivo});
    EXPECT_TRUE(login->btnLogin->isEnabled());
    EXPECT_EQ(ui::TLoading::Overlay(), nullptr);
    EXPECT_TRUE(naoConfiavel.Requests().empty());
    // A failed login keeps the window open, so it is still there to delete.
    delete login.data();
  }
}


// Records the executable of each started process and reports success, so a restart can be checked
// without running anything.
class ShellGravador : public platform::IShell {
 public:
  bool OpenDocument(const std::string&) override { return true; }
  bool StartProcess(const std::string& exe, const std::vector<std::string>&, const std::string&) override {
    iniciados.push_back(exe);
    return true;
  }
  std::vector<std::string> iniciados;
};

// The server publishes a newer version ("10.0", newer than "9.9" by number).
class JanelaLoginComVersaoNova : public JanelaLogin {
 protected:
  // Runs once for the suite. Compared as numbers, 10.0 is newer than 9.9; compared as text, "10.0"
  // would sort before "9.9".
  static void SetUpTestSuite() {
    JanelaLogin::SetUpTestSuite();
    auto cliente = ClienteDaSuite();
    for (auto [id, versao] : {std::pair{20, "9.9"}, std::pair{21, "10.0"}}) {
      const auto r = testsupport::InsereLinha("ATUALIZACAO", "AT_ID",
                                              {{"AT_ID", std::int64_t{id}}, {"AT_VERSAO", std::string(versao)}});
      ASSERT_NE(r.find("Sucess:"), std::string::npos) << r;
    }
    // The package every test of this suite downloads unless one publishes a newer file.
    testsupport::WriteFileBytes(Servidor().dataDir() / "updates" / "pacote.zip",
                                platform::ZipToBytes({{app::NomeExecutavel, ProgramaNovo()}}));
  }
  void SetUp() override {
    JanelaLogin::SetUp();
    // Known contents for the installed executable, so the replacement and the backup can be
    // compared.
    testsupport::WriteFileBytes(home.path() / app::NomeExecutavel, "programa 7.01");
  }
  void EntraComoCliente() {
    AbreLogin();
    Entra("cliente@demonstracao.com.br", "cliente123");
  }
  fs::path Auz() const { return home.path() / "CONFPLM" / "AUZ.ini"; }
  // The "#!" start is what sets this apart from the package refused below, whose executable lacks
  // it.
  static std::string ProgramaNovo() { return "#!/bin/sh\nprograma 10.0"; }
};

// The stand-in serves the newest package of its folder: one published by a
// test, removed with it.
class PacotePublicado {
 public:
  PacotePublicado(const fs::path& pasta, const std::string& zip) : arquivo_(pasta / "updates" / "publicado.zip") {
    testsupport::WriteFileBytes(arquivo_, zip);
    // A modification time one hour ahead makes this the newest file, so it is served instead of
    // pacote.zip; the destructor removes it so later tests get the suite's package again.
    fs::last_write_time(arquivo_, fs::file_time_type::clock::now() + std::chrono::hours(1));
  }
  ~PacotePublicado() { fs::remove(arquivo_); }

 private:
  fs::path arquivo_;
};

class ShellQueNaoInicia : public platform::IShell {
 public:
  bool OpenDocument(const std::string&) override { return true; }
  // Reports that the restart could not start the program.
  bool StartProcess(const std::string&, const std::vector<std::string>&, const std::string&) override { return false; }
};

TEST_F(JanelaLoginComVersaoNova, RecusarAtualizacaoAbreAJanelaPrincipal) {
  // The confirmation is answered No.
  dialogos.Answer(ui::TModalResult::mrNo);
  EntraComoCliente();
  ASSERT_EQ(dialogos.Texts(), std::vector<std::string>{"Uma nova atualização do sistema está disponível!\r"
                                                       "Deseja atualizar o sistema agora?"});
  EXPECT_EQ(dialogos.Shown()[0].Type, ui::TMsgDlgType::mtConfirmation);
  EXPECT_NE(app::frmPrincipal(), nullptr);
  // Declining writes no automatic-login file and leaves the executable as it was.
  EXPECT_FALSE(fs::exists(Auz()));
  EXPECT_EQ(testsupport::ReadFileBytes(home.path() / app::NomeExecutavel), "programa 7.01");
}

TEST_F(JanelaLoginComVersaoNova, AceitarAtualizaEReiniciaMantendoOAcessoAutomatico) {
  auto shell = std::make_shared<ShellGravador>();
  platform::ScopedShell escopo(shell);
  dialogos.Answer(ui::TModalResult::mrYes);
  EntraComoCliente();
  // Once the update is applied, the login stops short of the main window: it starts the new
  // executable from the home folder and writes the automatic-login file for the restarted program.
  ASSERT_FALSE(login.isNull());  // the login did not go on to the main window
  EXPECT_EQ(app::frmPrincipal(), nullptr);
  EXPECT_TRUE(app::AtualizacaoAplicada);
  EXPECT_EQ(testsupport::ReadFileBytes(home.path() / app::NomeExecutavel), ProgramaNovo());
  EXPECT_EQ(testsupport::ReadFileBytes(home.path() / app::NomeExecutavelBackup), "programa 7.01");
  EXPECT_EQ(shell->iniciados, std::vector<std::string>{(home.path() / app::NomeExecutavel).string()});
  EXPECT_TRUE(fs::exists(Auz()));  // the restarted program logs the same user in
  EXPECT_TRUE(login->btnLogin->isEnabled());
}

// A package the update refuses replaces nothing: the user is told why, the
// program is not restarted, and the login window stays with the installed
// version.
TEST_F(JanelaLoginComVersaoNova, AtualizacaoRecusadaDizPorQueESegueNaVersaoInstalada) {
  // Its executable has no "#!" start.
  PacotePublicado recusado(Servidor().dataDir(), platform::ZipToBytes({{app::NomeExecutavel, "programa 10.0"}}));
  auto shell = std::make_shared<ShellGravador>();
  platform::ScopedShell escopo(shell);
  dialogos.Answer(ui::TModalResult::mrYes);
  EntraComoCliente();
  ASSERT_FALSE(login.isNull());
  const auto mostrados = dialogos.Shown();
  // The confirmation first, then the error.
  ASSERT_EQ(mostrados.size(), 2u);
  EXPECT_EQ(mostrados[1].Type, ui::TMsgDlgType::mtError);
  EXPECT_EQ(mostrados[1].Text,
            "Não foi possível atualizar o sistema.\r"
            "O pacote de atualização foi recusado: \"trelvano\" não é um programa executável. "
            "Nenhum arquivo do sistema foi alterado.\r"
            "O sistema continua na versão 7.01.");
  EXPECT_FALSE(app::AtualizacaoAplicada);
  EXPECT_TRUE(shell->iniciados.empty());
  EXPECT_EQ(testsupport::ReadFileBytes(home.path() / app::NomeExecutavel), "programa 7.01");
  // No backup exists, so the package was refused before any file was moved.
  EXPECT_FALSE(fs::exists(home.path() / app::NomeExecutavelBackup));
  EXPECT_EQ(app::frmPrincipal(), nullptr);
  EXPECT_TRUE(login->btnLogin->isEnabled());
}

TEST_F(JanelaLoginComVersaoNova, ProgramaNovoQueNaoIniciaEAvisado) {
  // The update is applied but the restart fails, which yields a warning rather than an error.
  platform::ScopedShell escopo(std::make_shared<ShellQueNaoInicia>());
  dialogos.Answer(ui::TModalResult::mrYes);
  EntraComoCliente();
  ASSERT_FALSE(login.isNull());
  EXPECT_TRUE(app::AtualizacaoAplicada);
  EXPECT_EQ(testsupport::ReadFileBytes(home.path() / app::NomeExecutavel), ProgramaNovo());
  const auto mostrados = dialogos.Shown();
  ASSERT_EQ(mostrados.size(), 2u);
  EXPECT_EQ(mostrados[1].Type, ui::TMsgDlgType::mtWarning);
  EXPECT_EQ(mostrados[1].Text,
            "O sistema foi atualizado, mas não foi possível iniciá-lo novamente.\r"
            "Feche o sistema e abra-o de novo para usar a nova versão.");
}

}  // namespace

}  // namespace app_FormLogin_test
