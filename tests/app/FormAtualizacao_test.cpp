/*
 * Tests the update window end to end: each test publishes a ZIP in the test server's updates
 * folder, or publishes none, then shows the window and waits until it closes itself. It then
 * checks the downloaded flag, the result and its error text, the global applied flag, and the
 * files left in the home folder. SetUp empties the updates folder and writes old copies of both
 * executables, so every test starts from the same installed state and can see what was replaced or
 * backed up.
 */
#include "app/FormAtualizacao.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTimer>

#include "QtTeste.h"
#include "app/Sessao.h"
#include "platform/Zip.h"
#include "support/Files.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// The update window against the stand-in, which serves the newest ZIP of
// its "updates" folder from "TDSViewDocumento/GetFile".
class JanelaAtualizacao : public apptest::JanelaComServidor {
 protected:
  void SetUp() override {
    JanelaComServidor::SetUp();
    // The server serves the newest ZIP it holds, so a package left behind by an earlier test would
    // otherwise be downloaded here.
    for (const auto& e : fs::directory_iterator(Servidor().dataDir() / "updates")) fs::remove(e.path());
    testsupport::WriteFileBytes(home.path() / app::NomeExecutavel, "programa antigo");
    testsupport::WriteFileBytes(home.path() / app::NomeExecutavelVestra, "vestra antigo");
    // A process-wide flag that the login reads after the window closes; it is reset so one test's
    // applied update does not carry into the next.
    app::AtualizacaoAplicada = false;
  }
  void Publica(const std::string& zip) {
    // Always the same file name, so a second call in one test overwrites the first package.
    testsupport::WriteFileBytes(Servidor().dataDir() / "updates" / "pacote.zip", zip);
  }
  // Runs the window as the login does and waits until it closed itself.
  void Executa(app::TfrmAtualizacao& janela) {
    // A 10 ms interval makes the timer that starts the work fire almost as soon as the window is
    // shown.
    janela.Timer1->setInterval(10);
    janela.show();
    // Terminou alone is not enough: the window must also have hidden itself, which is the point
    // the login waits for.
    ASSERT_TRUE(apptest::EsperaAte([&] { return janela.Terminou() && !janela.isVisible(); }, 30000));
    // All four tests, failing or not, reach these checks, so every path ends with the finishing
    // message and the check icon.
    EXPECT_EQ(janela.lblMensagem->text(), QString::fromUtf8("Finalizando atualização..."));
    EXPECT_TRUE(janela.imgCheck->isVisibleTo(&janela));
    EXPECT_FALSE(janela.imgDownload->isVisibleTo(&janela));
  }
  std::string Le(const char* nome) { return testsupport::ReadFileBytes(home.path() / nome); }
};

TEST_F(JanelaAtualizacao, BaixaEAplicaOPacoteDoServidor) {
  // A leftover package in the download folder must be replaced by the freshly downloaded one, not
  // applied.
  testsupport::WriteFileBytes(home.path() / "upDownload" / "Atualizacao.zip", "pacote velho");
  Publica(platform::ZipToBytes({{app::NomeExecutavel, "#!/bin/sh\nprograma novo"}, {"LEIAME.txt", "novidades"}}));
  app::TfrmAtualizacao janela;
  EXPECT_EQ(janela.Timer1->isActive(), false);
  Executa(janela);
  EXPECT_TRUE(janela.PacoteBaixado());
  EXPECT_TRUE(janela.Resultado().Aplicada) << janela.Resultado().Erro;
  EXPECT_EQ(janela.Resultado().Erro, "");
  EXPECT_TRUE(app::AtualizacaoAplicada);
  EXPECT_EQ(Le("trelvano"), "#!/bin/sh\nprograma novo");
  EXPECT_EQ(Le("LEIAME.txt"), "novidades");
  // The installed executable is copied to the backup name before it is overwritten.
  EXPECT_EQ(Le("TrelvanoBackup"), "programa antigo");
  // The package brings no "vestra": the installed one stays where it is.
  EXPECT_EQ(Le("vestra"), "vestra antigo");
  EXPECT_FALSE(fs::exists(home.path() / "VestraBackup"));
}

// SetUp emptied the updates folder, so the download fails and nothing is touched, not even a
// backup.
TEST_F(JanelaAtualizacao, SemPacoteNoServidorNadaMuda) {
  app::TfrmAtualizacao janela;
  Executa(janela);
  EXPECT_FALSE(janela.PacoteBaixado());
  EXPECT_FALSE(janela.Resultado().Aplicada);
  EXPECT_EQ(janela.Resultado().Erro, "Não foi possível baixar o pacote de atualização do servidor.");
  EXPECT_FALSE(app::AtualizacaoAplicada);
  EXPECT_EQ(Le("trelvano"), "programa antigo");
  EXPECT_FALSE(fs::exists(home.path() / "TrelvanoBackup"));
}

TEST_F(JanelaAtualizacao, PacoteCorrompidoDevolveOsExecutaveis) {
  std::string zip = platform::ZipToBytes({{app::NomeExecutavel, std::string(5000, 'x')}});
  // Cutting 40 bytes from the end truncates the ZIP's trailing directory records, so the download
  // succeeds but extraction reports the archive as corrupt.
  zip.resize(zip.size() - 40);
  Publica(zip);
  app::TfrmAtualizacao janela;
  Executa(janela);
  EXPECT_TRUE(janela.PacoteBaixado());
  EXPECT_FALSE(janela.Resultado().Aplicada);
  EXPECT_NE(janela.Resultado().Erro.find("corrompido"), std::string::npos) << janela.Resultado().Erro;
  // Nothing was replaced: the login does not restart the program.
  EXPECT_FALSE(app::AtualizacaoAplicada);
  EXPECT_EQ(Le("trelvano"), "programa antigo");
  EXPECT_EQ(Le("vestra"), "vestra antigo");
}

TEST_F(JanelaAtualizacao, PacoteComEntradaInseguraNaoEscreveNada) {
  // One entry climbs out of the extraction folder with "..", and the whole package is refused:
  // even the valid executable entry is not written.
  Publica(platform::ZipToBytes({{app::NomeExecutavel, "#!/bin/sh\nprograma novo"}, {"../../fora.txt", "intruso"}}));
  app::TfrmAtualizacao janela;
  Executa(janela);
  EXPECT_FALSE(janela.Resultado().Aplicada);
  EXPECT_EQ(Le("trelvano"), "programa antigo");
  // The parent and the grandparent are both checked, covering where "../../" would land from the
  // home folder or from a folder one level inside it.
  EXPECT_FALSE(fs::exists(home.path().parent_path() / "fora.txt"));
  EXPECT_FALSE(fs::exists(home.path().parent_path().parent_path() / "fora.txt"));
}

}  // namespace
