// The menu with the program's own windows: a master user of the demo data
// opens the configuration window and the profile editor from the main
// window, saves changes, and a new run of the program finds them; the
// cost-centre register opens beside the main window and is kept.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTableView>
#include <QLineEdit>
#include <QPushButton>

#include "PrincipalTeste.h"
#include "QtTeste.h"
#include "admin/janelas/ConfigSistema.h"
#include "admin/janelas/FramePerfil.h"
#include "admin/janelas/Perfil.h"
#include "windows/items/CadCentroCusto.h"
#include "app/Principal.h"
#include "app/Sessao.h"
#include "ui/Dialogs.h"

using namespace app;
using apptest::EsperaAte;

namespace {

// Returns the option frame whose Tag equals the option number, or null when the editor shows no
// such option.
admin::TFramePerfil* Opcao(admin::TfrmPerfil& j, int opcao) {
  for (auto* f : j.Opcoes())
    if (f->Tag() == opcao) return f;
  return nullptr;
}

// TearDown resets the session globals PerfilUsuario and DadosBasicos, so the next test starts with
// no user logged in.
class MenuJanelasDoPrograma : public principalteste::ServidorCentral {
 protected:
  void SetUp() override {
    ServidorCentral::SetUp();
    apptest::Aplicacao();
  }
  void TearDown() override {
    PerfilUsuario.reset();
    DadosBasicos.reset();
  }

  // A run of the program for the master user with company `empresa` active.
  static std::unique_ptr<TfrmPrincipal> Entra(const std::string& empresa = "1") {
    // User 3 is the master user of the demo data; DadosBasicos is set before the main window is
    // built.
    DadosBasicos = principalteste::Usuario(3);
    auto j = std::make_unique<TfrmPrincipal>();
    // The panel's connection check always answers false and the notice opener does nothing, so
    // neither acts during the test.
    j->Painel().SetConectado([] { return false; });
    j->SetAbreComunicado([](const std::string&, int) {});
    j->show();
    const auto& lista = j->Controle().ListaEmpresas;
    // The company is picked by its position in ListaEmpresas; an ID missing from the list gives
    // the list's size as the position.
    const auto pos = std::find(lista.begin(), lista.end(), empresa) - lista.begin();
    j->ListViewEmpresaItemClickEx(static_cast<int>(pos), true);
    // Activation ends asynchronously, so the test waits until Ativando is over and the active ID
    // matches.
    EsperaAte([&] { return !j->Controle().Ativando() && DadosBasicos->EmpresaAtivaID == empresa; });
    return j;
  }

  // Records the texts of message dialogs shown during the test.
  ui::TDialogRecorder dialogos_;
};

TEST_F(MenuJanelasDoPrograma, MasterGravaConfiguracaoEPerfilQueFicamParaAProximaExecucao) {
  {
    auto j = Entra();
    ASSERT_EQ(DadosBasicos->EmpresaAtivaID, "1");
    ASSERT_TRUE(j->btnConfiguracaoSistema->isEnabled());
    ASSERT_TRUE(j->btnPerfil->isEnabled());

    bool fundoVisivel = false;
    // NaJanelaModal arranges for the callback to run on the modal window when it opens and tells
    // afterwards whether it ran; the click that opens the window comes after it.
    const auto configurou = apptest::NaJanelaModal<admin::TfrmConfigSistema>(
        [&](admin::TfrmConfigSistema& c) {
          // The darkened background must be up while the configuration window is open and hidden
          // once it closes.
          fundoVisivel = j->recExibeFundo->isVisible();
          EXPECT_TRUE(c.btnSalvar->isEnabled());
          c.edtUltNSUServNacional->setText("777");
          c.cbkAmbienteWebService->setChecked(true);
          c.btnSalvar->click();
        });
    j->btnConfiguracaoSistema->click();
    ASSERT_TRUE(*configurou);
    EXPECT_TRUE(fundoVisivel);
    EXPECT_TRUE(j->recExibeFundo->isHidden());
    EXPECT_EQ(dialogos_.Texts().front(), "Dados gravado com sucesso!");
    // With the web-service environment box checked, the active company's environment becomes "P".
    EXPECT_EQ(DadosBasicos->EmpresaAtivaAmbiente, "P");

    const auto criouPerfil = apptest::NaJanelaModal<admin::TfrmPerfil>(
        [&](admin::TfrmPerfil& p) {
          p.btnNovo->click();
          // btnNovo starts background work, and the description and option 1 are filled only after
          // it finishes.
          EsperaAte([&] { return !p.Trabalhando(); });
          p.edtDescricao->setText("AUDITORIA");
          Opcao(p, 1)->cbkAcessa->setChecked(true);
          p.btnGravar->click();
        });
    j->btnPerfil->click();
    ASSERT_TRUE(*criouPerfil);
    EXPECT_EQ(dialogos_.Texts().back(), "Dados gravado com sucesso!");
    j->close();
  }

  // The next run reads both back from the central server.
  dialogos_.Clear();
  // A fresh main window for the same user stands for a new run; everything below comes back from
  // the central server.
  auto j = Entra();
  EXPECT_EQ(DadosBasicos->EmpresaAtivaAmbiente, "P");
  const auto releu = apptest::NaJanelaModal<admin::TfrmConfigSistema>([&](admin::TfrmConfigSistema& c) {
    EXPECT_EQ(c.edtUltNSUServNacional->text().toStdString(), "777");
    EXPECT_TRUE(c.cbkAmbienteWebService->isChecked());
  });
  j->btnConfiguracaoSistema->click();
  ASSERT_TRUE(*releu);
  const auto achou = apptest::NaJanelaModal<admin::TfrmPerfil>(
      [&](admin::TfrmPerfil& p) {
        p.edtPesquisa->setText("AUDITORIA");
        p.btnSearch->click();
        EsperaAte([&] { return !p.Trabalhando(); });
        // The search for "AUDITORIA" must find exactly the profile made above; editing it shows
        // option 1 granted and option 2 not.
        ASSERT_EQ(p.tableListaPerfil.RecordCount(), 1);
        p.btnEditar->click();
        EsperaAte([&] { return !p.Trabalhando(); });
        ASSERT_TRUE(Opcao(p, 1));
        EXPECT_TRUE(Opcao(p, 1)->cbkAcessa->isChecked());
        EXPECT_FALSE(Opcao(p, 2)->cbkAcessa->isChecked());
      });
  j->btnPerfil->click();
  EXPECT_TRUE(*achou);
  // The second run neither saved nor was refused anything, so no dialog appeared.
  EXPECT_TRUE(dialogos_.Texts().empty());
  j->close();
}

TEST_F(MenuJanelasDoPrograma, CentroDeCustoParaOClienteDaEmpresaAtiva) {
  // Company 2 is the demo company with cost centres.
  auto j = Entra("2");
  ASSERT_EQ(DadosBasicos->EmpresaAtivaID, "2");
  // A client user whose profile grants the cost-centre option.
  ASSERT_FALSE(j->btnCentroCusto->isHidden());
  ASSERT_TRUE(j->btnCentroCusto->isEnabled());
  j->btnCentroCusto->click();
  // The register is reached through itens::frmCadCentroCusto, which here returns the same object
  // on each call.
  auto& cc = itens::frmCadCentroCusto({});
  ASSERT_TRUE(EsperaAte([&] { return cc.isVisible(); }));
  EXPECT_TRUE(j->isVisible());  // beside the main window
  EXPECT_EQ(cc.lblEmpresaAtiva->text().section('\n', 0, 0).toStdString(), "COMERCIO EXEMPLO DE VILA VELHA LTDA");
  EXPECT_FALSE(cc.lblCopyright->text().isEmpty());
  EXPECT_TRUE(cc.btnNovo->isEnabled());
  cc.btnSearchClick();
  ASSERT_TRUE(EsperaAte([&] { return !cc.Trabalhando() && cc.GridListaCentroCusto->isVisible(); }));
  // The active company has four cost centres in the demo data.
  EXPECT_EQ(cc.GridListaCentroCusto->model()->rowCount(), 4);
  cc.close();
  // Kept: the next click shows the same window with its list.
  j->btnCentroCusto->click();
  EXPECT_EQ(&itens::frmCadCentroCusto({}), &cc);
  EXPECT_TRUE(cc.isVisible());
  EXPECT_EQ(cc.GridListaCentroCusto->model()->rowCount(), 4);
  cc.close();
  // Frees the kept register so it does not outlive this test.
  itens::LiberaFrmCadCentroCusto();
  j->close();
}

}  // namespace
