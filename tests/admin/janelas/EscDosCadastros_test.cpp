// Esc in the administration windows: in the middle of an edit (a register's
// data page, reached by "Novo" or "Editar") it does nothing and what was
// typed stays; at rest it does what "Sair" does. Every other way out of an
// edit asks before it discards what was typed, or is disabled there.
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
#include "admin/janelas/ConfigSistema.h"
#include "support/EscDaJanela.h"
#include "support/PerfilDeTeste.h"
#include "ui/Form.h"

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

// The ways out of an edit, window by window: the title bar, "Sair",
// "Voltar", Esc and the program's end (the main window closing, which asks
// every window). The companies register disables "Sair" on its data page;
// Esc never leaves an edit; the modal windows block the main window, so the
// program cannot end under them.
TEST_F(EscDosCadastros, CaminhosDeSaidaDeCadaJanelaEmEdicao) {
  using testsupport::TCaminhoDeSaida;
  using testsupport::TComDigitacao;
  auto perfilConfig = testsupport::PerfilDeTeste({{4, true, true}});
  auto perfilEdicao = testsupport::PerfilDeTeste({{10, true, true}});
  janelasteste::Respostas respostas;
  admin::TfrmCadEmpresa empresas;
  admin::TfrmCadUsuario usuarios;
  std::unique_ptr<admin::TfrmPerfil> perfil;
  std::unique_ptr<admin::TfrmConfigSistema> config;
  auto dadosModal = Contexto(1);
  bool programaPodeEncerrar = false;

  // The ways every register has; `sairNaEdicao`: "Sair" is enabled on the
  // data page.
  const auto caminhosDoCadastro = [&](ui::TForm& j, QTabWidget& paginas, QWidget* lista, QAbstractButton& sair,
                                      QAbstractButton& voltar, bool sairNaEdicao, bool modal) {
    const auto fechada = [&j] { return !j.isVisible(); };
    std::vector<TCaminhoDeSaida> c = {
        {"barra de título", [&j] { j.close(); }, TComDigitacao::Pergunta, true, fechada},
        {"Sair", [&sair] { sair.click(); },
         sairNaEdicao ? TComDigitacao::Pergunta : TComDigitacao::Desabilitada, sairNaEdicao, fechada},
        {"Voltar", [&voltar] { voltar.click(); }, TComDigitacao::Pergunta, true,
         [&paginas, lista] { return paginas.currentWidget() == lista; }},
        {"Esc", [&j] { testsupport::TeclaEsc(j.focusWidget() ? j.focusWidget() : &j); }, TComDigitacao::Desabilitada,
         false, {}},
    };
    if (!modal)
      c.push_back({"fim do programa", [&] { programaPodeEncerrar = ui::TForm::JanelasPermitemEncerrar(); },
                   TComDigitacao::Pergunta, true, [&] { return programaPodeEncerrar; },
                   ui::TForm::PerguntaDescarteAoEncerrar(j.Caption())});
    return c;
  };
  const auto dadosPagina = [](ui::TForm& j, QTabWidget& paginas, QWidget* dados) {
    return [&j, &paginas, dados] { return j.isVisible() && paginas.currentWidget() == dados; };
  };

  std::vector<testsupport::TJanelaComEdicao> janelas;
  janelas.push_back({"Cadastro de Empresa",
                     [&](const std::function<void()>& corpo) {
                       // Each way starts from a window opened afresh.
                       empresas.EncerraEdicao();
                       empresas.close();
                       empresas.ChamaForm(Contexto(3));
                       empresas.btnNovo->click();
                       ASSERT_TRUE(EsperaAte([&] { return !empresas.Trabalhando() && empresas.tcUsuarios->currentWidget() == empresas.tbDados; }));
                       corpo();
                     },
                     dadosPagina(empresas, *empresas.tcUsuarios, empresas.tbDados),
                     [&]() -> QWidget* { return empresas.edtRazao; },
                     caminhosDoCadastro(empresas, *empresas.tcUsuarios, empresas.tbListagem, *empresas.btnSair,
                                        *empresas.btnVoltar, false, false)});
  janelas.push_back({"Cadastro de Usuários",
                     [&](const std::function<void()>& corpo) {
                       usuarios.EncerraEdicao();
                       usuarios.close();
                       usuarios.ChamaForm(Contexto(1));
                       PesquisaEEscolhe(usuarios, usuarios.GridListaUsuarios);
                       usuarios.btnEditar->click();
                       ASSERT_TRUE(EsperaAte([&] { return !usuarios.Trabalhando() && usuarios.tcUsuarios->currentWidget() == usuarios.tbDados; }));
                       corpo();
                     },
                     dadosPagina(usuarios, *usuarios.tcUsuarios, usuarios.tbDados),
                     [&]() -> QWidget* { return usuarios.edtNome; },
                     caminhosDoCadastro(usuarios, *usuarios.tcUsuarios, usuarios.tbListagem, *usuarios.btnSair,
                                        *usuarios.btnVoltar, true, false)});
  // The modal windows are made for each opening, as the menu makes them.
  perfil = std::make_unique<admin::TfrmPerfil>([&] { return perfilEdicao.get(); });
  janelas.push_back({"Perfil do Usuário",
                     [&](const std::function<void()>& corpo) {
                       perfil = std::make_unique<admin::TfrmPerfil>([&] { return perfilEdicao.get(); });
                       ASSERT_TRUE(DuranteModal<admin::TfrmPerfil>(*perfil, dadosModal, [&](admin::TfrmPerfil& j) {
                         j.btnNovo->click();
                         ASSERT_TRUE(EsperaAte([&] { return !j.Trabalhando() && j.tcUsuarios->currentWidget() == j.tbDados; }));
                         corpo();
                       }));
                     },
                     [&] { return perfil->isVisible() && perfil->tcUsuarios->currentWidget() == perfil->tbDados; },
                     [&]() -> QWidget* { return perfil->edtDescricao; }, {}});
  janelas.back().Caminhos = {
      {"barra de título", [&] { perfil->close(); }, TComDigitacao::Pergunta, true, [&] { return !perfil->isVisible(); }},
      {"Sair", [&] { perfil->btnSair->click(); }, TComDigitacao::Pergunta, true, [&] { return !perfil->isVisible(); }},
      {"Voltar", [&] { perfil->btnVoltar->click(); }, TComDigitacao::Pergunta, true,
       [&] { return perfil->tcUsuarios->currentWidget() == perfil->tbListagem; }},
      {"Esc", [&] { testsupport::TeclaEsc(perfil->edtDescricao); }, TComDigitacao::Desabilitada, false, {}},
  };
  // The settings are an edit as a whole: a folder typed, not saved, is kept
  // as any field; Esc leaves only when nothing was changed.
  janelas.push_back({"Configuração do Sistema",
                     [&](const std::function<void()>& corpo) {
                       config = std::make_unique<admin::TfrmConfigSistema>([&] { return perfilConfig.get(); });
                       ASSERT_TRUE(DuranteModal<admin::TfrmConfigSistema>(*config, dadosModal, [&](admin::TfrmConfigSistema& j) {
                         ASSERT_TRUE(EsperaAte([&] { return !j.Trabalhando(); }));
                         corpo();
                       }));
                     },
                     [&] { return config->isVisible(); },
                     [&]() -> QWidget* { return config->edtDirXMLPorFornecedor; }, {}});
  janelas.back().Caminhos = {
      {"barra de título", [&] { config->close(); }, TComDigitacao::Pergunta, true, [&] { return !config->isVisible(); }},
      {"Sair", [&] { config->btnSair->click(); }, TComDigitacao::Pergunta, true, [&] { return !config->isVisible(); }},
      {"Esc", [&] { testsupport::TeclaEsc(config->edtDirXMLPorFornecedor); }, TComDigitacao::Desabilitada, true,
       [&] { return !config->isVisible(); }},
  };

  for (const auto& j : janelas) testsupport::CaminhosDeSaidaDaEdicao(j);
  empresas.close();
  usuarios.close();
  EXPECT_TRUE(dialogos.Texts().empty());
}

// "Cancelar" of the settings says what to do with what was typed: the
// window closes without a question and nothing is written.
TEST_F(EscDosCadastros, CancelarDaConfiguracaoNaoPergunta) {
  auto perfil = testsupport::PerfilDeTeste({{4, true, true}});
  admin::TfrmConfigSistema janela([&] { return perfil.get(); });
  auto dados = Contexto(1);
  const std::string antes = Banco("SELECT CONFIG_PATH_GRAVAR_XML_ENT FROM CONFIGURACAO WHERE CONFIG_FK_EMP = 1");
  ASSERT_TRUE(DuranteModal<admin::TfrmConfigSistema>(janela, dados, [&](admin::TfrmConfigSistema& j) {
    testsupport::Digita(j.edtDirXMLPorFornecedor, "/tmp/digitada");
    j.btnCancelar->click();
    EXPECT_FALSE(j.isVisible());
  }));
  EXPECT_TRUE(dialogos.Texts().empty());
  EXPECT_EQ(Banco("SELECT CONFIG_PATH_GRAVAR_XML_ENT FROM CONFIGURACAO WHERE CONFIG_FK_EMP = 1"), antes);
}

}  // namespace janelas_EscDosCadastros_test
