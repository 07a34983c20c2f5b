// The main window's "GERENCIAR DF-E" tile: its checks, and the management
// window it opens modally while the main window and its dashboard wait.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "PrincipalTeste.h"
#include "QtTeste.h"
#include "app/JanelaPrincipal.h"
#include "app/Principal.h"
#include "app/PrincipalControle.h"
#include "app/Sessao.h"
#include "ui/Dialogs.h"
#include "windows/manager/GerenciarDFe.h"

using namespace app;
using apptest::EsperaAte;

namespace {

class BlocoGerenciarDFe : public principalteste::ServidorCentral {
 protected:
  void SetUp() override {
    ServidorCentral::SetUp();
    apptest::Aplicacao();
  }
  void TearDown() override {
    janela_.reset();
    PerfilUsuario.reset();
    DadosBasicos.reset();
  }

  // The client user of the first company (read-only profile), its company active.
  TfrmPrincipal& AbreComEmpresaAtiva() {
    DadosBasicos = principalteste::Usuario(2);
    janela_ = std::make_unique<TfrmPrincipal>();
    janela_->Painel().SetConectado([] { return true; });
    janela_->SetAbreComunicado([](const std::string&, int) {});
    janela_->show();
    EXPECT_TRUE(EsperaAte([&] { return !janela_->Controle().Ativando() && DadosBasicos->EmpresaAtivaID == "1"; }));
    return *janela_;
  }

  static gerenciar::TfrmGerenciarDFe* JanelaGerenciar() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "TfrmGerenciarDFe" && w->isVisible()) return qobject_cast<gerenciar::TfrmGerenciarDFe*>(w);
    return nullptr;
  }

  std::unique_ptr<TfrmPrincipal> janela_;
  ui::TDialogRecorder dialogos_;
};

TEST_F(BlocoGerenciarDFe, AbreAJanelaModalEVoltaAoPainel) {
  auto& j = AbreComEmpresaAtiva();
  ASSERT_TRUE(j.btnGerenciaDFe->isEnabled());
  ASSERT_TRUE(j.TimerDadosEmpresa->isActive());
  const int intervalo = j.TimerDadosEmpresa->interval();
  bool aberta = false, principalOculta = false, painelParado = false;
  std::string rodape, empresa;
  QTimer::singleShot(0, &j, [&] {
    auto* g = JanelaGerenciar();
    aberta = g != nullptr;
    if (!g) return;
    principalOculta = !j.isVisible();
    painelParado = !j.TimerDadosEmpresa->isActive();
    rodape = g->lblCopyright->text().toStdString();
    empresa = g->lblEmpresaAtiva->text().toStdString();
    g->btnSair->click();
  });
  j.btnGerenciaDFe->click();
  EXPECT_TRUE(aberta);
  EXPECT_TRUE(principalOculta);
  EXPECT_TRUE(painelParado);
  EXPECT_EQ(rodape, app::Copyright);
  EXPECT_EQ(empresa.rfind("EMPRESA DEMONSTRACAO LTDA\n", 0), 0u) << empresa;
  // Closed: freed, the main window back and its dashboard refreshed at once
  // (a manifest sent there shows in "Sem manifestar"), then every minute.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(JanelaGerenciar(), nullptr);
  EXPECT_TRUE(j.isVisible());
  EXPECT_TRUE(j.TimerDadosEmpresa->isActive());
  EXPECT_EQ(j.TimerDadosEmpresa->interval(), 100);
  EXPECT_TRUE(EsperaAte([&] { return j.TimerDadosEmpresa->interval() == intervalo; }));
  EXPECT_TRUE(dialogos_.Shown().empty());
}

TEST_F(BlocoGerenciarDFe, RecusasDoBloco) {
  EXPECT_EQ(RecusaGerenciarDFe(nullptr, nullptr), "Erro.");
  auto& j = AbreComEmpresaAtiva();
  // A user who is not staff, without a profile.
  auto perfil = std::move(PerfilUsuario);
  j.btnGerenciaDFe->click();
  // Without an active company.
  PerfilUsuario = std::move(perfil);
  const std::string empresa = DadosBasicos->EmpresaAtivaID;
  DadosBasicos->EmpresaAtivaID.clear();
  j.btnGerenciaDFe->click();
  DadosBasicos->EmpresaAtivaID = empresa;
  ASSERT_EQ(dialogos_.Shown().size(), 2u);
  EXPECT_EQ(dialogos_.Shown()[0].Type, ui::TMsgDlgType::mtError);
  EXPECT_EQ(dialogos_.Shown()[0].Text, "Usuario ativo não tem perfil definido.");
  EXPECT_EQ(dialogos_.Shown()[1].Text, "Ative uma empresa antes de continuar!");
  EXPECT_EQ(JanelaGerenciar(), nullptr);
  EXPECT_TRUE(j.TimerDadosEmpresa->isActive());
  // Staff of the firm need no profile.
  auto staff = principalteste::Usuario(1);
  staff->EmpresaAtivaID = "1";
  EXPECT_EQ(RecusaGerenciarDFe(staff.get(), nullptr), "");
}

}  // namespace
