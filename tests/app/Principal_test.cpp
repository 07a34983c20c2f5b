// The main window driven offscreen against the real central stand-in with
// the demo data. With TRELVANO_CAPTURA_PRINCIPAL=<file.png> the demo test
// also saves a picture of the window (and <file>-empresas.png with the
// company drawer open).
#include "app/Principal.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <QKeyEvent>
#include <QMouseEvent>

#include "PrincipalTeste.h"
#include "QtTeste.h"
#include "support/CentralFixture.h"
#include "support/CentralComFalhas.h"
#include "support/FalhaLeitura.h"
#include "support/ListasDaJanela.h"
#include "support/ServidorParado.h"
#include "app/FormLogin.h"
#include "app/FrameNotasPendentes.h"
#include "app/JanelaPrincipal.h"
#include "app/Sessao.h"
#include "ui/Dialogs.h"
#include "ui/Texto.h"

using namespace app;
using apptest::EsperaAte;

namespace {

using ui::S;

class JanelaPrincipal : public principalteste::ServidorCentral {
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

  // Logs user `usuario` in and opens the window (not yet shown).
  TfrmPrincipal& Abre(int usuario, const std::function<void(admin::TDadosBasico&)>& ajusta = {}) {
    DadosBasicos = principalteste::Usuario(usuario);
    if (ajusta) ajusta(*DadosBasicos);
    janela_ = std::make_unique<TfrmPrincipal>();
    janela_->Painel().SetConectado([] { return true; });
    janela_->SetAbreComunicado([this](const std::string& texto, int id) { avisos_.emplace_back(texto, id); });
    return *janela_;
  }

  // Clicks the arrow of company `id` in the drawer and waits for the activation.
  static void AtivaPelaSeta(TfrmPrincipal& j, const std::string& id) {
    const auto& lista = j.Controle().ListaEmpresas;
    const auto pos = std::find(lista.begin(), lista.end(), id) - lista.begin();
    ASSERT_LT(pos, static_cast<long>(lista.size()));
    j.AbreMenuEmpresa();
    auto* item = j.ListViewEmpresa->itemWidget(j.ListViewEmpresa->item(static_cast<int>(pos)));
    auto* seta = item->findChild<QToolButton*>("acessorio");
    ASSERT_TRUE(seta);
    seta->click();
    ASSERT_TRUE(EsperaAte([&] { return !j.Controle().Ativando() && DadosBasicos->EmpresaAtivaID == id; }));
  }

  static bool Contadores(TfrmPrincipal& j) {
    return j.lblNumSemManifestacao->text() != "-" && j.lblQtdeNFeSaidaMes->text() != "-" &&
           !j.ListBoxNotasPendentes->isHidden();
  }

  std::unique_ptr<TfrmPrincipal> janela_;
  std::vector<std::pair<std::string, int>> avisos_;
  ui::TDialogRecorder dialogos_;
};

TEST_F(JanelaPrincipal, UmaSoEmpresaAtivadaSemClique) {
  auto& j = Abre(2);
  EXPECT_FALSE(j.btnConsultaDFe->isEnabled());  // menu off until a company is active
  j.show();
  EXPECT_EQ(S(j.lblVersao->text()), "Versão [7.01 - 20250702]");
  EXPECT_EQ(S(j.lblUsuario->text()), "CLIENTE DEMONSTRACAO");
  EXPECT_FALSE(j.lblCopyright->text().isEmpty());
  EXPECT_EQ(DadosBasicos->EmpresaAtivaID, "1");
  ASSERT_EQ(avisos_.size(), 1u);  // the company's notice, for users who are not staff
  EXPECT_TRUE(j.TimerDadosEmpresa->isActive());

  ASSERT_TRUE(EsperaAte([&] { return !j.lblEmpresaAtiva->isHidden(); }));
  EXPECT_EQ(S(j.lblTituloEmpresaAtiva->text()), "Empresa Ativa.");
  EXPECT_EQ(S(j.lblEmpresaAtiva->text()), "[ 1 ] EMPRESA DEMONSTRACAO LTDA\n11.222.333/0001-81  SÃO PAULO - SP");
  EXPECT_TRUE(j.lblCertificadoVencendo->text().isEmpty());  // valid for a year
  EXPECT_TRUE(j.btnConsultaDFe->isEnabled());
  EXPECT_TRUE(j.btnConfiguracaoSistema->isEnabled());
  EXPECT_TRUE(j.btnCentroCusto->isHidden());

  // About 100 ms later the counters of a company without movement, and no
  // pending download.
  ASSERT_TRUE(EsperaAte([&] { return j.Painel().Execucoes() == 1 && !j.Painel().AtualizandoPainel; }));
  EXPECT_EQ(j.TimerDadosEmpresa->interval(), 60000);
  EXPECT_EQ(S(j.lblNumSemManifestacao->text()), "0");
  EXPECT_EQ(S(j.lblDataUltimaConsulta->text()), " - ");
  EXPECT_EQ(S(j.lblUltimaNFSaidaIntegrada->text()), " - ");
  EXPECT_TRUE(j.ListBoxNotasPendentes->isHidden());
  EXPECT_FALSE(j.lblInfoDownload->isHidden());
  EXPECT_EQ(dialogos_.Shown().size(), 0u);
}

TEST_F(JanelaPrincipal, DemonstracaoComContadoresEPendentes) {
  // The demo company's first consult.
  principalteste::Insere("EMPRESA_CONSULTA_SEFAZ", "CONS_FK_EMPRESA",
                         {{"CONS_FK_EMPRESA", std::int64_t{2}},
                          {"CONS_DTHR_CONSULTA_SEFAZ", principalteste::Momento(0.05)},
                          {"CONS_FK_CT_USUARIO", std::int64_t{3}}});
  auto& j = Abre(3);
  j.show();
  EXPECT_EQ(S(j.lblTituloEmpresaAtiva->text()), "Nenhuma Empresa Ativa !");
  EXPECT_FALSE(j.btnCentroCusto->isHidden());  // a client user
  AtivaPelaSeta(j, "2");
  ASSERT_TRUE(EsperaAte([&] { return Contadores(j) && !j.Painel().AtualizandoPainel; }));
  EXPECT_NE(j.lblEmpresaAtiva->text().indexOf("COMERCIO EXEMPLO DE VILA VELHA LTDA"), -1);
  for (auto* valor : {j.lblNumSemManifestacao, j.lblQtdeNFeEntradaMes, j.lblQtdeCTeEntradaMes, j.lblQtdeNFeSaidaMes,
                      j.lblUltimaNFSaidaIntegrada})
    EXPECT_GT(valor->text().toInt(), 0) << S(valor->objectName()) << " " << S(valor->text());
  EXPECT_EQ(j.lblDataUltimaConsulta->text().size(), 19) << S(j.lblDataUltimaConsulta->text());
  EXPECT_TRUE(j.lblInfoDownload->isHidden());
  const auto cartoes = j.Cartoes();
  ASSERT_EQ(cartoes.size(), 3u);
  for (size_t i = 0; i < cartoes.size(); ++i) {
    EXPECT_EQ(cartoes[i]->Chave().size(), 44u);
    EXPECT_EQ(cartoes[i]->IdEmpresa(), 2);
    EXPECT_EQ(cartoes[i]->Posicao(), static_cast<int>(i) + 1);
  }
  // The key typed in by hand: orange bar and the text in upper case.
  EXPECT_EQ(S(cartoes[2]->lblNomeFornecedor->text()), "FORNECEDOR NÃO INFORMADO, CHAVE INCLUÍDA MANUALMENTE");
  EXPECT_EQ(S(cartoes[2]->CorBarra()), "#F79113");
  EXPECT_EQ(S(cartoes[0]->CorBarra()), "#0BC22A");
  EXPECT_EQ(cartoes[0]->lblDataDownload->text().size(), 10);

  if (const char* arquivo = std::getenv("TRELVANO_CAPTURA_PRINCIPAL")) {
    j.resize(1366, 768);
    EsperaAte([] { return false; }, 300);
    j.grab().save(QString::fromLocal8Bit(arquivo));
    j.AbreMenuEmpresa();  // and the company drawer beside it
    EsperaAte([] { return false; }, 100);
    j.grab().save(QString::fromLocal8Bit(arquivo).replace(".png", "-empresas.png"));
  }
}

TEST_F(JanelaPrincipal, DoLoginAosContadoresDaEmpresaEscolhida) {
  const auto anterior = SetFabricaJanelaPrincipal([] { return new TfrmPrincipal(); });
  QPointer<TfrmLogin> login = new TfrmLogin();
  login->show();
  login->edtEmail->setText("master@demonstracao.com.br");
  login->edtSenha->setText("master123");
  login->btnLogin->click();
  ASSERT_TRUE(EsperaAte([&] { return frmPrincipal() != nullptr && frmPrincipal()->isVisible(); }, 30000));
  auto* j = qobject_cast<TfrmPrincipal*>(frmPrincipal());
  ASSERT_NE(j, nullptr);
  janela_.reset(j);
  j->Painel().SetConectado([] { return true; });
  EXPECT_EQ(S(j->lblUsuario->text()), "MASTER DEMONSTRACAO");
  EXPECT_EQ(j->ListViewEmpresa->count(), 2);
  AtivaPelaSeta(*j, "2");
  ASSERT_TRUE(EsperaAte([&] { return Contadores(*j); }));
  EXPECT_GT(j->lblNumSemManifestacao->text().toInt(), 0);
  EXPECT_FALSE(j->Cartoes().empty());
  SetFabricaJanelaPrincipal(anterior);
  EsperaAte([&] { return login.isNull(); });
  delete login.data();
}

TEST_F(JanelaPrincipal, FuncionarioEscolheAEmpresaPelaSeta) {
  auto& j = Abre(1);
  j.show();
  EXPECT_EQ(S(j.lblTituloEmpresaAtiva->text()), "Nenhuma Empresa Ativa !");
  EXPECT_FALSE(j.TimerDadosEmpresa->isActive());
  ASSERT_EQ(j.ListViewEmpresa->count(), 2);
  j.AbreMenuEmpresa();
  EXPECT_TRUE(j.MultiView1->isVisible());
  // The search box narrows the list (name, CNPJ with or without mask, municipality).
  j.edtBuscaEmpresa->setText("11.444.777");
  EXPECT_FALSE(j.ListViewEmpresa->item(0)->isHidden());  // COMERCIO EXEMPLO, ordered first
  EXPECT_TRUE(j.ListViewEmpresa->item(1)->isHidden());
  j.edtBuscaEmpresa->setText("são paulo");
  EXPECT_TRUE(j.ListViewEmpresa->item(0)->isHidden());
  EXPECT_FALSE(j.ListViewEmpresa->item(1)->isHidden());
  j.edtBuscaEmpresa->clear();

  // A click on the item's text only selects it.
  j.ListViewEmpresaItemClickEx(1, false);
  EXPECT_EQ(j.ListViewEmpresa->currentRow(), 1);
  EXPECT_EQ(DadosBasicos->EmpresaAtivaID, "");

  // The arrow activates it on a thread of its own.
  AtivaPelaSeta(j, "1");
  EXPECT_FALSE(j.MultiView1->isVisible());
  ASSERT_TRUE(EsperaAte([&] { return j.TimerDadosEmpresa->isActive(); }));
  EXPECT_EQ(S(j.lblTituloEmpresaAtiva->text()), "Empresa Ativa.");
  EXPECT_TRUE(avisos_.empty());  // staff never get the notice
  ASSERT_TRUE(EsperaAte([&] { return j.Painel().Execucoes() == 1 && !j.Painel().AtualizandoPainel; }));

  // Another company: the header and the counters follow it.
  AtivaPelaSeta(j, "2");
  ASSERT_TRUE(EsperaAte([&] { return j.lblEmpresaAtiva->isVisible(); }));
  EXPECT_NE(j.lblEmpresaAtiva->text().indexOf("COMERCIO EXEMPLO"), -1);
  ASSERT_TRUE(EsperaAte([&] { return Contadores(j); }));
}

TEST_F(JanelaPrincipal, UsuarioSemEmpresa) {
  auto& j = Abre(2, [](admin::TDadosBasico& d) {
    d.UsuarioLogadoID = "99";  // linked to no company
    d.UsuarioMaster = true;    // a master user who is not a client user
  });
  j.show();
  EXPECT_EQ(j.ListViewEmpresa->count(), 0);
  EXPECT_EQ(S(j.lblTituloEmpresaAtiva->text()), "Nenhuma Empresa Ativa !");
  EXPECT_FALSE(j.TimerDadosEmpresa->isActive());
  EXPECT_FALSE(j.TimerAtivaUmaEmpresa->isActive());
  for (auto* b : {j.btnConsultaDFe, j.btnGerenciaDFe, j.btnDFeEmitidos, j.btnGerenciarUsuario, j.btnPerfil,
                  j.btnConfiguracaoSistema})
    EXPECT_FALSE(b->isEnabled()) << S(b->objectName());
  EXPECT_TRUE(j.btnGerenciarEmpresa->isEnabled());
}

TEST_F(JanelaPrincipal, RecusasDaGavetaEDaAtivacao) {
  auto& j = Abre(1);
  j.show();
  j.SetConsultaNotas(true);
  j.AbreMenuEmpresa();
  EXPECT_FALSE(j.MultiView1->isVisible());
  ASSERT_EQ(dialogos_.Texts().size(), 1u);
  EXPECT_EQ(dialogos_.Texts()[0].rfind("Não é possível trocar a empresa, enquanto há um processo", 0), 0u);
  j.SetConsultaNotas(false);

  j.Controle().CopiandoXML = true;
  j.ListViewEmpresaItemClickEx(1, true);
  EXPECT_FALSE(j.Controle().Ativando());
  EXPECT_EQ(DadosBasicos->EmpresaAtivaID, "");
  ASSERT_EQ(dialogos_.Texts().size(), 2u);
  EXPECT_EQ(dialogos_.Texts()[1],
            "Processamento de cópia do xml, está em processamento. Tente novamente, dentro de alguns minutos!");
}

TEST_F(JanelaPrincipal, CartoesPendentesDestaqueCopiaEExclusao) {
  auto& j = Abre(3);
  j.show();
  AtivaPelaSeta(j, "2");
  // The run clears its flag after its last step on the screen.
  ASSERT_TRUE(EsperaAte([&] { return Contadores(j) && !j.Painel().AtualizandoPainel; }));
  auto cartoes = j.Cartoes();
  ASSERT_GE(cartoes.size(), 2u);
  const size_t antes = cartoes.size();

  j.NotasPendentesOnClick(cartoes[1]);
  EXPECT_FALSE(cartoes[0]->Destacado());
  EXPECT_TRUE(cartoes[1]->Destacado());
  j.lblChaveNFeOnClick(cartoes[0]);
  EXPECT_TRUE(cartoes[0]->Destacado());
  EXPECT_FALSE(cartoes[1]->Destacado());
  EXPECT_EQ(S(QGuiApplication::clipboard()->text()), cartoes[0]->Chave());
  EXPECT_EQ(dialogos_.Texts().back(), "Chave copiada para àrea de transferência!");

  // "No": nothing is read, deleted or refreshed.
  const int execucoes = j.Painel().Execucoes();
  dialogos_.Clear();
  dialogos_.Answer(ui::TModalResult::mrNo);
  j.ExcluiNotaPendenteOnClick(cartoes[0]);
  ASSERT_EQ(dialogos_.Texts().size(), 1u);
  EXPECT_EQ(dialogos_.Texts()[0], "Deseja realmente excluir o registro da nota? \r" + cartoes[0]->Chave());
  EXPECT_EQ(j.Painel().Execucoes(), execucoes);
  EXPECT_FALSE(j.Painel().AtualizandoPainel);

  // The server refuses: an error, never the success message; the list is
  // reloaded and still holds the record.
  principalteste::RecusaExclusoes recusa(servidor_->dataDir());
  dialogos_.Clear();
  dialogos_.Answer(ui::TModalResult::mrYes);
  const std::string chave = cartoes[0]->Chave();
  j.ExcluiNotaPendenteOnClick(cartoes[0]);
  ASSERT_EQ(dialogos_.Shown().size(), 2u);
  EXPECT_EQ(dialogos_.Shown()[1].Type, ui::TMsgDlgType::mtError);
  EXPECT_EQ(dialogos_.Texts()[1].rfind("Erro ao excluir registro. ", 0), 0u) << dialogos_.Texts()[1];
  ASSERT_TRUE(EsperaAte([&] { return j.Painel().Execucoes() > execucoes && !j.Painel().AtualizandoPainel; }));
  ASSERT_TRUE(EsperaAte([&] { return !j.ListBoxNotasPendentes->isHidden(); }));
  cartoes = j.Cartoes();
  ASSERT_EQ(cartoes.size(), antes);
  EXPECT_EQ(cartoes[0]->Chave(), chave);
}

TEST_F(JanelaPrincipal, ExclusaoConfirmadaRecarregaALista) {
  auto& j = Abre(3);
  j.show();
  AtivaPelaSeta(j, "2");
  ASSERT_TRUE(EsperaAte([&] { return Contadores(j); }));
  auto cartoes = j.Cartoes();
  const size_t antes = cartoes.size();
  ASSERT_GE(antes, 1u);
  const std::string chave = cartoes.back()->Chave();
  dialogos_.Answer(ui::TModalResult::mrYes);
  j.ExcluiNotaPendenteOnClick(cartoes.back());
  ASSERT_EQ(dialogos_.Texts().size(), 2u);
  EXPECT_EQ(dialogos_.Texts()[1], "REGISTRO EXCLUÍDO COM SUCESSO!");
  ASSERT_TRUE(EsperaAte([&] { return j.Cartoes().size() == antes - 1; }));
  for (auto* c : j.Cartoes()) EXPECT_NE(c->Chave(), chave);
}

TEST_F(JanelaPrincipal, TemporizadorDoPainel) {
  auto& j = Abre(3);
  j.show();
  AtivaPelaSeta(j, "2");
  ASSERT_TRUE(EsperaAte([&] { return Contadores(j) && !j.Painel().AtualizandoPainel; }));
  const int execucoes = j.Painel().Execucoes();

  // A tick while a run holds the flag starts nothing and keeps a short interval.
  j.TimerDadosEmpresa->stop();
  j.TimerDadosEmpresa->setInterval(100);
  j.Painel().AtualizandoPainel = true;
  j.TimerDadosEmpresaTimer();
  EXPECT_EQ(j.TimerDadosEmpresa->interval(), 100);
  j.Painel().AtualizandoPainel = false;
  EXPECT_EQ(j.Painel().Execucoes(), execucoes);

  // The download window closes with the timer stopped: 100 ms later a run
  // reloads the list, then the interval is back to a minute.
  j.ConsultaDFeFechada();
  EXPECT_TRUE(j.TimerDadosEmpresa->isActive());
  EXPECT_EQ(j.ContadorAtualizacaoPainel(), 6);
  ASSERT_TRUE(EsperaAte([&] { return j.Painel().Execucoes() > execucoes && !j.Painel().AtualizandoPainel; }));
  EXPECT_EQ(j.ContadorAtualizacaoPainel(), 1);
  EXPECT_EQ(j.TimerDadosEmpresa->interval(), 60000);
  // With the timer running it changes nothing.
  j.ConsultaDFeFechada();
  EXPECT_EQ(j.ContadorAtualizacaoPainel(), 1);
}

TEST_F(JanelaPrincipal, BlocoConsultaDFeAbreAJanelaDeDownload) {
  const auto janelaDownload = [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "TfrmConsultaDFe") return w;
    return static_cast<QWidget*>(nullptr);
  };
  auto& j = Abre(2);
  j.show();
  ASSERT_EQ(DadosBasicos->EmpresaAtivaID, "1");
  ASSERT_TRUE(j.btnConsultaDFe->isEnabled());
  ASSERT_TRUE(j.TimerDadosEmpresa->isActive());

  // A company without configured environment: refused, the dashboard keeps running.
  DadosBasicos->EmpresaAtivaAmbiente.clear();
  j.btnConsultaDFe->click();
  ASSERT_EQ(dialogos_.Shown().size(), 1u);
  EXPECT_EQ(dialogos_.Shown()[0].Type, ui::TMsgDlgType::mtError);
  EXPECT_EQ(dialogos_.Shown()[0].Text, "Atenção! Configure os dados básicos da empresa, antes de consulta DF-e.");
  EXPECT_TRUE(j.TimerDadosEmpresa->isActive());
  EXPECT_TRUE(janelaDownload() == nullptr || !janelaDownload()->isVisible());

  // Configured: the window opens beside the main one with the company and
  // the copyright notice, and the dashboard timer stops while it is open.
  DadosBasicos->EmpresaAtivaAmbiente = "H";
  j.btnConsultaDFe->click();
  EXPECT_EQ(dialogos_.Shown().size(), 1u);
  QWidget* janela = janelaDownload();
  ASSERT_NE(janela, nullptr);
  EXPECT_TRUE(janela->isVisible());
  EXPECT_FALSE(j.TimerDadosEmpresa->isActive());
  const auto rotulos = janela->findChildren<QLabel*>();
  EXPECT_TRUE(std::any_of(rotulos.begin(), rotulos.end(),
                          [](QLabel* l) { return S(l->text()) == app::Copyright; }));
  EXPECT_TRUE(std::any_of(rotulos.begin(), rotulos.end(), [](QLabel* l) {
    return l->objectName() == "lblEmpresaAtiva" && l->text().startsWith("EMPRESA DEMONSTRACAO LTDA");
  }));

  // Closing it restarts the dashboard with a reload of the pending list.
  janela->close();
  EXPECT_TRUE(j.TimerDadosEmpresa->isActive());
  EXPECT_EQ(j.ContadorAtualizacaoPainel(), 6);
}

// An activation the central server cannot serve, with the stand-in stopped
// and with it stalled: no company stays active (not even the previous one),
// nothing of the previous one can be opened meanwhile, the tiles end
// disabled and a message says why.
TEST_F(JanelaPrincipal, AtivacaoQueFalhaNaoDeixaEmpresaAtiva) {
  testsupport::ServidorParado travado;
  struct Caso {
    const char* nome;
    std::function<void(const std::filesystem::path&)> aponta;
    const char* motivo;
  } casos[] = {
      {"servidor parado", [](const std::filesystem::path& p) { testsupport::ApontaParaServidorAusente(p); },
       "Conexão com o Servidor falhou"},
      {"servidor travado", [&](const std::filesystem::path& p) { travado.WriteClientSettings(p, 1500); },
       "TimeOut de Requisição"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    servidor_->WriteClientSettings(home_.path());
    auto& j = Abre(1);
    j.show();
    AtivaPelaSeta(j, "1");
    ASSERT_TRUE(j.btnConsultaDFe->isEnabled());
    dialogos_.Clear();

    c.aponta(home_.path());
    j.AbreMenuEmpresa();
    auto* seta = j.ListViewEmpresa->itemWidget(j.ListViewEmpresa->item(0))->findChild<QToolButton*>("acessorio");
    ASSERT_TRUE(seta);
    seta->click();  // COMERCIO EXEMPLO DE VILA VELHA LTDA
    // While it runs nothing of the previous company is active or open (the
    // stalled server keeps it running long enough to look).
    ASSERT_TRUE(EsperaAte([&] { return DadosBasicos->EmpresaAtivaID.empty(); }));
    if (j.Controle().Ativando()) {
      EXPECT_EQ(DadosBasicos->EmpresaAtivaID, "");
      EXPECT_FALSE(PerfilUsuario);
      EXPECT_FALSE(j.btnConsultaDFe->isEnabled());
      EXPECT_EQ(S(j.lblTituloEmpresaAtiva->text()), "Nenhuma Empresa Ativa !");
    }
    ASSERT_TRUE(EsperaAte([&] { return !j.Controle().Ativando(); }, 20000));
    EsperaAte([&] { return !dialogos_.Texts().empty(); }, 2000);

    EXPECT_EQ(DadosBasicos->EmpresaAtivaID, "");
    EXPECT_FALSE(PerfilUsuario);
    EXPECT_EQ(S(j.lblTituloEmpresaAtiva->text()), "Nenhuma Empresa Ativa !");
    EXPECT_TRUE(j.lblEmpresaAtiva->text().isEmpty());
    EXPECT_TRUE(j.lblCertificadoVencendo->text().isEmpty());
    for (auto* b : {j.btnConsultaDFe, j.btnGerenciaDFe, j.btnDFeEmitidos, j.btnGerenciarEmpresa,
                    j.btnGerenciarUsuario, j.btnPerfil, j.btnConfiguracaoSistema, j.btnCentroCusto})
      EXPECT_FALSE(b->isEnabled()) << S(b->objectName());
    ASSERT_EQ(dialogos_.Texts().size(), 1u);
    const std::string msg = dialogos_.Texts()[0];
    EXPECT_EQ(msg.rfind("Não foi possível ativar a empresa COMERCIO EXEMPLO DE VILA VELHA LTDA", 0), 0u) << msg;
    EXPECT_NE(msg.find(c.motivo), std::string::npos) << msg;
    EXPECT_EQ(msg.find("timed out"), std::string::npos) << msg;
    try {
      j.btnConsultaDFeClick();
      ADD_FAILURE() << "the download window opened without an active company";
    } catch (const std::exception& e) {
      EXPECT_STREQ(e.what(), "Atenção! Ative uma empresa antes de continuar!");
    }
    janela_.reset();
  }
}

// The drawer activates a row on a double-click or on Enter, and Esc closes it.
// The company list cannot be read because the stand-in has stopped: the
// user is told why, and no company is on offer nor active.
TEST_F(JanelaPrincipal, ListaDeEmpresasComOServidorParado) {
  testsupport::CentralServer central;  // this test's own stand-in, stopped before the window shows
  central.WriteClientSettings(home_.path());
  auto& j = Abre(1);
  ASSERT_EQ(central.Stop(), 0);
  j.show();
  ASSERT_EQ(dialogos_.Texts().size(), 1u);
  EXPECT_TRUE(testsupport::EhFalhaDeLeitura(dialogos_.Texts()[0], testsupport::TFalhaEsperada::SemComunicacao,
                                            "localhost:" + std::to_string(central.port())));
  EXPECT_EQ(j.ListViewEmpresa->count(), 0);
  EXPECT_TRUE(j.Controle().ListaEmpresas.empty());
  EXPECT_EQ(S(j.lblTituloEmpresaAtiva->text()), "Nenhuma Empresa Ativa !");
  EXPECT_TRUE(DadosBasicos->EmpresaAtivaID.empty());
}

// The pending downloads cannot be read (the server refuses their view): the
// panel says so with the cause in place of the list, without a dialog at
// each refresh; once they are read again the panel shows them.
TEST_F(JanelaPrincipal, PendentesQueNaoSeLeemSaoAvisadosNoPainel) {
  testsupport::CentralComFalhas falhas(*servidor_);
  std::atomic<bool> recusa{true};
  falhas.Regra([&](const fakes::Request& r) {
    return recusa && r.path.find("DownloadPendente") != std::string::npos ? testsupport::TFalhaCentral::Recusa
                                                                          : testsupport::TFalhaCentral::Nenhuma;
  });
  falhas.WriteClientSettings(home_.path());
  auto& j = Abre(3);
  j.show();
  AtivaPelaSeta(j, "2");
  ASSERT_TRUE(EsperaAte([&] { return j.Painel().Execucoes() >= 1 && !j.Painel().AtualizandoPainel; }));
  EXPECT_TRUE(j.ListBoxNotasPendentes->isHidden());
  EXPECT_FALSE(j.lblInfoDownload->isHidden());
  EXPECT_TRUE(testsupport::EhFalhaDeLeitura(S(j.lblInfoDownload->text()), testsupport::TFalhaEsperada::Recusada,
                                            "HTTP 500"));
  EXPECT_TRUE(dialogos_.Texts().empty());
  recusa = false;
  j.Painel().ContadorAtualizacaoPainel = 6;
  j.TimerDadosEmpresaTimer();
  ASSERT_TRUE(EsperaAte([&] { return !j.Painel().AtualizandoPainel && !j.ListBoxNotasPendentes->isHidden(); }));
  EXPECT_FALSE(j.Cartoes().empty());
  EXPECT_EQ(S(j.lblInfoDownload->text()), "Não há dados a serem exibidos !");
  testsupport::VerificaListas(j);  // the pending cards and the company drawer
}

TEST_F(JanelaPrincipal, GavetaAtivaComDuploCliqueOuEnterEFechaComEsc) {
  auto& j = Abre(1);
  j.show();
  for (QWidget* alvo : std::initializer_list<QWidget*>{j.ListViewEmpresa, j.edtBuscaEmpresa}) {
    j.AbreMenuEmpresa();
    ASSERT_TRUE(j.MultiView1->isVisible());
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(alvo, &esc);
    EXPECT_FALSE(j.MultiView1->isVisible()) << S(alvo->objectName());
  }
  EXPECT_EQ(DadosBasicos->EmpresaAtivaID, "");

  j.AbreMenuEmpresa();
  j.ListViewEmpresa->setCurrentRow(1);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(j.ListViewEmpresa, &enter);
  ASSERT_TRUE(EsperaAte([&] { return !j.Controle().Ativando() && DadosBasicos->EmpresaAtivaID == "1"; }));
  EXPECT_FALSE(j.MultiView1->isVisible());

  j.AbreMenuEmpresa();
  QWidget* area = j.ListViewEmpresa->viewport();
  const QPointF ponto = j.ListViewEmpresa->visualItemRect(j.ListViewEmpresa->item(0)).center();
  const QPointF global = area->mapToGlobal(ponto);
  for (auto tipo : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                    QEvent::MouseButtonRelease}) {
    QMouseEvent e(tipo, ponto, global, Qt::LeftButton,
                  tipo == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &e);
  }
  ASSERT_TRUE(EsperaAte([&] { return !j.Controle().Ativando() && DadosBasicos->EmpresaAtivaID == "2"; }));
  EXPECT_FALSE(j.MultiView1->isVisible());
}

// "Trocar Usuário" hides the main window and the next login shows the same
// one for the new user; only closing it ends the program.
TEST_F(JanelaPrincipal, UmaJanelaPrincipalParaAVidaDoPrograma) {
  int encerramentos = 0;
  SetEncerraPrograma([&] { ++encerramentos; });
  const auto anterior = SetFabricaJanelaPrincipal([] { return new TfrmPrincipal(); });
  auto entra = [](const char* email, const char* senha) {
    TfrmLogin* login = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* l = qobject_cast<TfrmLogin*>(w); l && l->isVisible()) login = l;
    if (!login) {
      login = new TfrmLogin();
      login->show();
    }
    login->edtEmail->setText(email);
    login->edtSenha->setText(senha);
    login->btnLogin->click();
    return EsperaAte([] { return frmPrincipal() && frmPrincipal()->isVisible(); }, 30000);
  };
  ASSERT_TRUE(entra("master@demonstracao.com.br", "master123"));
  QPointer<TfrmPrincipal> j = qobject_cast<TfrmPrincipal*>(frmPrincipal());
  ASSERT_TRUE(j);
  janela_.reset(j.data());
  j->Painel().SetConectado([] { return true; });
  j->SetAbreComunicado([this](const std::string& texto, int id) { avisos_.emplace_back(texto, id); });
  AtivaPelaSeta(*j, "2");
  ASSERT_TRUE(j->btnConsultaDFe->isEnabled());

  j->Text2Click();
  EsperaAte([] { return false; }, 100);
  ASSERT_FALSE(j.isNull()) << "the main window is kept";
  EXPECT_FALSE(j->isVisible());
  EXPECT_FALSE(DadosBasicos);
  EXPECT_EQ(encerramentos, 0);

  ASSERT_TRUE(entra("cliente@demonstracao.com.br", "cliente123"));
  EXPECT_EQ(frmPrincipal(), j.data()) << "the same window serves the next login";
  EXPECT_EQ(S(j->lblUsuario->text()), "CLIENTE DEMONSTRACAO");
  EXPECT_EQ(j->ListViewEmpresa->count(), 1);
  // Its only company is activated without a click, with the client user's profile.
  ASSERT_TRUE(EsperaAte([&] { return DadosBasicos && DadosBasicos->EmpresaAtivaID == "1"; }));
  ASSERT_TRUE(PerfilUsuario);
  EXPECT_EQ(PerfilUsuario->ID, 3);
  EXPECT_EQ(avisos_.size(), 1u) << "the client user's notice";

  j->close();
  EXPECT_EQ(encerramentos, 1);
  SetEncerraPrograma({});
  SetFabricaJanelaPrincipal(anterior);
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* l = qobject_cast<TfrmLogin*>(w)) l->deleteLater();
  EsperaAte([] { return false; }, 100);
}

TEST_F(JanelaPrincipal, FecharLiberaContextoEPerfil) {
  auto& j = Abre(2);
  j.show();
  ASSERT_TRUE(PerfilUsuario);
  j.close();
  EXPECT_FALSE(DadosBasicos);
  EXPECT_FALSE(PerfilUsuario);
  EXPECT_FALSE(j.TimerDadosEmpresa->isActive());
}

}  // namespace
