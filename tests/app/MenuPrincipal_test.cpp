// The main window's menu against the real central stand-in: which tile each
// profile flag enables, the checks before a window opens, how each window is
// shown and how long it lives, and the side actions.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <fstream>
#include <set>

#include "MenuTeste.h"
#include "PrincipalTeste.h"
#include "QtTeste.h"
#include "app/FormLogin.h"
#include "app/JanelaPrincipal.h"
#include "app/MenuPrincipal.h"
#include "app/Principal.h"
#include "app/Sessao.h"
#include "admin/janelas/CadUsuario.h"
#include "ui/Form.h"
#include "platform/IniFile.h"
#include "platform/System.h"
#include "support/PerfilDeTeste.h"
#include "ui/Dialogs.h"
#include "ui/Texto.h"

using namespace app;
using apptest::EsperaAte;
using apptest::TJanelaFalsa;

namespace {

using ui::S;

// Refusal texts shown by the menu: no profile for the user, no active company, no right to the
// window.
const std::string kSemPerfil = "Usuario ativo não tem perfil definido.";
const std::string kAtive = "Ative uma empresa antes de continuar!";
const std::string kSemPermissao = "Usuário logado não tem permissão para acessar essa tela.";

// Checks RecusaAbertura for every tile under each context; an empty string means the window may
// open.
TEST(TabelaDoMenu, ChecagensDeCadaBlocoNaOrdem) {
  const auto perfil = testsupport::PerfilDeTeste({{1}});
  struct Contexto {
    const char* nome;
    bool existe;
    std::string funcionario, empresa, ambiente, idPerfil;
    bool comPerfil;
  };
  // Each context gives the employee mark, active company, environment and profile ID, whether a
  // data object exists and whether a profile object is passed.
  const Contexto semContexto{"sem contexto", false, "N", "1", "H", "3", true};
  const Contexto liberado{"liberado", true, "N", "1", "H", "3", true};
  const Contexto semPerfilN{"N sem perfil", true, "N", "1", "H", "", false};
  const Contexto semPerfilVazio{"marca vazia sem perfil", true, "", "1", "H", "", false};
  const Contexto funcionario{"funcionario sem perfil", true, "S", "1", "H", "", false};
  const Contexto semEmpresa{"sem empresa", true, "N", "", "", "3", true};
  const Contexto semAmbiente{"sem ambiente", true, "N", "1", "", "3", true};
  const std::string a = "Atenção! Ative uma empresa antes de continuar!";
  const std::string c = "Atenção! Configure os dados básicos da empresa, antes de consulta DF-e.";
  // The expected texts are indexed by Indice in menu order: download, management, issued, company,
  // users, profile, configuration, cost centre. With no data, every tile but the company one
  // refuses with "Erro." and download with "Erro. ". Mark "N" without a profile refuses the first
  // three with kSemPerfil and configuration with kSemPermissao. An empty mark refuses only issued
  // and configuration, and "S" opens all. Without a company, download refuses with the "Atenção! "
  // text while the company register still opens. Without an environment, download alone refuses
  // with the configure message.
  struct Caso {
    const Contexto& ctx;
    std::array<std::string, kQuantidadeTelas> recusas;  // in menu order
  } casos[] = {
      {semContexto, {"Erro. ", "Erro.", "Erro.", "", "Erro.", "Erro.", "Erro.", "Erro."}},
      {liberado, {"", "", "", "", "", "", "", ""}},
      {semPerfilN, {kSemPerfil, kSemPerfil, kSemPerfil, "", "", "", kSemPermissao, ""}},
      {semPerfilVazio, {"", "", kSemPerfil, "", "", "", kSemPermissao, ""}},
      {funcionario, {"", "", "", "", "", "", "", ""}},
      {semEmpresa, {a, kAtive, kAtive, "", kAtive, kAtive, kAtive, kAtive}},
      {semAmbiente, {c, "", "", "", "", "", "", ""}},
  };
  for (const auto& caso : casos) {
    admin::TDadosBasico d;
    d.UsuarioFuncionarioPelm = caso.ctx.funcionario;
    d.EmpresaAtivaID = caso.ctx.empresa;
    d.EmpresaAtivaAmbiente = caso.ctx.ambiente;
    d.UsuarioPerfil = caso.ctx.idPerfil;
    for (const auto& t : DefinicoesTelas())
      EXPECT_EQ(RecusaAbertura(t.Tela, caso.ctx.existe ? &d : nullptr, caso.ctx.comPerfil ? perfil.get() : nullptr),
                caso.recusas[Indice(t.Tela)])
          << caso.ctx.nome << " / " << t.Legenda;
  }
}

// Fixes each tile's option number, modality, instance policy, failure policy and two flags.
// ParaPainel is set on download and management, whose openings stop the dashboard timer.
// ExibeFundo is set on configuration alone, which darkens the main window.
TEST(TabelaDoMenu, ComoCadaJanelaAbreEQuantoVive) {
  struct Esperado {
    TTela tela;
    int opcao;
    TModalidade modalidade;
    TInstancia instancia;
    TFalhaAbertura falha;
    bool paraPainel, fundo;
  } esperados[] = {
      {TTela::ConsultaDFe, 1, TModalidade::NaoModal, TInstancia::Mantida, TFalhaAbertura::Propaga, true, false},
      {TTela::GerenciaDFe, 2, TModalidade::Modal, TInstancia::PorAbertura, TFalhaAbertura::PropagaComErro, true,
       false},
      {TTela::DFeEmitidos, 3, TModalidade::NaoModal, TInstancia::Mantida, TFalhaAbertura::Propaga, false, false},
      {TTela::GerenciarEmpresa, 6, TModalidade::NaoModal, TInstancia::Mantida, TFalhaAbertura::Propaga, false,
       false},
      {TTela::GerenciarUsuario, 7, TModalidade::NaoModal, TInstancia::Mantida, TFalhaAbertura::Propaga, false,
       false},
      {TTela::Perfil, 10, TModalidade::Modal, TInstancia::PorAbertura, TFalhaAbertura::Propaga, false, false},
      {TTela::ConfiguracaoSistema, 8, TModalidade::Modal, TInstancia::PorAbertura, TFalhaAbertura::Propaga, false,
       true},
      {TTela::CentroCusto, 11, TModalidade::NaoModal, TInstancia::Mantida, TFalhaAbertura::Propaga, false, false},
  };
  for (const auto& e : esperados) {
    const auto& d = DefinicaoTela(e.tela);
    SCOPED_TRACE(d.Legenda);
    EXPECT_EQ(d.Opcao, e.opcao);
    EXPECT_EQ(d.Modalidade, e.modalidade);
    EXPECT_EQ(d.Instancia, e.instancia);
    EXPECT_EQ(d.Falha, e.falha);
    EXPECT_EQ(d.ParaPainel, e.paraPainel);
    EXPECT_EQ(d.ExibeFundo, e.fundo);
  }
}

// One fake window per tile, registered on the main window.
struct Janelas {
  // One fake per tile, indexed by Indice; Registra installs each fake's Janela as the window
  // behind its tile, replacing the program's own.
  std::array<TJanelaFalsa, kQuantidadeTelas> falsas;
  void Registra(TfrmPrincipal& j) {
    for (const auto& t : DefinicoesTelas()) j.SetJanelaDoMenu(t.Tela, falsas[Indice(t.Tela)].Janela());
  }
  TJanelaFalsa& operator[](TTela t) { return falsas[Indice(t)]; }
};

class MenuPrincipal : public principalteste::ServidorCentral {
 protected:
  // Adds profile 60 of company 1 and links user 60 to company 1 with it. The recursive WITH yields
  // n = 1..12, giving the profile a row for each option with 'N' in both flag columns; each case
  // of the rights test then rewrites which are granted.
  static void SetUpTestSuite() {
    ServidorCentral::SetUpTestSuite();
    // User 60, linked to company 1 alone with profile 60 of that company.
    principalteste::ExecutaNoBanco(
        servidor_->dataDir(),
        "INSERT OR REPLACE INTO PERFIL_USUARIO (PERF_ID, PERF_DESCRICAO, PERF_FK_EMPRESA) VALUES (60, 'TESTE', 1);"
        "INSERT OR REPLACE INTO USUARIO_EMPRESA (USUEMP_ID, USUEMP_FK_USUARIO, USUEMP_FK_EMPRESA, "
        "USUEMP_FK_PERFIL_USUARIO, USUEMP_PERMISSAO_ACESSO, USUEMP_DOC_DIGITAIS_ACESSO) VALUES "
        "(60, 60, 1, 60, 'T', 'T');"
        "WITH RECURSIVE o(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM o WHERE n < 12) "
        "INSERT OR REPLACE INTO PERFIL_USUARIO_DIREITO SELECT 60, n, 'N', 'N' FROM o;");
  }
  void SetUp() override {
    ServidorCentral::SetUp();
    apptest::Aplicacao();
  }
  void TearDown() override {
    // The main window is destroyed before the session globals are reset.
    janela_.reset();
    PerfilUsuario.reset();
    DadosBasicos.reset();
  }

  // Abre sets DadosBasicos first and does not show the window. The tests show it themselves, and a
  // user of a single company has it active right after show.
  TfrmPrincipal& Abre(std::unique_ptr<admin::TDadosBasico> dados, bool registra = true) {
    DadosBasicos = std::move(dados);
    janela_ = std::make_unique<TfrmPrincipal>();
    janela_->Painel().SetConectado([] { return false; });
    janela_->SetAbreComunicado([](const std::string&, int) {});
    // With registra false the program's real windows stay behind the tiles, which tests that ask
    // which windows belong to the program need.
    if (registra) janelas_.Registra(*janela_);
    return *janela_;
  }
  TfrmPrincipal& Abre(int usuario, bool registra = true) { return Abre(principalteste::Usuario(usuario), registra); }

  // The last dialog text, or an empty string when none was shown.
  static std::string UltimoDialogo(const ui::TDialogRecorder& r) {
    const auto t = r.Texts();
    return t.empty() ? std::string() : t.back();
  }

  Janelas janelas_;
  std::unique_ptr<TfrmPrincipal> janela_;
  ui::TDialogRecorder dialogos_;
};

// The opening "IN (0" keeps the SQL valid for an empty set: IN (0) matches no option, so every
// right becomes 'N'. For {4, 5, 9, 12}, the list becomes IN (0,4,5,9,12), yet no tile lights
// because those options have none.
TEST_F(MenuPrincipal, BlocosConformeODireitoDeAcessoDoPerfil) {
  struct Caso {
    const char* nome;
    std::set<int> acesso;  // options with access "S"
    bool cliente, master;
    std::set<TTela> ligados;
  } casos[] = {
      {"nenhum direito", {}, false, false, {}},
      {"consulta", {1}, false, false, {TTela::ConsultaDFe}},
      {"gerenciar", {2}, false, false, {TTela::GerenciaDFe}},
      {"emitidos", {3}, false, false, {TTela::DFeEmitidos}},
      {"empresa", {6}, false, false, {TTela::GerenciarEmpresa}},
      {"usuarios", {7}, false, false, {TTela::GerenciarUsuario}},
      {"configuracao", {8}, false, false, {TTela::ConfiguracaoSistema}},
      {"perfil", {10}, false, false, {TTela::Perfil}},
      {"centro de custo, usuario que nao e cliente", {11}, false, false, {}},
      {"centro de custo, cliente", {11}, true, false, {TTela::CentroCusto}},
      {"master que nao e cliente tem a empresa", {}, false, true, {TTela::GerenciarEmpresa}},
      {"master cliente so pelo direito", {}, true, true, {}},
      {"lista de NFS-e e opcoes sem bloco", {4, 5, 9, 12}, true, false, {}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    std::string sql = "UPDATE PERFIL_USUARIO_DIREITO SET PUD_PERMISSAO_ACESSAR = CASE WHEN PUD_FK_OPCAO_PROGRAMA IN (0";
    for (int o : c.acesso) sql += "," + std::to_string(o);
    sql += ") THEN 'S' ELSE 'N' END WHERE PUD_FK_PERFIL_USUARIO = 60;";
    principalteste::ExecutaNoBanco(servidor_->dataDir(), sql.c_str());
    // Demo user 2 is relabelled as user 60 so the profile 60 link applies; client and master flags
    // come from the case.
    auto dados = principalteste::Usuario(2);
    dados->UsuarioLogadoID = "60";
    dados->UsuarioClientePelm = c.cliente;
    dados->UsuarioMaster = c.master;
    auto& j = Abre(std::move(dados));
    j.show();
    ASSERT_EQ(DadosBasicos->EmpresaAtivaID, "1");
    ASSERT_TRUE(PerfilUsuario);
    for (const auto& t : DefinicoesTelas())
      EXPECT_EQ(j.Botao(t.Tela)->isEnabled(), c.ligados.count(t.Tela) == 1) << t.Legenda;
    // For a user who is not a client the cost-centre tile is hidden outright, not merely disabled.
    EXPECT_EQ(j.btnCentroCusto->isHidden(), !c.cliente);
    // Each case builds a new window, so it reads the profile as the case rewrote it.
    janela_.reset();
  }
}

TEST_F(MenuPrincipal, BlocoSemJanelaFicaDesligado) {
  // registra false: the tiles stay bound to the program's real windows.
  auto& j = Abre(3, false);  // master client user: every right on company 1
  j.show();
  ASSERT_EQ(DadosBasicos->EmpresaAtivaID, "");  // two companies: none active yet
  // This user has two companies, so the first is activated by hand and the test waits for the
  // activation to finish.
  j.ListViewEmpresaItemClickEx(0, true);
  ASSERT_TRUE(EsperaAte([&] { return !j.Controle().Ativando() && !DadosBasicos->EmpresaAtivaID.empty(); }));
  // Every right is granted: a tile is on exactly when its window is part of the program.
  for (const auto& t : DefinicoesTelas())
    EXPECT_EQ(j.Botao(t.Tela)->isEnabled(), j.JanelaDoMenu(t.Tela).Registrada()) << t.Legenda;
  // Every window listed here belongs to the program, so its tile is on.
  for (TTela t : {TTela::ConsultaDFe, TTela::GerenciaDFe, TTela::DFeEmitidos, TTela::GerenciarEmpresa,
                  TTela::GerenciarUsuario, TTela::Perfil, TTela::ConfiguracaoSistema})
    EXPECT_TRUE(j.Botao(t)->isEnabled()) << DefinicaoTela(t).Legenda;
  // The cost-centre register is no window of the program yet: its tile stays
  // off, and turns on when a window is registered for it.
  EXPECT_FALSE(j.btnCentroCusto->isHidden());
  // The cost-centre tile follows whether a window is registered for it.
  EXPECT_EQ(j.btnCentroCusto->isEnabled(), j.JanelaDoMenu(TTela::CentroCusto).Registrada());
  TJanelaFalsa centroCusto;
  // Registering a fake turns the tile on at once, and registering an empty window turns it off
  // again.
  j.SetJanelaDoMenu(TTela::CentroCusto, centroCusto.Janela());
  EXPECT_TRUE(j.btnCentroCusto->isEnabled());
  j.SetJanelaDoMenu(TTela::CentroCusto, {});
  EXPECT_FALSE(j.btnCentroCusto->isEnabled());
}

TEST_F(MenuPrincipal, RecusasMostradasENadaAberto) {
  // Client user of company 1 whose profile is taken away after the activation.
  auto& j = Abre(2);
  j.show();
  ASSERT_EQ(DadosBasicos->EmpresaAtivaID, "1");
  // The profile is taken away after activation, so the tiles are still on and the checks run when
  // they are clicked.
  PerfilUsuario.reset();
  DadosBasicos->UsuarioPerfil.clear();
  for (TTela t : {TTela::ConsultaDFe, TTela::GerenciaDFe, TTela::DFeEmitidos}) {
    j.Botao(t)->click();
    EXPECT_EQ(UltimoDialogo(dialogos_), kSemPerfil) << DefinicaoTela(t).Legenda;
  }
  j.btnConfiguracaoSistema->click();
  EXPECT_EQ(UltimoDialogo(dialogos_), kSemPermissao);
  // No refused click created any window.
  for (const auto& f : janelas_.falsas) EXPECT_EQ(f.Criadas, 0);
  // Nothing opened, so the dashboard timer was never stopped.
  EXPECT_TRUE(j.TimerDadosEmpresa->isActive());  // the dashboard went on
  EXPECT_TRUE(j.recExibeFundo->isHidden());

  // Without an active company only the company register opens.
  DadosBasicos->EmpresaAtivaID.clear();
  dialogos_.Clear();
  for (const auto& t : DefinicoesTelas()) {
    std::string recusa;
    // Called directly, AbreTela throws its refusal, where a click shows it as a dialog.
    try {
      j.AbreTela(t.Tela);
    } catch (const std::exception& e) {
      recusa = e.what();
    }
    const bool abre = t.Tela == TTela::GerenciarEmpresa;
    EXPECT_EQ(janelas_[t.Tela].Aberturas, abre ? 1 : 0) << t.Legenda;
    if (!abre) {
      EXPECT_FALSE(recusa.empty()) << t.Legenda;
    }
  }
  j.btnPerfil->click();
  // The profile editor, clicked without an active company, asks for one first.
  EXPECT_EQ(UltimoDialogo(dialogos_), kAtive);
}

// Kept windows are created once and reused on the second opening. Per-opening windows are created
// and freed each time, leaving Atual null.
TEST_F(MenuPrincipal, JanelasMantidasEPorAbertura) {
  auto& j = Abre(2);
  j.show();
  ASSERT_EQ(DadosBasicos->EmpresaAtivaID, "1");

  // Kept windows: one instance for every opening.
  for (TTela t : {TTela::DFeEmitidos, TTela::GerenciarEmpresa, TTela::GerenciarUsuario}) {
    j.AbreTela(t);
    QWidget* primeira = janelas_[t].Atual;
    j.AbreTela(t);
    EXPECT_EQ(janelas_[t].Atual, primeira) << DefinicaoTela(t).Legenda;
    EXPECT_EQ(janelas_[t].Criadas, 1);
    EXPECT_EQ(janelas_[t].Aberturas, 2);
  }
  // Per opening: a new instance each time, freed when ChamaForm returns.
  for (TTela t : {TTela::GerenciaDFe, TTela::Perfil, TTela::ConfiguracaoSistema}) {
    j.AbreTela(t);
    j.AbreTela(t);
    EXPECT_EQ(janelas_[t].Criadas, 2) << DefinicaoTela(t).Legenda;
    EXPECT_EQ(janelas_[t].Liberadas, 2);
    EXPECT_EQ(janelas_[t].Atual, nullptr);
  }
}

TEST_F(MenuPrincipal, JanelaMantidaRecriadaDepoisDeFalhar) {
  auto& j = Abre(2);
  j.show();
  auto& emitidos = janelas_[TTela::DFeEmitidos];
  // Falhas = 1 makes the fake fail its next opening with Mensagem; Durante runs while it opens.
  emitidos.Falhas = 1;
  emitidos.Mensagem = "Erro. tabela fechada";
  emitidos.Durante = [&] { j.hide(); };  // it hides the main window, then fails
  j.btnDFeEmitidos->click();
  // The main window is shown again after the failed opening even though the window hid it.
  EXPECT_TRUE(j.isVisible());
  emitidos.Durante = nullptr;
  EXPECT_EQ(UltimoDialogo(dialogos_), "Erro. tabela fechada");  // reported, not dropped
  // A kept window that failed is freed, so the next click makes a new one.
  EXPECT_EQ(emitidos.Liberadas, 1);
  EXPECT_EQ(emitidos.Atual, nullptr);
  j.btnDFeEmitidos->click();
  EXPECT_EQ(emitidos.Criadas, 2);  // made anew
  EXPECT_EQ(emitidos.Aberturas, 2);
  EXPECT_NE(emitidos.Atual, nullptr);

  // The download window: freed and reported with its own message; the
  // dashboard it stopped runs again.
  auto& consulta = janelas_[TTela::ConsultaDFe];
  consulta.Falhas = 1;
  consulta.Mensagem = "Erro. sem certificado";
  bool painelParado = false;
  // ParaPainel stops the dashboard timer before the window opens; after the failure the timer runs
  // again.
  consulta.Durante = [&] { painelParado = !j.TimerDadosEmpresa->isActive(); };
  j.btnConsultaDFe->click();
  EXPECT_TRUE(painelParado);
  EXPECT_EQ(UltimoDialogo(dialogos_), "Erro. sem certificado");
  EXPECT_EQ(consulta.Liberadas, 1);
  EXPECT_TRUE(j.TimerDadosEmpresa->isActive());
  // A successful non-modal opening leaves the timer stopped until ConsultaDFeFechada reports the
  // window closed.
  j.btnConsultaDFe->click();  // opens; its closing restarts the dashboard
  EXPECT_EQ(consulta.Criadas, 2);
  EXPECT_FALSE(j.TimerDadosEmpresa->isActive());
  j.ConsultaDFeFechada();
  EXPECT_TRUE(j.TimerDadosEmpresa->isActive());

  // The management window: "Erro. " + the message, freed, dashboard back on.
  auto& gerencia = janelas_[TTela::GerenciaDFe];
  gerencia.Falhas = 1;
  gerencia.Durante = [&] { painelParado = !j.TimerDadosEmpresa->isActive(); };
  painelParado = false;
  j.btnGerenciaDFe->click();
  EXPECT_TRUE(painelParado);
  // Management fails with PropagaComErro, which puts "Erro. " before the fake's message "falhou ao
  // abrir"; the profile editor shows the message bare.
  EXPECT_EQ(UltimoDialogo(dialogos_), "Erro. falhou ao abrir");
  EXPECT_EQ(gerencia.Liberadas, 1);
  EXPECT_TRUE(j.TimerDadosEmpresa->isActive());

  // The profile editor: its own message, freed.
  janelas_[TTela::Perfil].Falhas = 1;
  j.btnPerfil->click();
  EXPECT_EQ(UltimoDialogo(dialogos_), "falhou ao abrir");
  EXPECT_EQ(janelas_[TTela::Perfil].Liberadas, 1);
}

// recExibeFundo covers the whole main window only while the configuration window is open, and is
// hidden again even when that opening fails.
TEST_F(MenuPrincipal, FundoEscurecidoSoDuranteAConfiguracao) {
  auto& j = Abre(2);
  j.show();
  bool coberta = false;
  janelas_[TTela::ConfiguracaoSistema].Durante = [&] {
    coberta = j.recExibeFundo->isVisible() && j.recExibeFundo->geometry() == j.rect();
  };
  j.btnConfiguracaoSistema->click();
  EXPECT_TRUE(coberta);
  EXPECT_TRUE(j.recExibeFundo->isHidden());
  janelas_[TTela::ConfiguracaoSistema].Falhas = 1;
  j.btnConfiguracaoSistema->click();
  EXPECT_EQ(UltimoDialogo(dialogos_), "falhou ao abrir");
  EXPECT_TRUE(j.recExibeFundo->isHidden());
  // Other windows leave the main window as it is.
  coberta = false;
  janelas_[TTela::Perfil].Durante = [&] { coberta = j.recExibeFundo->isVisible(); };
  j.btnPerfil->click();
  EXPECT_FALSE(coberta);
}

TEST_F(MenuPrincipal, RodapeDaJanelaComADireitoAutoral) {
  auto& j = Abre(2);
  j.show();
  auto& perfil = janelas_[TTela::Perfil];
  std::string rodape;
  // Reads the footer of the window while it is open, after the main window had the chance to fill
  // it.
  perfil.Durante = [&] { rodape = perfil.Atual->findChild<QLabel*>("lblCopyright")->text().toStdString(); };
  // The stand-in window gets a footer label like the program's windows.
  auto janela = perfil.Janela();
  auto obtem = janela.Obtem;
  janela.Obtem = [obtem] {
    QWidget* w = obtem();
    if (!w->findChild<QLabel*>("lblCopyright")) (new QLabel(w))->setObjectName("lblCopyright");
    return w;
  };
  j.SetJanelaDoMenu(TTela::Perfil, janela);
  j.btnPerfil->click();
  EXPECT_EQ(rodape, app::Copyright);
}

// Records what the side actions hand to the system.
class ShellGravado : public platform::IShell {
 public:
  // Both hooks record what they get and answer success, so nothing is really opened or started.
  bool OpenDocument(const std::string& p) override {
    abertos.push_back(p);
    return true;
  }
  bool StartProcess(const std::string& exe, const std::vector<std::string>& args,
                    const std::string& pasta) override {
    iniciados.push_back({exe, args, pasta});
    return true;
  }
  struct Processo {
    std::string exe;
    std::vector<std::string> args;
    std::string pasta;
  };
  std::vector<std::string> abertos;
  std::vector<Processo> iniciados;
};

// Sends only a mouse release at (2, 2), which is enough to trigger the images' side actions.
void Clica(QWidget* w) {
  QMouseEvent soltar(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                     Qt::NoModifier);
  QApplication::sendEvent(w, &soltar);
}

TEST_F(MenuPrincipal, ManualESuporteRemoto) {
  auto shell = std::make_shared<ShellGravado>();
  // While usa lives, the side actions go through the recording shell.
  platform::ScopedShell usa(shell);
  auto& j = Abre(2);
  j.show();

  // No manual beside the program: the error with where it was looked for, nothing opened.
  Clica(j.imgAjuda);
  // The manual is looked for at <home>/Manual/Ajuda.pdf, and the error gives that path after "\r"
  // as an mtError dialog.
  EXPECT_EQ(UltimoDialogo(dialogos_), "Manual do usuário não encontrado.\rProcurado em: " +
                                          (home_.path() / "Manual" / "Ajuda.pdf").string());
  EXPECT_EQ(dialogos_.Shown().back().Type, ui::TMsgDlgType::mtError);
  EXPECT_TRUE(shell->abertos.empty());
  const auto manual = home_.path() / "Manual" / "Ajuda.pdf";
  std::filesystem::create_directories(manual.parent_path());
  // Any file at that path is opened; a PDF header is enough content.
  std::ofstream(manual) << "%PDF-1.4";
  Clica(j.imgAjuda);
  ASSERT_EQ(shell->abertos.size(), 1u);
  EXPECT_EQ(std::filesystem::path(shell->abertos[0]), manual);

  // No support tool: nothing starts, and the click says what is missing,
  // where, and how to configure one.
  dialogos_.Clear();
  // With neither suporte.ini nor TeamViewerQS in the home folder, nothing starts and a single
  // message explains both choices.
  Clica(j.imgTeamviewer);
  EXPECT_TRUE(shell->iniciados.empty());
  EXPECT_EQ(dialogos_.Texts(),
            std::vector<std::string>{"Nenhum programa de suporte remoto está instalado: o programa \"TeamViewerQS\" "
                                     "não foi encontrado na pasta " + home_.path().string() +
                                     ".\rColoque-o nessa pasta, ou indique outro programa no arquivo suporte.ini dela "
                                     "([SUPORTE] COMANDO=...)."});
  // A configured program that is not there is named.
  {
    platform::TMemIniFile ini(home_.path() / "suporte.ini");
    // A relative COMANDO is taken from the home folder; a missing one is named in the message
    // along with the INI's path.
    ini.WriteString("SUPORTE", "COMANDO", "ferramentas/nao-existe");
    ini.UpdateFile();
  }
  dialogos_.Clear();
  Clica(j.imgTeamviewer);
  EXPECT_TRUE(shell->iniciados.empty());
  EXPECT_EQ(dialogos_.Texts(), std::vector<std::string>{"O programa de suporte remoto indicado em " +
                                                        (home_.path() / "suporte.ini").string() +
                                                        " (\"ferramentas/nao-existe\") não foi encontrado ou não "
                                                        "pode ser executado."});
  // The tool named in suporte.ini starts in the application folder.
  const auto ferramenta = home_.path() / "ferramentas" / "suporte.sh";
  std::filesystem::create_directories(ferramenta.parent_path());
  std::ofstream(ferramenta) << "#!/bin/sh\n";
  // owner_all makes the script executable, which the message implies a configured program must be.
  std::filesystem::permissions(ferramenta, std::filesystem::perms::owner_all);
  platform::TMemIniFile ini(home_.path() / "suporte.ini");
  ini.WriteString("SUPORTE", "COMANDO", "ferramentas/suporte.sh");
  // ARGUMENTOS is split at spaces into separate arguments.
  ini.WriteString("SUPORTE", "ARGUMENTOS", "--rapido --sem-senha");
  ini.UpdateFile();
  Clica(j.imgTeamviewer);
  ASSERT_EQ(shell->iniciados.size(), 1u);
  EXPECT_EQ(std::filesystem::path(shell->iniciados[0].exe), ferramenta);
  EXPECT_EQ(shell->iniciados[0].args, (std::vector<std::string>{"--rapido", "--sem-senha"}));
  // The tool starts with the application's home as its working folder.
  EXPECT_EQ(std::filesystem::path(shell->iniciados[0].pasta), home_.path());
  // Without suporte.ini, "TeamViewerQS" beside the program.
  std::filesystem::remove(home_.path() / "suporte.ini");
  const auto padrao = home_.path() / "TeamViewerQS";
  std::ofstream(padrao) << "#!/bin/sh\n";
  std::filesystem::permissions(padrao, std::filesystem::perms::owner_all);
  Clica(j.imgTeamviewer);
  ASSERT_EQ(shell->iniciados.size(), 2u);
  EXPECT_EQ(std::filesystem::path(shell->iniciados[1].exe), padrao);
  // The default tool beside the program starts with no arguments.
  EXPECT_TRUE(shell->iniciados[1].args.empty());
}

// Leaving the program, by the title bar or "Sair", and changing users ask
// about a register left in the middle of an edit: "Não" keeps the program,
// the register and what was typed; on a user change answered "Sim" the
// register closes with the main window, for the next user not to find it.
TEST_F(MenuPrincipal, SairOuTrocarDeUsuarioPerguntaPelaEdicaoAberta) {
  int encerramentos = 0;
  // Program ending is replaced by a counter, so the test sees whether exit was asked for without
  // the process ending.
  SetEncerraPrograma([&] { ++encerramentos; });
  auto& j = Abre(1);
  j.show();
  // The users register gets its own copy of the session with company 1 active.
  admin::TDadosBasico contexto = *DadosBasicos;
  contexto.EmpresaAtivaID = "1";
  DadosBasicos->EmpresaAtivaID = "1";
  admin::TfrmCadUsuario usuarios;
  usuarios.ChamaForm(contexto);
  usuarios.btnSearch->click();
  ASSERT_TRUE(apptest::EsperaAte([&] { return !usuarios.Trabalhando() && usuarios.GridListaUsuarios->model()->rowCount() > 0; }));
  usuarios.GridListaUsuarios->selectRow(0);
  usuarios.btnEditar->click();
  // Editing switches the register to tbDados, and typing into the name leaves an unsaved edit.
  ASSERT_TRUE(apptest::EsperaAte([&] { return !usuarios.Trabalhando() && usuarios.tcUsuarios->currentWidget() == usuarios.tbDados; }));
  usuarios.edtNome->setText(usuarios.edtNome->text() + " DIGITADO");
  const QString digitado = usuarios.edtNome->text();
  // Every path must ask this one question, built for the register's title.
  const std::vector<std::string> pergunta{ui::TForm::PerguntaDescarteAoEncerrar("Cadastro de Usuários")};

  const struct {
    const char* caminho;
    std::function<void()> toma;
  } caminhos[] = {
      {"barra de título", [&] { j.close(); }},
      {"Sair", [&] { j.btnSairClick(); }},
      {"Trocar Usuário", [&] { j.Text2Click(); }},
  };
  for (const auto& c : caminhos) {
    SCOPED_TRACE(c.caminho);
    dialogos_.Clear();
    // Each path answered "Não" keeps the main window, the session, the register's tab and the
    // typed name, and does not end the program.
    dialogos_.Answer(ui::TModalResult::mrNo);
    c.toma();
    EXPECT_EQ(dialogos_.Texts(), pergunta);
    EXPECT_TRUE(j.isVisible());
    EXPECT_EQ(encerramentos, 0);
    ASSERT_TRUE(DadosBasicos);
    EXPECT_EQ(DadosBasicos->EmpresaAtivaID, "1") << "the company stays when the program goes on";
    EXPECT_TRUE(usuarios.isVisible());
    EXPECT_EQ(usuarios.tcUsuarios->currentWidget(), usuarios.tbDados);
    EXPECT_EQ(usuarios.edtNome->text(), digitado);
  }
  dialogos_.Clear();
  // "Sim" on a user change closes the register and hides the main window, yet the program does not
  // end.
  dialogos_.Answer(ui::TModalResult::mrYes);
  j.Text2Click();
  EXPECT_EQ(dialogos_.Texts(), pergunta);
  EXPECT_FALSE(usuarios.isVisible());
  EXPECT_FALSE(j.isVisible());
  EXPECT_EQ(encerramentos, 0);
  // The user change opened a login window, which is deleted so it does not linger into later
  // tests.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<TfrmLogin*>(w)) delete w;
  // Restores the default program ending.
  SetEncerraPrograma({});
}

// The window kept for the program's life shows each login its own tiles:
// nothing the previous user could open stays open to the next one.
TEST_F(MenuPrincipal, TrocarUsuarioRefazOsBlocosParaONovoUsuario) {
  int criadas = 0, encerramentos = 0;
  SetEncerraPrograma([&] { ++encerramentos; });
  TfrmPrincipal* principal = nullptr;
  // The factory counts the windows it makes; the previous factory is kept and restored at the end.
  auto anterior = SetFabricaJanelaPrincipal([&] {
    ++criadas;
    principal = new TfrmPrincipal();
    principal->Painel().SetConectado([] { return false; });
    principal->SetAbreComunicado([](const std::string&, int) {});
    return principal;
  });
  // Counts visible login windows, compared with the count before to see that a user change opens
  // exactly one.
  const auto logins = [] {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<TfrmLogin*>(w) && w->isVisible()) ++n;
    return n;
  };
  const int loginsAntes = logins();

  // The master client user of two companies, the one with cost centres active.
  DadosBasicos = principalteste::Usuario(3);
  QWidget* primeira = CriaJanelaPrincipal();
  ASSERT_EQ(primeira, principal);
  primeira->show();
  // Position 1 is the company with cost centres, so the client-only tile shows.
  principal->ListViewEmpresaItemClickEx(1, true);
  ASSERT_TRUE(EsperaAte([&] { return !principal->Controle().Ativando() && !DadosBasicos->EmpresaAtivaID.empty(); }));
  EXPECT_FALSE(principal->btnCentroCusto->isHidden());
  EXPECT_TRUE(principal->btnPerfil->isEnabled());

  // Changing users clears both session globals, hides the main window and opens a login without
  // ending the program; frmPrincipal still returns the same window.
  principal->Text2Click();
  EXPECT_FALSE(DadosBasicos);
  EXPECT_FALSE(PerfilUsuario);
  EXPECT_FALSE(principal->isVisible());
  EXPECT_EQ(logins(), loginsAntes + 1);
  EXPECT_EQ(encerramentos, 0);
  EXPECT_EQ(frmPrincipal(), principal);

  // The next login (a user who is neither a client user nor linked to any
  // company) gets the same window, shown afresh for him: no tile open to
  // him, no cost-centre tile.
  DadosBasicos = principalteste::Usuario(2);
  // User 2 relabelled as 99 is linked to no company, so the reused window must show him nothing
  // the previous user could open.
  DadosBasicos->UsuarioLogadoID = "99";
  QWidget* segunda = CriaJanelaPrincipal();
  EXPECT_EQ(segunda, primeira);
  // The factory ran once: the second login reused the first window.
  EXPECT_EQ(criadas, 1);
  segunda->show();
  EXPECT_EQ(DadosBasicos->EmpresaAtivaID, "");
  EXPECT_EQ(S(principal->lblUsuario->text()), "CLIENTE DEMONSTRACAO");
  EXPECT_TRUE(principal->btnCentroCusto->isHidden());
  for (const auto& t : DefinicoesTelas()) EXPECT_FALSE(principal->Botao(t.Tela)->isEnabled()) << t.Legenda;

  // Leaving the program now ends it.
  principal->btnSairClick();
  // With no pending edit, Sair ends the program.
  EXPECT_EQ(encerramentos, 1);
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<TfrmLogin*>(w)) w->deleteLater();
  delete principal;
  SetFabricaJanelaPrincipal(std::move(anterior));
  SetEncerraPrograma({});
}

}  // namespace
