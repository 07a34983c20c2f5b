// Esc in the administration windows: in the middle of an edit (a register's
// data page, reached by "Novo" or "Editar") it does nothing and what was
// typed stays; at rest it does what "Sair" does.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <functional>

#include "AdministracaoTeste.h"
#include "JanelasTeste.h"
#include "admin/janelas/CadEmpresa.h"
#include "admin/janelas/CadUsuario.h"
#include "admin/janelas/ConfigSistema.h"
#include "admin/janelas/Perfil.h"
#include "support/EscDaJanela.h"
#include "support/PerfilDeTeste.h"

namespace janelas_EscDosCadastros_test {

using administracaoteste::Contexto;
using administracaoteste::DuranteModal;
using administracaoteste::EsperaAte;

class EscDosCadastros : public administracaoteste::JanelaAdministracao {
 protected:
  // The register `j` reaches its data page through `entra`; then Esc in
  // the middle of the edit and at rest (EscNoCadastroEmEdicao).
  template <class J>
  static void EditaEEsc(J& j, QLineEdit* campo, const std::function<void()>& entra) {
    entra();
    ASSERT_TRUE(EsperaAte([&] { return !j.Trabalhando() && j.tcUsuarios->currentWidget() == j.tbDados; }));
    testsupport::EscNoCadastroEmEdicao(j, *j.tcUsuarios, *campo, *j.btnVoltar, *j.btnSair);
  }
  // The list's search, run to its end, and its first row chosen.
  template <class J>
  static void PesquisaEEscolhe(J& j, QTableView* grade) {
    j.btnSearch->click();
    ASSERT_TRUE(EsperaAte([&] { return !j.Trabalhando() && grade->isVisible(); }));
    ASSERT_GT(grade->model()->rowCount(), 0);
    grade->selectRow(0);
  }
};

TEST_F(EscDosCadastros, EmpresaNovaEEditada) {
  for (bool editar : {false, true}) {
    SCOPED_TRACE(editar ? "Editar" : "Novo");
    admin::TfrmCadEmpresa j;
    j.ChamaForm(Contexto(3));
    EditaEEsc(j, j.edtRazao, [&] {
      if (!editar) return j.btnNovo->click();
      PesquisaEEscolhe(j, j.GridListaEmpresa);
      j.btnEditar->click();
    });
  }
  EXPECT_TRUE(dialogos.Texts().empty());
}

TEST_F(EscDosCadastros, UsuarioNovoEEditado) {
  janelasteste::Respostas respostas;
  for (bool editar : {false, true}) {
    SCOPED_TRACE(editar ? "Editar" : "Novo");
    admin::TfrmCadUsuario j;
    j.ChamaForm(Contexto(1));
    EditaEEsc(j, j.edtNome, [&] {
      if (!editar) {
        respostas.entradas.push_back("nova.pessoa@exemplo.com.br");
        return j.btnNovo->click();
      }
      PesquisaEEscolhe(j, j.GridListaUsuarios);
      j.btnEditar->click();
    });
  }
  EXPECT_TRUE(dialogos.Texts().empty());
}

TEST_F(EscDosCadastros, PerfilNovoEEditado) {
  auto perfil = testsupport::PerfilDeTeste({{10, true, true}});
  for (bool editar : {false, true}) {
    SCOPED_TRACE(editar ? "Editar" : "Novo");
    admin::TfrmPerfil janela([&] { return perfil.get(); });
    auto dados = Contexto(3);
    ASSERT_TRUE(DuranteModal<admin::TfrmPerfil>(janela, dados, [&](admin::TfrmPerfil& j) {
      EditaEEsc(j, j.edtDescricao, [&] {
        if (!editar) return j.btnNovo->click();
        PesquisaEEscolhe(j, j.GridLista);
        j.btnEditar->click();
      });
    }));
  }
  EXPECT_TRUE(dialogos.Texts().empty());
}

// The settings have no list and no edit state: Esc is "Sair".
TEST_F(EscDosCadastros, ConfiguracaoSaiComoSair) {
  auto perfil = testsupport::PerfilDeTeste({{4, true, true}});
  admin::TfrmConfigSistema janela([&] { return perfil.get(); });
  auto dados = Contexto(3);
  ASSERT_TRUE(DuranteModal<admin::TfrmConfigSistema>(janela, dados, [&](admin::TfrmConfigSistema& j) {
    ASSERT_TRUE(EsperaAte([&] { return !j.Trabalhando(); }));
    testsupport::EscFazOQueSairFaz(j, *j.btnSair);
    EXPECT_FALSE(j.isVisible());
  }));
}

}  // namespace janelas_EscDosCadastros_test
