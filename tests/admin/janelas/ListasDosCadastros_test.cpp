// The lists of the registers: a list that cannot be read because the
// stand-in has stopped is told with its cause, the register stays where it
// was with the rows it showed; every list is read-only and Esc inside one
// never closes its window.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include "AdministracaoTeste.h"
#include "admin/janelas/CadEmpresa.h"
#include "admin/janelas/CadUsuario.h"
#include "admin/janelas/ConfigSistema.h"
#include "admin/janelas/Perfil.h"
#include "support/CentralServer.h"
#include "support/FalhaLeitura.h"
#include "support/ListasDaJanela.h"
#include "support/PerfilDeTeste.h"

namespace janelas_ListasDosCadastros_test {

using administracaoteste::Contexto;
using administracaoteste::EsperaAte;

class ListasDosCadastros : public administracaoteste::JanelaAdministracao {
 protected:
  // The register's search on `grade` runs to its end; the rows it read.
  template <class J>
  static int Pesquisa(J& j, QTableView* grade) {
    j.btnSearch->click();
    EXPECT_TRUE(EsperaAte([&] { return !j.Trabalhando() && grade->isVisible(); }));
    return grade->model()->rowCount();
  }

  // With `central` stopped, the search shows the failure with its cause and
  // leaves the list page with the grid and the rows it showed.
  template <class J>
  void PesquisaComServidorParado(J& j, QTableView* grade, testsupport::CentralServer& central) {
    const int linhas = Pesquisa(j, grade);
    ASSERT_GT(linhas, 0);
    ASSERT_EQ(central.Stop(), 0);
    dialogos.Clear();
    j.btnSearch->click();
    ASSERT_TRUE(EsperaAte([&] { return !j.Trabalhando() && !dialogos.Texts().empty(); }));
    ASSERT_EQ(dialogos.Texts().size(), 1u);
    EXPECT_TRUE(testsupport::EhFalhaDeLeitura(dialogos.Texts()[0], testsupport::TFalhaEsperada::SemComunicacao,
                                              "localhost:" + std::to_string(central.port())));
    EXPECT_TRUE(grade->isVisible());
    EXPECT_EQ(grade->model()->rowCount(), linhas);
    EXPECT_EQ(j.tcUsuarios->currentWidget(), j.tbListagem);
    dialogos.Clear();
  }

  // A stand-in of the test's own, which the test stops.
  testsupport::CentralServer& Proprio() {
    proprio_ = std::make_unique<testsupport::CentralServer>();
    proprio_->WriteClientSettings(home.path());
    return *proprio_;
  }

 private:
  std::unique_ptr<testsupport::CentralServer> proprio_;
};

TEST_F(ListasDosCadastros, EmpresasComOServidorParado) {
  auto& central = Proprio();
  admin::TfrmCadEmpresa j;
  j.ChamaForm(Contexto(3));
  PesquisaComServidorParado(j, j.GridListaEmpresa, central);
  // The states of "Novo" cannot be read either: the register stays on its list.
  j.btnNovoClick();
  ASSERT_TRUE(EsperaAte([&] { return !j.Trabalhando() && !dialogos.Texts().empty(); }));
  EXPECT_TRUE(testsupport::EhFalhaDeLeitura(dialogos.Texts()[0], testsupport::TFalhaEsperada::SemComunicacao,
                                            "localhost:"));
  EXPECT_EQ(j.tcUsuarios->currentWidget(), j.tbListagem);
  j.close();
}

TEST_F(ListasDosCadastros, UsuariosComOServidorParado) {
  auto& central = Proprio();
  admin::TfrmCadUsuario j;
  j.ChamaForm(Contexto(1));
  PesquisaComServidorParado(j, j.GridListaUsuarios, central);
  j.close();
}

TEST_F(ListasDosCadastros, PerfisComOServidorParado) {
  auto& central = Proprio();
  auto perfil = testsupport::PerfilDeTeste({{10, true, true}});
  admin::TfrmPerfil janela([&] { return perfil.get(); });
  auto dados = Contexto(3);
  ASSERT_TRUE(administracaoteste::DuranteModal<admin::TfrmPerfil>(
      janela, dados, [&](admin::TfrmPerfil& j) { PesquisaComServidorParado(j, j.GridLista, central); }));
}

// Every list of the registers, on each of their pages, with rows.
TEST_F(ListasDosCadastros, ListasSomenteLeituraEEscNaoFechaAJanela) {
  {
    admin::TfrmCadEmpresa j;
    j.ChamaForm(Contexto(3));
    ASSERT_GT(Pesquisa(j, j.GridListaEmpresa), 0);
    testsupport::VerificaListas(j);
    EXPECT_EQ(testsupport::ListasDe(j).count("GridListaEmpresa"), 1u);
    j.close();
  }
  {
    admin::TfrmCadUsuario j;
    j.ChamaForm(Contexto(1));
    ASSERT_GT(Pesquisa(j, j.GridListaUsuarios), 0);
    testsupport::VerificaListas(j);
    j.close();
  }
  auto perfil = testsupport::PerfilDeTeste({{10, true, true}, {4, true, true}});
  {
    admin::TfrmPerfil janela([&] { return perfil.get(); });
    auto dados = Contexto(3);
    ASSERT_TRUE(administracaoteste::DuranteModal<admin::TfrmPerfil>(janela, dados, [&](admin::TfrmPerfil& j) {
      ASSERT_GT(Pesquisa(j, j.GridLista), 0);
      testsupport::VerificaListas(j);
      j.btnEditar->click();
      ASSERT_TRUE(EsperaAte([&] { return !j.Trabalhando() && j.tcUsuarios->currentWidget() == j.tbDados; }));
      EXPECT_GT(j.ListBoxPerfil->count(), 0);
      testsupport::VerificaListas(j);
    }));
  }
  {
    // The product-code rules are edited in their grid.
    admin::TfrmConfigSistema janela([&] { return perfil.get(); });
    auto dados = Contexto(3);
    ASSERT_TRUE(administracaoteste::DuranteModal<admin::TfrmConfigSistema>(
        janela, dados, [&](admin::TfrmConfigSistema& j) { testsupport::VerificaListas(j, {"GridRegaCodProduto"}); }));
  }
  EXPECT_TRUE(dialogos.Texts().empty());
}

}  // namespace janelas_ListasDosCadastros_test
