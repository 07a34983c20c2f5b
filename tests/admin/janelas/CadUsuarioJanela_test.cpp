// The user register window, offscreen, against the real central stand-in
// and a real SMTP server on loopback.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include "JanelasTeste.h"
#include "admin/janelas/CadUsuario.h"
#include "server/CNUtils.h"
#include "support/CentralRows.h"
#include "support/SmtpServer.h"

namespace {

using admin::TfrmCadUsuario;
using janelasteste::Contexto;
using janelasteste::Erro;
using janelasteste::EsperaAte;
using testsupport::LeValor;

class JanelaUsuarios : public apptest::JanelaComServidor {
 protected:
  // Runs the window's search and waits for its list.
  static void Pesquisa(TfrmCadUsuario& j) {
    j.btnSearchClick();
    ASSERT_TRUE(EsperaAte([&] { return !j.Trabalhando() && j.GridListaUsuarios->isVisible(); }));
  }
  // "Novo" with the address typed in the input box; waits for its step.
  static void Novo(TfrmCadUsuario& j, janelasteste::Respostas& r, const std::string& email) {
    r.entradas.push_back(email);
    j.btnNovoClick();
    ASSERT_TRUE(EsperaAte([&] { return !j.Trabalhando(); }));
  }
  static int Linhas(TfrmCadUsuario& j) { return j.GridListaUsuarios->model()->rowCount(); }
};

TEST_F(JanelaUsuarios, ListaNovoUsuarioComEmailDeAtivacao) {
  testsupport::SmtpServer smtp;
  smtp.EscreveConfiguracao(home.path(), smtp.senha());
  ui::TDialogRecorder dialogos;
  janelasteste::Respostas respostas;
  TfrmCadUsuario j;
  j.ChamaForm(Contexto(1));
  EXPECT_EQ(j.windowTitle(), "Cadastro de Usuários");
  EXPECT_EQ(j.lblEmpresaAtiva->text().toStdString(), "EMPRESA DEMONSTRACAO LTDA\n11.222.333/0001-81 - SÃO PAULO - SP");
  EXPECT_TRUE(j.btnNovo->isEnabled());  // staff without a profile may edit
  EXPECT_EQ(Linhas(j), 0);              // empty until the first search
  Pesquisa(j);
  EXPECT_EQ(Linhas(j), 3);
  EXPECT_EQ(j.GridListaUsuarios->model()->headerData(2, Qt::Horizontal).toString(), "E-Mail");

  // An address already linked to the company is refused.
  Novo(j, respostas, "Cliente@Demonstracao.com.br");
  EXPECT_EQ(respostas.pedidos.at(0).Caption, "Informe o E-mail do usuário.");
  EXPECT_EQ(respostas.pedidos.at(0).Prompt, "E-Mail do usuário.");
  ASSERT_EQ(dialogos.Texts().size(), 1u);
  EXPECT_EQ(dialogos.Texts()[0], "O E-mail informado já foi disponibilizado para uso com a empresa ativa!");
  EXPECT_EQ(j.tcUsuarios->currentWidget(), j.tbListagem);
  dialogos.Clear();

  // A new address: the data page with the address locked and the passwords shown.
  Novo(j, respostas, "Nova.Pessoa@Cliente.test");
  ASSERT_EQ(j.tcUsuarios->currentWidget(), j.tbDados);
  EXPECT_EQ(j.iState(), admin::TState::TInsert);
  EXPECT_EQ(j.edtEmail->text(), "Nova.Pessoa@Cliente.test");
  EXPECT_FALSE(j.edtEmail->isEnabled());
  EXPECT_FALSE(j.btnNovo->isEnabled());
  EXPECT_FALSE(j.edtSenha->isHidden());
  EXPECT_EQ(j.edtPerfil->count(), 2);
  EXPECT_EQ(j.edtPerfil->currentIndex(), -1);
  j.edtNome->setText("NOVA PESSOA");
  j.edtSenha->setText("abc123");
  j.edtConfirmaSenha->setText("abc123");
  EXPECT_EQ(Erro([&] { j.btnGravarClick(); }), "Selecione um perfil de usuário.");
  j.edtPerfil->setCurrentIndex(j.edtPerfil->findText("CONSULTA"));
  j.btnGravarClick();
  ASSERT_TRUE(EsperaAte([&] { return !dialogos.Texts().empty(); }));
  EXPECT_EQ(dialogos.Texts()[0],
            "Conta registrada com sucesso.\rPor favor, verifique o e-mail para ativação da conta cadastrada.");
  // Back on the list, reloaded with the new user.
  ASSERT_TRUE(EsperaAte([&] { return !j.Trabalhando() && Linhas(j) == 4; }));
  EXPECT_EQ(j.tcUsuarios->currentWidget(), j.tbListagem);
  EXPECT_TRUE(j.btnNovo->isEnabled());
  EXPECT_TRUE(j.edtID->text().isEmpty());

  const std::string email = "nova.pessoa@cliente.test";
  const std::string hash = LeValor("SELECT * FROM CT_USUARIO WHERE CTUSU_EMAIL = '" + email + "'", "CTUSU_HASH");
  EXPECT_EQ(hash.size(), 32u);
  EXPECT_EQ(LeValor("SELECT * FROM CT_USUARIO WHERE CTUSU_EMAIL = '" + email + "'", "CTUSU_LIBERADO"), "N");
  const auto mensagens = smtp.Mensagens();
  ASSERT_EQ(mensagens.size(), 1u);
  EXPECT_EQ(mensagens[0]["rcpt_tos"], nlohmann::json::array({email}));
  const std::string html = mensagens[0]["parts"][3]["text"];
  EXPECT_NE(html.find("verify.php?email=nova.pessoa%40cliente.test&amp;hash=" + hash + "\""), std::string::npos);
  EXPECT_NE(html.find("Nome: NOVA PESSOA.<br>"), std::string::npos);
}

TEST_F(JanelaUsuarios, SemConfiguracaoDeEmailAContaFicaGravada) {
  ui::TDialogRecorder dialogos;
  janelasteste::Respostas respostas;
  TfrmCadUsuario j;
  j.ChamaForm(Contexto(3, 2));
  Novo(j, respostas, "sem.email@x.test");
  j.edtNome->setText("SEM EMAIL");
  j.edtSenha->setText("x1");
  j.edtConfirmaSenha->setText("x1");
  j.edtPerfil->setCurrentIndex(0);
  j.btnGravarClick();
  ASSERT_TRUE(EsperaAte([&] { return !dialogos.Texts().empty(); }));
  EXPECT_EQ(dialogos.Texts()[0],
            "Conta registrada com sucesso.\rNão foi possivel enviar e-mail para ativação da conta.\rPor favor, "
            "entre em contato com suporte da Pelm!\r\rO envio de e-mail não está configurado: falta o arquivo "
            "email.ini na pasta do programa.");
  EXPECT_NE(LeValor("SELECT * FROM CT_USUARIO WHERE CTUSU_EMAIL = 'sem.email@x.test'", "CTUSU_ID"), "");
  // Created by a client of the firm.
  EXPECT_EQ(LeValor("SELECT * FROM CT_USUARIO WHERE CTUSU_EMAIL = 'sem.email@x.test'", "CTUSU_MASTER"), "S");
  // Company 2's users: the master, the staff member and the new one.
  ASSERT_TRUE(EsperaAte([&] { return !j.Trabalhando() && Linhas(j) == 3; }));
}

TEST_F(JanelaUsuarios, EdicaoEscondeASenhaDeOutroUsuarioEAMantem) {
  ui::TDialogRecorder dialogos;
  janelasteste::Respostas respostas;
  // The client user with a profile that lets him edit users.
  platform::TMemTable direitos;
  admin::TPerfilUsuario::DeclaraTabelaDireitos(direitos);
  direitos.Open();
  admin::TPerfilUsuario perfil(direitos);
  perfil.UsuarioEditar = true;
  TfrmCadUsuario j({[&] { return &perfil; }, {}});
  j.ChamaForm(Contexto(2));
  EXPECT_TRUE(j.btnEditar->isEnabled());
  Pesquisa(j);
  auto& lista = j.Controle().tbListaUsuario;
  ASSERT_TRUE(lista.Locate("CTUSU_EMAIL", std::string("master@demonstracao.com.br")));
  j.btnEditarClick();
  ASSERT_TRUE(EsperaAte([&] { return !j.Trabalhando(); }));
  ASSERT_EQ(j.tcUsuarios->currentWidget(), j.tbDados);
  EXPECT_EQ(j.iState(), admin::TState::TAlterando);
  EXPECT_EQ(j.edtNome->text(), "MASTER DEMONSTRACAO");
  EXPECT_EQ(j.edtPerfil->currentText(), "ADMINISTRADOR");
  EXPECT_TRUE(j.edtSenha->isHidden());
  EXPECT_TRUE(j.lblSenha->isHidden());
  const std::string antes = LeValor("SELECT * FROM CT_USUARIO WHERE CTUSU_ID = 3", "CTUSU_SENHA");
  ASSERT_GE(antes.size(), 2u);
  // The save scrambles the password anew; its random offset is made another
  // than the stored one's (the first pair of digits), so that the stored text
  // must change (one time in 256 a new random offset would be the same).
  struct OutroDeslocamento {
    explicit OutroDeslocamento(int atual)
        : anterior(TCNUtils::SetRandomSource([atual] { return (atual + 1) % 256; })) {}
    ~OutroDeslocamento() { TCNUtils::SetRandomSource(anterior); }
    TCNUtils::RandomSource anterior;
  } deslocamento(std::stoi(antes.substr(0, 2), nullptr, 16));
  j.edtNome->setText("MASTER RENOMEADO");
  j.btnGravarClick();
  ASSERT_TRUE(EsperaAte([&] { return !dialogos.Texts().empty(); }));
  EXPECT_EQ(dialogos.Texts()[0], "Dados atualizados com sucesso!");
  EXPECT_EQ(LeValor("SELECT * FROM CT_USUARIO WHERE CTUSU_ID = 3", "CTUSU_NOME"), "MASTER RENOMEADO");
  EXPECT_EQ(TCNUtils::Criptografia("D", LeValor("SELECT * FROM CT_USUARIO WHERE CTUSU_ID = 3", "CTUSU_SENHA"),
                                   ChaveCriptografia),
            "master123");
  EXPECT_NE(LeValor("SELECT * FROM CT_USUARIO WHERE CTUSU_ID = 3", "CTUSU_SENHA"), antes);  // scrambled anew
  EXPECT_EQ(LeValor("SELECT * FROM CT_USUARIO WHERE CTUSU_ID = 3", "CTUSU_CLIENTE_PELM"), "S");  // kept
  ASSERT_TRUE(EsperaAte([&] { return !j.Trabalhando() && Linhas(j) == 3; }));

  // His own record shows the password edits.
  ASSERT_TRUE(lista.Locate("CTUSU_EMAIL", std::string("cliente@demonstracao.com.br")));
  j.btnEditarClick();
  ASSERT_TRUE(EsperaAte([&] { return !j.Trabalhando(); }));
  EXPECT_FALSE(j.edtSenha->isHidden());
  EXPECT_EQ(j.edtSenha->text(), "cliente123");
  EXPECT_EQ(j.edtSenha->echoMode(), QLineEdit::Password);
  j.btnVoltarClick();
  EXPECT_EQ(j.tcUsuarios->currentWidget(), j.tbListagem);
  EXPECT_TRUE(j.btnEditar->isEnabled());
}

TEST_F(JanelaUsuarios, PermissoesRecusasEOutraEmpresa) {
  janelasteste::Respostas respostas;
  {
    TfrmCadUsuario j;  // a client user without profile cannot edit
    j.ChamaForm(Contexto(2));
    EXPECT_FALSE(j.btnNovo->isEnabled());
    EXPECT_FALSE(j.btnEditar->isEnabled());
  }
  admin::TPerfilUsuario consulta("1", "3");  // the read-only profile of the demo
  ASSERT_EQ(consulta.Descricao, "CONSULTA");
  TfrmCadUsuario j({[&] { return &consulta; }, {}});
  j.ChamaForm(Contexto(1));
  EXPECT_FALSE(j.btnNovo->isEnabled());  // the profile decides, also for staff
  // Enter in a field clicks no button ("Sair" would close the window).
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(j.edtPesquisa, &enter);
  EXPECT_TRUE(j.isVisible());

  EXPECT_EQ(Erro([&] { j.btnEditarClick(); }), "Não há dados para serem editados!");
  respostas.entradas.push_back(std::string("   "));
  EXPECT_EQ(Erro([&] { j.btnNovoClick(); }), "Erro. E-Mail inválido.");
  respostas.entradas.push_back(std::string("sem-arroba"));
  EXPECT_EQ(Erro([&] { j.btnNovoClick(); }), "Erro. E-Mail inválido. Verifique!");
  EXPECT_EQ(Erro([&] { j.btnNovoClick(); }), "");  // cancelled: nothing happens
  EXPECT_FALSE(j.Trabalhando());
  EXPECT_EQ(j.tcUsuarios->currentWidget(), j.tbListagem);

  Pesquisa(j);
  EXPECT_EQ(Linhas(j), 3);
  // Opened for another company: the list is emptied.
  j.ChamaForm(Contexto(1, 2));
  EXPECT_EQ(Linhas(j), 0);
  Pesquisa(j);
  EXPECT_EQ(Linhas(j), 2);  // the master and the staff member
  j.ChamaForm(Contexto(1, 2));
  EXPECT_EQ(Linhas(j), 2);  // the same company keeps it
}

// The SMTP server refuses the send (a wrong password; no secure channel
// for the password): the account stays saved, the dialog gives the reason
// in Portuguese and no mail arrives. (Last of the suite: the users it adds
// to the second company would change the lists the tests above count.)
TEST_F(JanelaUsuarios, EnvioRecusadoPeloServidorDeEmailAContaFicaGravada) {
  const struct {
    const char* nome;
    testsupport::SmtpServer::Modo modo;
    bool senhaErrada;
    const char* email;
    std::string motivo;
  } casos[] = {
      {"senha errada", testsupport::SmtpServer::Modo::StartTls, true, "senha.errada@x.test",
       "O servidor de e-mail recusou o usuário ou a senha configurados."},
      {"sem STARTTLS", testsupport::SmtpServer::Modo::SemTls, false, "sem.tls@x.test",
       " não oferece conexão segura (STARTTLS); o e-mail não foi enviado para não expor a senha."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    testsupport::SmtpServer smtp(c.modo);
    smtp.EscreveConfiguracao(home.path(), c.senhaErrada ? "outra-senha" : smtp.senha());
    ui::TDialogRecorder dialogos;
    janelasteste::Respostas respostas;
    TfrmCadUsuario j;
    j.ChamaForm(Contexto(3, 2));
    Novo(j, respostas, c.email);
    j.edtNome->setText("SEM ATIVACAO");
    j.edtSenha->setText("x1");
    j.edtConfirmaSenha->setText("x1");
    j.edtPerfil->setCurrentIndex(0);
    j.btnGravarClick();
    ASSERT_TRUE(EsperaAte([&] { return !dialogos.Texts().empty(); }, 30000));
    const std::string texto = dialogos.Texts()[0];
    const std::string inicio =
        "Conta registrada com sucesso.\rNão foi possivel enviar e-mail para ativação da conta.\rPor favor, entre em "
        "contato com suporte da Pelm!\r\r";
    EXPECT_EQ(texto.rfind(inicio, 0), 0u) << texto;
    EXPECT_NE(texto.find(c.motivo, inicio.size()), std::string::npos) << texto;
    const std::string sql = std::string("SELECT * FROM CT_USUARIO WHERE CTUSU_EMAIL = '") + c.email + "'";
    EXPECT_NE(LeValor(sql, "CTUSU_ID"), "");
    EXPECT_EQ(LeValor(sql, "CTUSU_LIBERADO"), "N");
    EXPECT_EQ(LeValor(sql, "CTUSU_HASH").size(), 32u);
    ASSERT_TRUE(EsperaAte([&] { return !j.Trabalhando(); }));
    EXPECT_TRUE(smtp.Mensagens().empty());
  }
}

}  // namespace
