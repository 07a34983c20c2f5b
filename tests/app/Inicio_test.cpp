// The program body started as a process.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include "QtTeste.h"
#include "support/TempDir.h"
#include "support/Caminhos.h"

namespace {

// Starts the built program with QT_QPA_PLATFORM naming a platform no plugin provides. Qt then
// cannot load a platform, and the program must exit normally with code 1 and explain why on
// standard error.
TEST(Inicio, SemPluginDePlataformaParaComMensagemClara) {
  apptest::Aplicacao();
  testsupport::TempDir home;
  QProcess programa;
  QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
  ambiente.insert("QT_QPA_PLATFORM", "plataforma-inexistente");
  // TRELVANO_HOME points the run at a fresh temporary folder as its home.
  ambiente.insert("TRELVANO_HOME", QString::fromStdString(home.str()));
  programa.setProcessEnvironment(ambiente);
  programa.start(QString(TRELVANO_BINARY_DIR) + "/app/trelvano", {});
  // waitForFinished returns false after 30 s, and ASSERT then stops the test before it reads the
  // status of a run that may still be going.
  ASSERT_TRUE(programa.waitForFinished(30000));
  EXPECT_EQ(programa.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(programa.exitCode(), 1);
  EXPECT_TRUE(QString::fromUtf8(programa.readAllStandardError())
                  .contains(QString::fromUtf8("o plugin de plataforma do Qt não foi carregado")));
}

}  // namespace
