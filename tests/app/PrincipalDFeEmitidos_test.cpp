// The main window's "DF-E EMITIDOS" tile: its refusals, and the one kept
// issued-documents window it opens beside (and in place of) the main window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include "PrincipalTeste.h"
#include "QtTeste.h"
#include "app/JanelaPrincipal.h"
#include "app/Principal.h"
#include "app/PrincipalControle.h"
#include "app/Sessao.h"
#include "ui/Dialogs.h"
#include "windows/manager/DFeEmitidos.h"

using namespace app;
using apptest::EsperaAte;

namespace {

QWidget* JanelaEmitidos() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "TfrmDFeEmitidos") return w;
  return nullptr;
}

class BlocoDFeEmitidos : public principalteste::ServidorCentral {
 protected:
  void SetUp() override {
    ServidorCentral::SetUp();
    apptest::Aplicacao();
  }
  void TearDown() override {
    manager::LiberaFrmDFeEmitidos();
    janela_.reset();
    PerfilUsuario.reset();
    DadosBasicos.reset();
  }

  std::unique_ptr<TfrmPrincipal> janela_;
  ui::TDialogRecorder dialogos_;
};

TEST_F(BlocoDFeEmitidos, RecusasEJanelaMantida) {
  // The client user of company 1 (read-only profile): activated at once.
  DadosBasicos = principalteste::Usuario(2);
  janela_ = std::make_unique<TfrmPrincipal>();
  auto& j = *janela_;
  j.Painel().SetConectado([] { return true; });
  j.SetAbreComunicado([](const std::string&, int) {});
  j.show();
  ASSERT_TRUE(EsperaAte([&] { return !j.Controle().Ativando() && DadosBasicos->EmpresaAtivaID == "1"; }));
  ASSERT_TRUE(j.btnDFeEmitidos->isEnabled());

  // Without a profile in the company a user who is not staff is refused.
  auto perfil = std::move(PerfilUsuario);
  j.btnDFeEmitidos->click();
  ASSERT_EQ(dialogos_.Texts().size(), 1u);
  EXPECT_EQ(dialogos_.Texts()[0], "Usuario ativo não tem perfil definido.");
  EXPECT_EQ(JanelaEmitidos(), nullptr);
  PerfilUsuario = std::move(perfil);

  // Opens beside the main window, which hides until it closes.
  j.btnDFeEmitidos->click();
  EXPECT_EQ(dialogos_.Texts().size(), 1u);
  QWidget* emitidos = JanelaEmitidos();
  ASSERT_NE(emitidos, nullptr);
  EXPECT_TRUE(emitidos->isVisible());
  EXPECT_FALSE(j.isVisible());
  auto* copyright = emitidos->findChild<QLabel*>("lblCopyright");
  ASSERT_NE(copyright, nullptr);
  EXPECT_EQ(copyright->text().toStdString(), Copyright);
  emitidos->findChild<QPushButton*>("btnSair")->click();
  EXPECT_FALSE(emitidos->isVisible());
  EXPECT_TRUE(j.isVisible());

  // The same window again.
  j.btnDFeEmitidos->click();
  EXPECT_EQ(JanelaEmitidos(), emitidos);
  EXPECT_TRUE(emitidos->isVisible());
  emitidos->close();
  EXPECT_TRUE(j.isVisible());

  // No active company.
  DadosBasicos->EmpresaAtivaID.clear();
  j.btnDFeEmitidos->click();
  EXPECT_EQ(dialogos_.Texts().back(), "Ative uma empresa antes de continuar!");
}

}  // namespace
