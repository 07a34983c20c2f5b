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

#include "DownloadFixture.h"
#include "fakes/FakeDistribuicao.h"
#include "support/ServicosNacionaisFalsos.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "windows/download/ComponentesVORu.h"
#include "windows/download/ConsultaDFe.h"
#include "support/Caminhos.h"

namespace downloadtest {
namespace {

class JanelaConsulta : public DownloadTest {
 protected:
  static void SetUpTestSuite() {
    DownloadTest::SetUpTestSuite();
    static int argc = 1;
    static char nome[] = "win_download_tests";
    static char* argv[] = {nome, nullptr};
    if (!qApp) app_ = std::make_unique<ui::TApplication>(argc, argv);
  }
  static void TearDownTestSuite() {
    app_.reset();
    DownloadTest::TearDownTestSuite();
  }
  static inline std::unique_ptr<ui::TApplication> app_;

  TLigacaoPrincipal Ligacao() {
    TLigacaoPrincipal p;
    p.SetConsultaNotas = [this](bool v) {
      consultaNotas = v;
      historico.push_back(v);
    };
    p.ConsultaNotas = [this] { return consultaNotas; };
    p.JanelaFechada = [this] { ++fechada; };
    p.PerfilUsuario = [] { return nullptr; };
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
  int fechada = 0;
  std::unique_ptr<testsupport::ServicosNacionaisFalsos> servicos;
  std::unique_ptr<TfrmConsultaDFe> janela;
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

// Each consult by NSU moves the bar over the documents of its batch and
// sets it back to 0 of 100 after it.
TEST_F(JanelaConsulta, TheProgressBarFollowsTheDocumentsOfABatch) {
  for (const bool nfe : {true, false}) {
    SCOPED_TRACE(nfe ? "NF-e" : "CT-e");
    dados = NovaEmpresa();
    CriaJanela();
    std::vector<TDocumentoDistribuido> docs;
    if (nfe) {
      // Notes the company issued itself: each one only moves the NSU on.
      for (int i = 1; i <= 3; ++i)
        docs.push_back(ResumoNFe(std::to_string(i), Chave(CNPJ(), 900 + i), CNPJ(), "NÓS", platform::Now() - 1));
      nfeConsulta->distribuicao = {Lote(138, "3", "3", docs)};
    } else {
      // CT-e issued before the consults' start date: each one only moves the NSU on.
      for (int i = 1; i <= 3; ++i)
        docs.push_back(ProcCTe(std::to_string(i), Chave("02012862000160", 900 + i, 57), "02012862000160",
                               "TRANSPORTADORA", platform::Now() - 60));
      cteConsulta->distribuicao = {Lote(138, "3", "3", docs)};
    }
    std::vector<std::pair<int, int>> vistos;  // value and maximum at each change
    QObject::connect(janela->ProgressBar, &QProgressBar::valueChanged,
                     [&](int v) { vistos.emplace_back(v, janela->ProgressBar->maximum()); });
    ASSERT_TRUE(janela->ChamaForm(dados));
    janela->cbkConsultarNFe->setChecked(nfe);
    janela->cbkCOnsultarCTe->setChecked(!nfe);
    janela->cbkConsultarNFSe->setChecked(false);
    janela->cbkNacional->setChecked(false);
    janela->btnConsultarDFe->click();
    ASSERT_TRUE(Espera([&] { return !janela->Controle().ConsultaEmAndamento(); }));
    for (int v : {1, 2, 3})
      EXPECT_NE(std::find(vistos.begin(), vistos.end(), std::make_pair(v, 3)), vistos.end()) << v << " of 3";
    EXPECT_EQ(janela->ProgressBar->value(), 0) << "back to 0 after the batch";
    EXPECT_EQ(janela->ProgressBar->maximum(), 100);
    const std::string ult =
        Valor("SELECT * FROM CONFIGURACAO WHERE CONFIG_FK_EMP = " + Id(), nfe ? "CONFIG_ULT_NSU" : "CONFIG_UTL_NSU_CTE");
    EXPECT_EQ(std::stod(ult), 3) << janela->Controle().Log().Texto();
    janela.reset();
  }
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
