// The download window offscreen: opening for a company, a run shown in the
// log, the typed-key popup and the close.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QPointer>

#include <algorithm>
#include <atomic>
#include <deque>
#include <future>

#include "DownloadFixture.h"
#include "fakes/FakeDistribuicao.h"
#include "support/EscDaJanela.h"
#include "support/ServicosNacionaisFalsos.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/Form.h"
#include "windows/download/ComponentesVORu.h"
#include "windows/download/ConsultaDFe.h"
#include "support/Caminhos.h"
#include "windows/download/ReservaConsulta.h"

namespace downloadtest {
namespace {

class JanelaConsulta : public JanelaDownloadTest {
 protected:
  TLigacaoPrincipal Ligacao() {
    TLigacaoPrincipal p;
    p.SetConsultaNotas = [this](bool v) {
      consultaNotas = v;
      historico.push_back(v);
      if (aoSetConsultaNotas) aoSetConsultaNotas(v);
    };
    p.SituacaoConsulta = [this](const std::string& t) { situacoes.push_back(t); };
    p.ConsultaNotas = [this] { return consultaNotas; };
    p.JanelaFechada = [this] { ++fechada; };
    p.PerfilUsuario = [] { return nullptr; };
    p.ConsultaTerminada = [this] { ++terminadas; };
    return p;
  }

  // The national services of the run over the real components, whose
  // distribution never answers.
  void ServicosQueNaoRespondem() {
    ASSERT_TRUE(ComponentesVORuDisponiveis()) << "the real NF-e and CT-e components are part of every build";
    servicos = std::make_unique<testsupport::ServicosNacionaisFalsos>(home.path());
    ASSERT_EQ(testsupport::ServicosNacionaisFalsos::CertificadoNoServidor(Id()), "");
    servicos->srv.On("/ws/distribuicao", fakes::Reply::Ok("<nunca/>").After(std::chrono::minutes(10)));
  }
  size_t Pedidos() { return servicos->srv.Requests().size(); }

  void CriaJanela() {
    TComponentesDFe c;
    auto nfe = std::make_unique<NFeRoteirizada>();
    nfeConsulta = nfe.get();
    c.NFeConsulta = std::move(nfe);
    c.NFeCiencia = std::make_unique<NFeRoteirizada>();
    c.NFeDownload = std::make_unique<NFeRoteirizada>();
    auto cte = std::make_unique<CTeRoteirizada>();
    cteConsulta = cte.get();
    c.CTeConsulta = std::move(cte);
    c.CTeDownload = std::make_unique<CTeRoteirizada>();
    janela = std::make_unique<TfrmConsultaDFe>(Ligacao(), std::move(c), relogio.Funcao());
  }

  // Starts a run of NF-e alone whose distribution holds `lote` until the
  // test lets it go (Libera); returns once the request arrived.
  void IniciaRetida(Resposta lote) {
    lote.antes = [this] {
      chegou_ = true;
      liberada_.wait();
    };
    nfeConsulta->distribuicao = {lote};
    ASSERT_TRUE(janela->ChamaForm(dados));
    janela->cbkCOnsultarCTe->setChecked(false);
    janela->cbkConsultarNFSe->setChecked(false);
    janela->cbkNacional->setChecked(false);
    janela->btnConsultarDFe->click();
    ASSERT_TRUE(Espera([&] { return chegou_.load(); }));
  }
  void Libera() {
    if (!liberado_.exchange(true)) libera_.set_value();
  }
  void TearDown() override {
    Libera();  // a run held by a test that failed ends too
    janela.reset();
    JanelaDownloadTest::TearDown();
  }

  // Serves the event loop until the condition holds (or 30 s pass).
  template <class Fn>
  bool Espera(Fn condicao) {
    auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condicao()) {
      if (std::chrono::steady_clock::now() > fim) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
  }

  bool consultaNotas = false;
  std::vector<bool> historico;
  std::function<void(bool)> aoSetConsultaNotas;  // runs on the UI thread, when the run sets the flag
  std::vector<std::string> situacoes;            // what the main window was told of a run in the background
  int fechada = 0;
  int terminadas = 0;
  std::unique_ptr<testsupport::ServicosNacionaisFalsos> servicos;
  std::unique_ptr<TfrmConsultaDFe> janela;
  std::promise<void> libera_;
  std::shared_future<void> liberada_ = libera_.get_future().share();
  std::atomic<bool> chegou_{false};
  std::atomic<bool> liberado_{false};
};

TEST_F(JanelaConsulta, RunsAConsultShowsItsLogAndRegistersATypedKey) {
  CriaJanela();
  nfeConsulta->distribuicao = {Lote(137, "0", "0", {})};
  ASSERT_TRUE(janela->ChamaForm(dados));
  EXPECT_TRUE(janela->isVisible());
  EXPECT_EQ(janela->windowTitle().toStdString(), "Consultando DF-e");
  EXPECT_TRUE(janela->lblEmpresaAtiva->text().startsWith(QString::fromStdString(dados.EmpresaAtivaRazao)));
  EXPECT_TRUE(janela->btnConsultarDFe->isEnabled()) << "staff of the firm";
  EXPECT_FALSE(janela->btnInterromper->isVisible());
  EXPECT_TRUE(janela->cbkConsultarNFSe->isEnabled());
  EXPECT_TRUE(janela->cbkConsultarNFSe->isChecked());
  EXPECT_TRUE(janela->cbkNacional->isEnabled());
  EXPECT_FALSE(janela->edtMunicipio->isVisible());

  janela->btnConsultarDFe->click();
  EXPECT_FALSE(janela->btnConsultarDFe->isEnabled());
  EXPECT_TRUE(janela->Timer1->isActive());
  ASSERT_TRUE(Espera([&] { return janela->MemoConsulta->toPlainText().contains("END-PROC"); }));
  EXPECT_TRUE(Espera([&] { return !janela->Timer1->isActive(); }));
  const QString memo = janela->MemoConsulta->toPlainText();
  EXPECT_TRUE(memo.contains("INICIANDO CONSULTA NF-E.")) << memo.toStdString();
  EXPECT_TRUE(memo.contains("PROCESSO CONCLUIDO..."));
  EXPECT_TRUE(janela->btnConsultarDFe->isEnabled());
  EXPECT_FALSE(janela->btnInterromper->isVisible());
  EXPECT_EQ(historico, (std::vector<bool>{true, false}));

  // Picture of the window after a run (kept in the build folder).
  janela->resize(1100, 700);
  janela->grab().save(QString::fromStdString(std::string(TRELVANO_BINARY_DIR) + "/consulta-dfe.png"));

  ui::TDialogRecorder dialogos;
  janela->btnDownloadClick();
  EXPECT_TRUE(janela->popDownload->isVisible());
  janela->edtChave->setText("123");
  janela->SaveDownXMLClick();
  EXPECT_EQ(dialogos.Texts(), std::vector<std::string>{"Informe uma Chave de Acesso válida."});
  EXPECT_TRUE(janela->popDownload->isVisible()) << "the popup stays with the key";
  EXPECT_EQ(janela->edtChave->text(), "123");

  dialogos.Clear();
  dialogos.Answer(ui::TModalResult::mrOk);
  dialogos.Answer(ui::TModalResult::mrNo);
  janela->edtChave->setText(QString::fromStdString(Chave("60746948000112", 901)));
  janela->SaveDownXMLClick();
  EXPECT_EQ(dialogos.Texts(),
            (std::vector<std::string>{"Documento XML registrado com Sucesso!", "Informar outra chave?"}));
  EXPECT_FALSE(janela->popDownload->isVisible());
  EXPECT_TRUE(janela->edtChave->text().isEmpty());
  EXPECT_EQ(ContaLinhas("SELECT NFPROC_ID FROM NFE_PROCESSAMENTO WHERE NFPROC_REGISTRO_PROCESSADO = 'F' AND "
                        "NFPROC_FK_EMPRESA = " + Id()),
            1);

  janela->btnSair->click();
  EXPECT_FALSE(janela->isVisible());
  EXPECT_EQ(fechada, 1);
}

// Each consult by NSU moves the bar over the whole consult, from the first
// NSU it asks to the highest the service holds, batch after batch; a run
// that went to its end leaves it full.
TEST_F(JanelaConsulta, TheProgressBarCountsTheWholeConsult) {
  for (const bool nfe : {true, false}) {
    SCOPED_TRACE(nfe ? "NF-e" : "CT-e");
    dados = NovaEmpresa();
    CriaJanela();
    // Two batches of three documents that only move the NSU on: notes the
    // company issued itself, CT-e issued before the consults' start date.
    std::deque<Resposta> lotes;
    for (int lote = 0; lote < 2; ++lote) {
      std::vector<TDocumentoDistribuido> docs;
      for (int i = 3 * lote + 1; i <= 3 * lote + 3; ++i)
        docs.push_back(nfe ? ResumoNFe(std::to_string(i), Chave(CNPJ(), 900 + i), CNPJ(), "NÓS", platform::Now() - 1)
                           : ProcCTe(std::to_string(i), Chave("02012862000160", 900 + i, 57), "02012862000160",
                                     "TRANSPORTADORA", platform::Now() - 60));
      lotes.push_back(Lote(138, std::to_string(3 * lote + 3), "6", docs));
    }
    (nfe ? nfeConsulta->distribuicao : cteConsulta->distribuicao) = lotes;
    std::vector<std::pair<int, int>> vistos;  // value and maximum at each change
    std::vector<std::string> textos;
    QObject::connect(janela->ProgressBar, &QProgressBar::valueChanged, [&](int v) {
      vistos.emplace_back(v, janela->ProgressBar->maximum());
      textos.push_back(janela->ProgressBar->text().toStdString());
    });
    ASSERT_TRUE(janela->ChamaForm(dados));
    janela->cbkConsultarNFe->setChecked(nfe);
    janela->cbkCOnsultarCTe->setChecked(!nfe);
    janela->cbkConsultarNFSe->setChecked(false);
    janela->cbkNacional->setChecked(false);
    janela->btnConsultarDFe->click();
    ASSERT_TRUE(Espera([&] { return !janela->Controle().ConsultaEmAndamento(); }));
    for (int v = 1; v <= 6; ++v)
      EXPECT_NE(std::find(vistos.begin(), vistos.end(), std::make_pair(v, 6)), vistos.end()) << v << " of 6";
    const std::string etapa = nfe ? "NF-e" : "CT-e";
    EXPECT_NE(std::find(textos.begin(), textos.end(), etapa + ": 6 de 6 documentos (100%)"), textos.end());
    EXPECT_EQ(std::find(vistos.begin(), vistos.end(), std::make_pair(3, 3)), vistos.end()) << "not the batch alone";
    EXPECT_EQ(janela->ProgressBar->value(), janela->ProgressBar->maximum()) << "full after the run";
    EXPECT_EQ(janela->ProgressBar->text().toStdString(), "Consulta concluída (100%)");
    const std::string ult =
        Valor("SELECT * FROM CONFIGURACAO WHERE CONFIG_FK_EMP = " + Id(), nfe ? "CONFIG_ULT_NSU" : "CONFIG_UTL_NSU_CTE");
    EXPECT_EQ(std::stod(ult), 6) << janela->Controle().Log().Texto();
    janela.reset();
  }
}

// The window closed during a run (its "Sair", Esc, the title bar) asks:
// "Cancelar" keeps it, "Não" leaves the run going in the background and the
// window shows it as it stands when opened again; a run that ends meanwhile
// does not bring the window back (the main window hears of it), and its
// buttons are ready when it is opened again; "Sim" stops the run.
TEST_F(JanelaConsulta, ClosedDuringARunItAsksAndTheButtonsFollowTheRun) {
  CriaJanela();
  IniciaRetida(Lote(137, "0", "0", {}));

  const std::vector<std::string> pergunta{TfrmConsultaDFe::kPerguntaFecharDuranteConsulta};
  ui::TDialogRecorder dialogos;
  const struct {
    const char* caminho;
    std::function<void()> toma;
  } caminhos[] = {
      {"Sair", [&] { janela->btnSair->click(); }},
      {"Esc", [&] { testsupport::TeclaEsc(janela->cbkConsultarNFe); }},
      {"barra de título", [&] { janela->close(); }},
  };
  for (const auto& c : caminhos) {
    SCOPED_TRACE(c.caminho);
    dialogos.Clear();
    dialogos.Answer(ui::TModalResult::mrCancel);
    c.toma();
    EXPECT_EQ(dialogos.Texts(), pergunta);
    EXPECT_TRUE(janela->isVisible());
    EXPECT_TRUE(janela->Controle().ConsultaEmAndamento());
    EXPECT_FALSE(janela->Controle().InterrompeConsultaSolicitada());
  }
  dialogos.Clear();
  dialogos.Answer(ui::TModalResult::mrNo);
  janela->btnSair->click();
  EXPECT_EQ(dialogos.Texts(), pergunta);
  EXPECT_FALSE(janela->isVisible());
  EXPECT_TRUE(janela->Controle().ConsultaEmAndamento());
  EXPECT_FALSE(janela->Controle().InterrompeConsultaSolicitada());

  // Opened again from the menu: the run as it stands.
  ASSERT_TRUE(janela->ChamaForm(dados));
  EXPECT_FALSE(janela->btnConsultarDFe->isEnabled());
  EXPECT_FALSE(janela->btnDownload->isEnabled());
  EXPECT_TRUE(janela->btnInterromper->isVisible());
  EXPECT_TRUE(janela->MemoConsulta->toPlainText().contains("INICIANDO CONSULTA NF-E."));

  // Closed again, the run ends in the background.
  dialogos.Clear();
  dialogos.Answer(ui::TModalResult::mrNo);
  janela->close();
  Libera();
  ASSERT_TRUE(Espera([&] { return !janela->Controle().ConsultaEmAndamento(); }));
  EXPECT_FALSE(janela->isVisible()) << "the window came back by itself";
  EXPECT_EQ(terminadas, 1);
  ASSERT_TRUE(janela->ChamaForm(dados));
  EXPECT_TRUE(janela->btnConsultarDFe->isEnabled());
  EXPECT_TRUE(janela->btnDownload->isEnabled());
  EXPECT_FALSE(janela->btnInterromper->isVisible());
  EXPECT_TRUE(Espera([&] { return janela->MemoConsulta->toPlainText().contains("END-PROC"); }));
  EXPECT_EQ(janela->ProgressBar->text().toStdString(), "Consulta concluída (100%)");

  // Closed without a run: nothing asked.
  dialogos.Clear();
  janela->btnSair->click();
  EXPECT_TRUE(dialogos.Texts().empty());
  EXPECT_FALSE(janela->isVisible());
}

// A run that did not consult the company (another workstation holds it)
// or whose consults could not reach their service says so on the bar and
// beside it, step, cause and address, never "Consulta concluída"; the
// dashboard's last consult stays as it was.
TEST_F(JanelaConsulta, TheWindowSaysWhatTheRunDidNotDo) {
  // Another workstation consults the company.
  CriaJanela();
  {
    TReservaConsulta outra(Id(), "2", "OUTRA PESSOA", "ESTACAO-FISCAL-02");
    ASSERT_FALSE(outra.Reserva().has_value());
    ASSERT_TRUE(janela->ChamaForm(dados));
    janela->btnConsultarDFe->click();
    ASSERT_TRUE(Espera([&] { return !janela->Controle().ConsultaEmAndamento(); }));
    ASSERT_TRUE(Espera([&] { return janela->MemoConsulta->toPlainText().contains("END-PROC"); }));
  }
  EXPECT_EQ(janela->ProgressBar->text().toStdString(), "Consulta não realizada");
  EXPECT_EQ(janela->ProgressBar->value(), 0);
  EXPECT_TRUE(janela->lblSituacao->isVisible());
  // Laid out between the log and the bar, not over the header.
  janela->resize(1100, 700);
  QCoreApplication::processEvents();
  EXPECT_GT(janela->lblSituacao->geometry().top(), janela->MemoConsulta->geometry().bottom());
  EXPECT_LT(janela->lblSituacao->geometry().bottom(), janela->ProgressBar->geometry().top());
  // It says until when the company is held, and that the hold ends by itself.
  const std::string recusa = janela->lblSituacao->text().toStdString();
  EXPECT_EQ(recusa.rfind("Esta empresa está sendo consultada na estação ESTACAO-FISCAL-02 (usuário OUTRA PESSOA); a "
                           "reserva vale até ",
                           0),
            0u)
      << recusa;
  EXPECT_NE(recusa.find("(horário do servidor) e termina sozinha se aquela estação parou."), std::string::npos)
      << recusa;
  QString memo = janela->MemoConsulta->toPlainText();
  EXPECT_FALSE(memo.contains("PROCESSO CONCLUIDO")) << memo.toStdString();
  EXPECT_TRUE(memo.contains("PROCESSO ENCERRADO SEM CONSULTA: ESTA EMPRESA ESTÁ SENDO CONSULTADA NA ESTAÇÃO "
                            "ESTACAO-FISCAL-02"))
      << memo.toStdString();
  janela->resize(1100, 700);
  janela->grab().save(QString::fromStdString(std::string(TRELVANO_BINARY_DIR) + "/consulta-nao-realizada.png"));
  janela.reset();

  // The national services out of reach: the real components, their server
  // gone (its address refuses the connection).
  ServicosQueNaoRespondem();
  const std::string endereco = servicos->distNFe.Url();
  servicos.reset();
  janela = std::make_unique<TfrmConsultaDFe>(Ligacao(), CriaComponentesVORu(), relogio.Funcao());
  ASSERT_TRUE(janela->ChamaForm(dados));
  janela->cbkConsultarNFSe->setChecked(false);
  janela->cbkNacional->setChecked(false);
  janela->btnConsultarDFe->click();
  ASSERT_TRUE(Espera([&] { return !janela->Controle().ConsultaEmAndamento(); }));
  ASSERT_TRUE(Espera([&] { return janela->MemoConsulta->toPlainText().contains("END-PROC"); }));
  EXPECT_EQ(janela->ProgressBar->text().toStdString(), "Consulta encerrada com falhas");
  const std::string situacao = janela->lblSituacao->text().toStdString();
  EXPECT_TRUE(janela->lblSituacao->isVisible());
  EXPECT_EQ(situacao.rfind("Consulta NF-e: não foi possível comunicação com a SEFAZ em " + endereco + ": ", 0), 0u)
      << situacao;
  EXPECT_NE(situacao.find("\nConsulta CT-e: não foi possível comunicação com a SEFAZ em https://127.0.0.1:"),
            std::string::npos)
      << situacao;
  EXPECT_NE(situacao.find("Conexão com o Servidor falhou"), std::string::npos) << situacao;
  memo = janela->MemoConsulta->toPlainText();
  EXPECT_FALSE(memo.contains("PROCESSO CONCLUIDO")) << memo.toStdString();
  EXPECT_TRUE(memo.contains("PROCESSO ENCERRADO COM FALHAS")) << memo.toStdString();
  EXPECT_TRUE(memo.contains(QString::fromStdString("ENDEREÇO DO SERVIÇO: " + endereco))) << memo.toStdString();
  EXPECT_TRUE(memo.contains("ULTIMA CONSULTA:  NENHUMA CONSULTA REGISTRADA")) << "no moment of a consult never made";
  janela->resize(1100, 700);
  janela->grab().save(QString::fromStdString(std::string(TRELVANO_BINARY_DIR) + "/consulta-com-falhas.png"));
  EXPECT_EQ(ContaLinhas("SELECT * FROM EMPRESA_CONSULTA_SEFAZ WHERE CONS_FK_EMPRESA = " + Id()), 0)
      << "\"Última consulta\" recorded for a consult that never reached the authority";
}

// Esc or "Sair" as soon as the bar shows the run's end: nothing is asked,
// though the run's worker is still finishing its last step.
TEST_F(JanelaConsulta, LeavingAsTheRunEndsAsksNothing) {
  const struct {
    const char* caminho;
    std::function<void()> sai;
  } caminhos[] = {
      {"Esc", [&] { testsupport::TeclaEsc(janela->cbkConsultarNFe); }},
      {"Sair", [&] { janela->btnSair->click(); }},
  };
  CriaJanela();
  for (const auto& c : caminhos) {
    SCOPED_TRACE(c.caminho);
    ASSERT_TRUE(janela->ChamaForm(dados));
    bool saiu = false;
    // The end step clears the main window's flag after the bar shows the
    // end and before the run is over: the user leaves right then.
    aoSetConsultaNotas = [&](bool emAndamento) {
      if (emAndamento || saiu) return;
      saiu = true;
      EXPECT_TRUE(janela->Controle().ConsultaEmAndamento()) << "the run is still finishing";
      EXPECT_EQ(janela->ProgressBar->text().toStdString(), "Consulta concluída (100%)");
      c.sai();
    };
    ui::TDialogRecorder dialogos;
    janela->btnConsultarDFe->click();
    ASSERT_TRUE(Espera([&] { return !janela->Controle().ConsultaEmAndamento(); }));
    EXPECT_TRUE(saiu);
    EXPECT_TRUE(dialogos.Texts().empty()) << dialogos.Texts().front();
    EXPECT_FALSE(janela->isVisible());
    EXPECT_TRUE(situacoes.empty()) << "a run that ended on screen is no background run: " << situacoes.back();
    aoSetConsultaNotas = nullptr;
  }
}

// A run left going in the background: the main window shows its progress
// while the window is closed, then how it ended; the window opened again
// shows it itself.
TEST_F(JanelaConsulta, ARunInTheBackgroundShowsOnTheMainWindow) {
  CriaJanela();
  IniciaRetida(Lote(138, "1", "1", {ResumoNFe("1", Chave(CNPJ(), 901), CNPJ(), "NÓS", platform::Now() - 1)}));
  EXPECT_TRUE(situacoes.empty()) << "nothing while the window shows the run";
  ui::TDialogRecorder dialogos;
  dialogos.Answer(ui::TModalResult::mrNo);
  janela->btnSair->click();
  ASSERT_FALSE(janela->isVisible());
  ASSERT_FALSE(situacoes.empty());
  EXPECT_EQ(situacoes.back(), "Consulta DF-e em andamento em segundo plano.");
  Libera();
  ASSERT_TRUE(Espera([&] { return !janela->Controle().ConsultaEmAndamento(); }));
  EXPECT_NE(std::find(situacoes.begin(), situacoes.end(),
                      "Consulta DF-e em andamento em segundo plano: NF-e: 1 de 1 documentos (100%)"),
            situacoes.end())
      << "the progress of the batch";
  EXPECT_EQ(situacoes.back(), "Consulta DF-e em segundo plano concluída.");
  ASSERT_TRUE(janela->ChamaForm(dados));
  EXPECT_EQ(situacoes.back(), "") << "the window shows it again";
}

// "Sim" stops the run on the way out; the program's end asks the same
// (the main window asks every window before it ends).
TEST_F(JanelaConsulta, StoppedOnTheUsersWordOnTheWayOut) {
  ServicosQueNaoRespondem();
  janela = std::make_unique<TfrmConsultaDFe>(Ligacao(), CriaComponentesVORu(), relogio.Funcao());
  ASSERT_TRUE(janela->ChamaForm(dados));
  janela->btnConsultarDFe->click();
  ASSERT_TRUE(Espera([&] { return Pedidos() >= 1; }));
  ui::TDialogRecorder dialogos;
  dialogos.Answer(ui::TModalResult::mrNo);
  EXPECT_FALSE(ui::TForm::JanelasPermitemEncerrar());
  EXPECT_EQ(dialogos.Texts(), std::vector<std::string>{TfrmConsultaDFe::kPerguntaSairDuranteConsulta});
  EXPECT_TRUE(janela->Controle().ConsultaEmAndamento());
  EXPECT_FALSE(janela->Controle().InterrompeConsultaSolicitada());

  dialogos.Clear();
  dialogos.Answer(ui::TModalResult::mrYes);
  janela->btnSair->click();
  EXPECT_EQ(dialogos.Texts(), std::vector<std::string>{TfrmConsultaDFe::kPerguntaFecharDuranteConsulta});
  EXPECT_FALSE(janela->isVisible());
  ASSERT_TRUE(Espera([&] { return !janela->Controle().ConsultaEmAndamento(); }));
  EXPECT_NE(janela->Controle().Log().Texto().find("PROCESSO-INTERROMPIDO..."), std::string::npos);
  EXPECT_EQ(terminadas, 0) << "an interrupted run is no finished one";
  // Nothing running: the program may end without a question.
  dialogos.Clear();
  EXPECT_TRUE(ui::TForm::JanelasPermitemEncerrar());
  EXPECT_TRUE(dialogos.Texts().empty());
}

// "Interromper" while the distribution service does not answer: the request
// in flight is cancelled, the run ends at once and sends nothing more.
TEST_F(JanelaConsulta, InterruptCancelsTheRequestInFlight) {
  ServicosQueNaoRespondem();
  janela = std::make_unique<TfrmConsultaDFe>(Ligacao(), CriaComponentesVORu(), relogio.Funcao());
  ASSERT_TRUE(janela->ChamaForm(dados));
  janela->btnConsultarDFe->click();
  ASSERT_TRUE(Espera([&] { return Pedidos() >= 1; }));
  ASSERT_TRUE(janela->btnInterromper->isVisible());
  const size_t pedidos = Pedidos();
  const auto clique = std::chrono::steady_clock::now();
  janela->btnInterromper->click();
  ASSERT_TRUE(Espera([&] { return !janela->Controle().ConsultaEmAndamento(); }));
  EXPECT_LT(std::chrono::steady_clock::now() - clique, std::chrono::seconds(2));
  EXPECT_EQ(Pedidos(), pedidos) << "no request after the click";
  const std::string log = janela->Controle().Log().Texto();
  EXPECT_NE(log.find("PROCESSO-INTERROMPIDO..."), std::string::npos);
  EXPECT_NE(log.find("PROCESSO INTERROMPIDO PELO USUÁRIO: FUNCIONARIO PELM"), std::string::npos) << log;
  EXPECT_EQ(log.find("INICIANDO CONSULTA CT-E."), std::string::npos) << log;
  EXPECT_EQ(log.find("NÃO FOI POSSÍVEL COMUNICAÇÃO"), std::string::npos) << log;
  EXPECT_TRUE(janela->btnConsultarDFe->isEnabled());
  EXPECT_FALSE(consultaNotas);
}

// Quitting the program during a consult frees the program's download window
// (as the event loop's end does): the run stops the same way and the window
// is gone within moments, with no request after it.
TEST_F(JanelaConsulta, QuittingDuringAConsultStopsItAtOnce) {
  ServicosQueNaoRespondem();
  LiberaFrmConsultaDFe();
  QPointer<TfrmConsultaDFe> aberta = &frmConsultaDFe(Ligacao());
  ASSERT_TRUE(aberta->ChamaForm(dados));
  aberta->btnConsultarDFe->click();
  ASSERT_TRUE(Espera([&] { return Pedidos() >= 1; }));
  const size_t pedidos = Pedidos();
  const auto saida = std::chrono::steady_clock::now();
  LiberaFrmConsultaDFe();
  EXPECT_LT(std::chrono::steady_clock::now() - saida, std::chrono::seconds(2));
  EXPECT_TRUE(aberta.isNull());
  EXPECT_EQ(Pedidos(), pedidos) << "no request after the quit";
}

}  // namespace
}  // namespace downloadtest
