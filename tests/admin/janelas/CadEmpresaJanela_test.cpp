// The company register window, offscreen, against the real central
// stand-in, with certificates from the store folder and PFX files, and the
// user register opened from it for a new company.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <fstream>

#include "JanelasTeste.h"
#include "admin/PerfilUsuario.h"
#include "admin/janelas/CadEmpresa.h"
#include "admin/janelas/ComboBoxBusca.h"
#include "fakes/TestPki.h"
#include "platform/CertStore.h"
#include "server/CNUtils.h"
#include "support/CentralRows.h"
#include "support/SmtpServer.h"

namespace {

using admin::TfrmCadEmpresa;
using janelasteste::Contexto;
using janelasteste::Erro;
using janelasteste::EsperaAte;
using testsupport::LeValor;

using Escolha = cadastrosteste::EscolhaNoRepositorio;

void Tecla(QWidget* w, char c) {
  QKeyEvent e(QEvent::KeyPress, Qt::Key_A + (std::toupper(c) - 'A'), Qt::NoModifier, QString(QChar(c)));
  QApplication::sendEvent(w, &e);
}

class JanelaEmpresas : public apptest::JanelaComServidor {
 protected:
  fakes::TestCert NoRepositorio(const std::string& cn, int dias) {
    auto cert = fakes::SharedPki().IssueClient(cn, dias);
    platform::CertStore::Add(platform::CertStore::FolderFor("My", false), cert.certificate, &cert.key);
    return cert;
  }
  static void Espera(TfrmCadEmpresa& j) { ASSERT_TRUE(EsperaAte([&] { return !j.Trabalhando(); })); }
  static int Linhas(TfrmCadEmpresa& j) { return j.GridListaEmpresa->model()->rowCount(); }
};

TEST_F(JanelaEmpresas, FuncionarioCriaEmpresaComCertificadoEUmUsuarioQueRecebeAAtivacao) {
  testsupport::SmtpServer smtp;
  smtp.EscreveConfiguracao(home.path(), smtp.senha());
  ui::TDialogRecorder dialogos;
  janelasteste::Respostas respostas;
  const auto cert = NoRepositorio("TRANSPORTES NOVOS RUMOS LTDA:33444555000181", 400);
  std::vector<bool> principal;
  TfrmCadEmpresa j({{}, [&](bool mostra) { principal.push_back(mostra); }});
  j.ChamaForm(Contexto(1));
  EXPECT_EQ(j.windowTitle(), "Cadastro de Empresa");
  EXPECT_EQ(principal, std::vector<bool>{false});  // the main window hides
  EXPECT_TRUE(j.btnNovo->isEnabled());

  j.btnNovoClick();
  Espera(j);
  ASSERT_EQ(j.tcUsuarios->currentWidget(), j.tbDados);
  EXPECT_FALSE(j.btnSair->isEnabled());
  EXPECT_EQ(j.edtUF->count(), 27);
  EXPECT_EQ(j.edtUF->currentIndex(), -1);

  // Without a certificate the company cannot be saved, whatever is typed.
  j.edtRazao->setText("DIGITADA A MAO");
  j.edtCNPJ->setText("33.444.555/0001-81");
  EXPECT_EQ(Erro([&] { j.btnGravarClick(); }), "Erro. Selecione um certificado digital para obter os dados da empresa.");

  {
    Escolha escolha(cert.certificate.SerialHex());
    j.btnSelCertificadoClick();
  }
  EXPECT_EQ(j.edtRazao->text(), "TRANSPORTES NOVOS RUMOS LTDA");
  EXPECT_EQ(j.edtCNPJ->text(), "33.444.555/0001-81");
  EXPECT_EQ(j.edtSerieCertificado->text().toStdString(), cert.certificate.SerialHex());
  EXPECT_EQ(j.DateEdit1->date(), QDate::currentDate().addDays(400));
  EXPECT_TRUE(dialogos.Texts().empty());  // not expired: no question

  // The PFX file of the same certificate, with its password.
  const auto pfx = home.path() / "novos-rumos.pfx";
  std::ofstream(pfx, std::ios::binary) << fakes::SharedPki().Pfx(cert, "rumos");
  respostas.arquivos.push_back(pfx.string());
  respostas.entradas.push_back(std::string("rumos"));
  j.btnSelArquivoClick();
  EXPECT_EQ(respostas.filtros.at(0).Nome, "Todos");
  EXPECT_EQ(respostas.pedidos.at(0).Caption, "Informe a senha do certificad!.");
  EXPECT_EQ(j.edtArquivoCertificado->text(), "novos-rumos.pfx");
  EXPECT_EQ(j.edtSenha->text(), "rumos");

  EXPECT_EQ(Erro([&] { j.btnGravarClick(); }), "Selecione a UF da empresa.");
  // Typing s and p selects SP; the municipalities of SP are read: every one
  // of the IBGE table.
  j.edtUF->setFocus();
  Tecla(j.edtUF, 's');
  Tecla(j.edtUF, 'p');
  ASSERT_EQ(j.edtUF->currentText(), "SP");
  EXPECT_EQ(j.edtCidade->count(), 645);
  EXPECT_GE(j.edtCidade->findText(QString::fromUtf8("SÃO JOSÉ DOS CAMPOS")), 0);
  EXPECT_EQ(Erro([&] { j.btnGravarClick(); }), "Selecione o municipio da empresa.");
  j.edtCidade->setCurrentIndex(j.edtCidade->findText("CAMPINAS"));
  j.edtInscricaoMunicipal->setText("123456");
  j.btnGravarClick();
  Espera(j);
  ASSERT_EQ(dialogos.Texts(), std::vector<std::string>{"Dados gravado com sucesso!"});
  // The staff member's companies: both demo companies and the new one.
  ASSERT_TRUE(EsperaAte([&] { return !j.Trabalhando() && Linhas(j) == 3; }));
  EXPECT_EQ(j.tcUsuarios->currentWidget(), j.tbListagem);
  EXPECT_TRUE(j.btnSair->isEnabled());
  dialogos.Clear();

  const std::string id = LeValor("SELECT * FROM EMPRESA WHERE EMP_CNPJ = '33444555000181'", "EMP_ID");
  ASSERT_FALSE(id.empty());
  EXPECT_EQ(LeValor("SELECT * FROM EMPRESA WHERE EMP_ID = " + id, "EMP_CERTIFICADO"), cert.certificate.SerialHex());
  EXPECT_EQ(LeValor("SELECT * FROM EMPRESA WHERE EMP_ID = " + id, "EMP_NOME_ARQUIVO"), "novos-rumos.pfx");
  EXPECT_EQ(LeValor("SELECT * FROM EMPRESA WHERE EMP_ID = " + id, "EMP_FK_CIDADE"), "2");

  // Link a new user to the new company: the user register opens modally for it.
  auto& lista = j.Controle().tableViewEmpresa;
  ASSERT_TRUE(lista.Locate("EMP_ID", std::int64_t{std::stoll(id)}));
  std::string cabecalho, falha;
  QTimer::singleShot(0, [&] {
    auto* usuarios = qobject_cast<admin::TfrmCadUsuario*>(QApplication::activeModalWidget());
    if (!usuarios) {
      falha = "o cadastro de usuários não abriu";
      return;
    }
    cabecalho = usuarios->lblEmpresaAtiva->text().toStdString();
    respostas.entradas.push_back(std::string("motorista@novosrumos.test"));
    usuarios->btnNovoClick();
    EsperaAte([&] { return !usuarios->Trabalhando(); });
    usuarios->edtNome->setText("MOTORISTA");
    usuarios->edtSenha->setText("m0t0r");
    usuarios->edtConfirmaSenha->setText("m0t0r");
    usuarios->edtPerfil->setCurrentIndex(usuarios->edtPerfil->findText("ADMINISTRADOR"));
    usuarios->btnGravarClick();
    EsperaAte([&] { return !dialogos.Texts().empty(); });
    EsperaAte([&] { return !usuarios->Trabalhando() && usuarios->GridListaUsuarios->model()->rowCount() == 2; });
    usuarios->close();
  });
  j.btnRelacaoUsuarioEmpresaClick();
  ASSERT_EQ(falha, "");
  EXPECT_EQ(cabecalho, "TRANSPORTES NOVOS RUMOS LTDA\n33.444.555/0001-81 - CAMPINAS - SP");
  ASSERT_EQ(dialogos.Texts().size(), 1u);
  EXPECT_EQ(dialogos.Texts()[0],
            "Conta registrada com sucesso.\rPor favor, verifique o e-mail para ativação da conta cadastrada.");
  const std::string usuario =
      LeValor("SELECT * FROM CT_USUARIO WHERE CTUSU_EMAIL = 'motorista@novosrumos.test'", "CTUSU_ID");
  ASSERT_FALSE(usuario.empty());
  EXPECT_EQ(LeValor("SELECT * FROM USUARIO_EMPRESA WHERE USUEMP_FK_USUARIO = " + usuario, "USUEMP_FK_EMPRESA"), id);
  const auto mensagens = smtp.Mensagens();
  ASSERT_EQ(mensagens.size(), 1u);
  EXPECT_EQ(mensagens[0]["rcpt_tos"], nlohmann::json::array({"motorista@novosrumos.test"}));

  j.close();
  EXPECT_EQ(principal, (std::vector<bool>{false, true}));  // shown again
  EXPECT_EQ(Linhas(j), 0);
}

TEST_F(JanelaEmpresas, EdicaoCertificadoVencidoEOutraEmpresa) {
  ui::TDialogRecorder dialogos;
  janelasteste::Respostas respostas;
  TfrmCadEmpresa j;
  j.ChamaForm(Contexto(3));
  EXPECT_TRUE(j.btnEditar->isEnabled());  // a master user without profile
  EXPECT_EQ(Erro([&] { j.btnEditarClick(); }), "Nenhum registro encontrado para alteração.");
  EXPECT_EQ(Erro([&] { j.btnRelacaoUsuarioEmpresaClick(); }),
            "Erro. Nenhuma empresa selecionada! \rPor favor selecione uma empresa para relacionar com usuário!");
  j.edtCampoPesquisa->setCurrentIndex(1);
  j.edtPesquisa->setText("11.222.333/0001-81");
  j.btnSearchClick();
  Espera(j);
  ASSERT_EQ(Linhas(j), 1);
  EXPECT_EQ(j.GridListaEmpresa->model()->index(0, 3).data().toString(), "11222333000181");
  j.btnEditarClick();
  Espera(j);
  ASSERT_EQ(j.tcUsuarios->currentWidget(), j.tbDados);
  EXPECT_EQ(j.edtRazao->text(), "EMPRESA DEMONSTRACAO LTDA");
  EXPECT_EQ(j.edtCNPJ->text(), "11.222.333/0001-81");
  EXPECT_EQ(j.edtUF->currentText(), "SP");
  EXPECT_EQ(j.edtCidade->currentText(), "SÃO PAULO");
  EXPECT_EQ(j.edtSenha->text(), "1234");
  EXPECT_EQ(j.edtArquivoCertificado->text(), "demonstracao.pfx");

  // An expired certificate of the same company: the question, answered no.
  const auto vencido = NoRepositorio("EMPRESA DEMONSTRACAO LTDA:11222333000181", -2);
  dialogos.Answer(ui::TModalResult::mrNo);
  {
    Escolha escolha(vencido.certificate.SerialHex());
    j.btnSelCertificadoClick();
  }
  ASSERT_EQ(dialogos.Shown().size(), 1u);
  EXPECT_EQ(dialogos.Shown()[0].Text,
            "Certificado digital selecionado está vencido!\rDeseja usá-lo para obter os dados da empresa?");
  EXPECT_EQ(dialogos.Shown()[0].Type, ui::TMsgDlgType::mtConfirmation);
  EXPECT_EQ(j.edtRazao->text(), "EMPRESA DEMONSTRACAO LTDA");  // nothing filled
  dialogos.Clear();

  // A certificate of another company is refused while editing.
  const auto outra = NoRepositorio("OUTRA EMPRESA SA:19131243000197", 30);
  {
    Escolha escolha(outra.certificate.SerialHex());
    EXPECT_EQ(Erro([&] { j.btnSelCertificadoClick(); }), "Erro.\rO certificado não pertence a empresa selecionada!");
  }

  // A PFX file with a wrong password: the file stays chosen, the password as it was.
  const auto pfx = home.path() / "outro.pfx";
  std::ofstream(pfx, std::ios::binary) << fakes::SharedPki().Pfx(outra, "certa");
  respostas.arquivos.push_back(pfx.string());
  respostas.entradas.push_back(std::string("errada"));
  EXPECT_NE(Erro([&] { j.btnSelArquivoClick(); }).find("Senha informada está errada"), std::string::npos);
  EXPECT_EQ(j.edtArquivoCertificado->text(), "outro.pfx");
  EXPECT_EQ(j.edtSenha->text(), "1234");
  // Saving it would keep a file its password does not open.
  EXPECT_NE(Erro([&] { j.btnGravarClick(); }).find("não abre com a senha informada"), std::string::npos);
  respostas.arquivos.push_back(pfx.string());
  EXPECT_EQ(Erro([&] { j.btnSelArquivoClick(); }), "Senha não informada!");  // the password box cancelled
  EXPECT_EQ(j.edtSenha->text(), "");
  EXPECT_EQ(Erro([&] { j.btnGravarClick(); }), "Informe a senha do certificado digital!");

  // Back (what was changed is discarded on the user's word), edit again and
  // take the CNPJ of the other company of the user: refused.
  dialogos.Answer(ui::TModalResult::mrYes);
  j.btnVoltarClick();
  EXPECT_EQ(dialogos.Texts(), std::vector<std::string>{ui::TForm::kPerguntaDescarte});
  dialogos.Clear();
  j.btnEditarClick();
  Espera(j);
  j.edtCNPJ->setText("11.444.777/0001-61");
  j.btnGravarClick();
  Espera(j);
  ASSERT_EQ(dialogos.Texts(), std::vector<std::string>{"Empresa já cadastrada no sistema!"});
  EXPECT_EQ(dialogos.Shown()[0].Type, ui::TMsgDlgType::mtWarning);
  EXPECT_EQ(j.tcUsuarios->currentWidget(), j.tbDados);  // the data page keeps its contents
  EXPECT_EQ(j.edtCNPJ->text(), "11.444.777/0001-61");
  EXPECT_EQ(LeValor("SELECT * FROM EMPRESA WHERE EMP_ID = 1", "EMP_CNPJ"), "11222333000181");
}

// Greyed side-menu buttons say why, under the menu and as their tip; a
// user who may edit sees no such line.
TEST_F(JanelaEmpresas, BotoesDesabilitadosDizemPorque) {
  platform::TMemTable direitos;
  admin::TPerfilUsuario::DeclaraTabelaDireitos(direitos);
  direitos.Open();
  admin::TPerfilUsuario perfil(direitos);
  perfil.Descricao = "CONSULTA";
  {
    TfrmCadEmpresa j({[&] { return &perfil; }, {}});
    j.ChamaForm(Contexto(1));  // staff of the firm, whose profile here does not let him edit
    EXPECT_FALSE(j.btnNovo->isEnabled());
    const std::string motivo = admin::TCadEmpresaControle::MotivoSemEdicao(Contexto(1), &perfil);
    ASSERT_FALSE(motivo.empty());
    EXPECT_TRUE(j.lblMotivoMenu->isVisible());
    EXPECT_EQ(j.lblMotivoMenu->text().toStdString(), motivo);
    EXPECT_EQ(j.btnEditar->toolTip().toStdString(), motivo);
    j.close();
  }
  TfrmCadEmpresa j;
  j.ChamaForm(Contexto(1));  // staff without a profile: may edit
  EXPECT_TRUE(j.btnNovo->isEnabled());
  EXPECT_FALSE(j.lblMotivoMenu->isVisible());
  EXPECT_TRUE(j.btnNovo->toolTip().isEmpty());
  j.close();
}

TEST_F(JanelaEmpresas, ComboDigitacaoEEnter) {
  apptest::Aplicacao();
  admin::TCombobox c;
  c.addItems({"Ativo", "Inativo"});
  c.setCurrentIndex(0);
  Tecla(&c, 'i');
  EXPECT_EQ(c.currentIndex(), 1);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(&c, &enter);
  EXPECT_EQ(c.currentIndex(), 1);
  EXPECT_TRUE(enter.isAccepted());
}

}  // namespace
