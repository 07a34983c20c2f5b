// The manifest features in the management window, offscreen: a demo user
// ticks notes, arms an operation, sends it to the fake national service and
// sees the states and errors; the context menu's event-file refresh and
// events consult. With TRELVANO_CAPTURA_GERENCIAR=<folder> the send page is
// kept there as a picture (see the README for the command under Xvfb).
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QFrame>
#include <QMenu>
#include <QProgressBar>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <atomic>
#include <future>
#include <set>

#include "JanelaGerenciarTeste.h"
#include "support/EscDaJanela.h"
#include "support/ListasDaJanela.h"
#include "windows/items/PaginaItensNFe.h"
#include "windows/manager/ItensGerenciar.h"
#include "ManifestoFixture.h"
#include "app/QtTeste.h"
#include "platform/IniFile.h"
#include "ui/Dialogs.h"
#include "ui/Loading.h"
#include "windows/manager/GerenciarDFe.h"
#include "windows/manager/GradesGerenciar.h"
#include "windows/manager/ManifestoGerenciar.h"
#include "windows/manager/ModeloGrade.h"
#include "windows/manager/ProgramaIrmao.h"
#include "ui/Texto.h"

namespace gerenciartest {
namespace {

using apptest::EsperaAte;

using ui::S;

class JanelaManifesto : public ManifestoTest {
 protected:
  static void SetUpTestSuite() {
    apptest::Aplicacao();
    ManifestoTest::SetUpTestSuite();
  }

  void SetUp() override {
    ManifestoTest::SetUp();
    TGerenciarDFeControle::UltimaEmpresaAtiva().clear();
  }

  void TearDown() override {
    if (janela) {
      EsperaAte([&] { return !janela->EmExecucao(); });
      janela.reset();
    }
    ui::TLoading::Hide();
  }

  // The window for company 2's master user (profile ADMINISTRADOR), shown.
  TfrmGerenciarDFe& Abre() {
    perfil = std::make_unique<admin::TPerfilUsuario>("2", "2");
    janela = std::make_unique<TfrmGerenciarDFe>(perfil.get(), &principal);
    principal.show();
    dados = gerenciarteste::DadosEmpresa2();  // the window keeps a reference to the login's data
    janela->PreparaAbertura(dados);
    janela->resize(1280, 800);
    janela->show();
    m = janela->findChild<TManifestoGerenciar*>();
    EXPECT_NE(m, nullptr);
    m->Pausa = [](int) {};
    return *janela;
  }

  // Every NF-e of the last two months, whatever its state.
  void PesquisaNFe() {
    janela->edtSituacaoManifestoNfe->setCurrentIndex(0);
    janela->edtSituacaoNFe->setCurrentIndex(0);
    janela->edtDe->setDate(QDate::currentDate().addDays(-60));
    janela->btnPesquisaNFe->click();
    ASSERT_TRUE(EsperaAte([&] { return !janela->EmExecucao() && janela->gridNFe->isVisible(); }));
  }
  void PesquisaCTe() {
    janela->btnCTe->click();
    janela->btnPesquisaCTe->click();
    ASSERT_TRUE(EsperaAte([&] { return !janela->EmExecucao() && janela->GridCTe->isVisible(); }));
  }

  platform::TMemTable& Lista() { return janela->Controle().tableNotaFiscal; }

  // Ticks (or unticks) the rows of `ids` through the grid, as the user
  // does, and makes the first the current row.
  void Marca(TModeloGrade* modelo, std::initializer_list<int> ids, Qt::CheckState estado = Qt::Checked) {
    auto& t = Lista();
    const auto& id = t.FieldByName("NFE_ID");
    for (int nota : ids) {
      for (int r = 0; r < t.RecordCount(); ++r) {
        if (platform::ValueAsInt64(t.Cell(r, static_cast<std::size_t>(id.Index()))) != nota) continue;
        ASSERT_TRUE(modelo->setData(modelo->index(r, kColunaSelecionar), estado, Qt::CheckStateRole)) << nota;
      }
    }
    ASSERT_TRUE(t.Locate("NFE_ID", static_cast<std::int64_t>(*ids.begin())));
  }

  std::string SituacaoNaJanela(int nota) {
    auto& t = Lista();
    const bool filtrada = t.Filtered();
    t.SetFiltered(false);
    EXPECT_TRUE(t.Locate("NFE_ID", static_cast<std::int64_t>(nota)));
    const std::string s = t.FieldByName("Situacao_Temp").AsString();
    EXPECT_EQ(t.FieldByName("NFSITUACAOENVIO").AsString(), s);
    t.SetFiltered(filtrada);
    return s;
  }

  // Arms `entrada` and waits for the check.
  void Arma(QAction* entrada) {
    entrada->trigger();
    ASSERT_TRUE(EsperaAte([&] { return !janela->EmExecucao(); }));
  }
  void EnviaPelaJanela() {
    m->btnEnviarOPNFe->click();
    ASSERT_TRUE(EsperaAte([&] { return !janela->EmExecucao(); }, 60000));
  }

  static std::string TextoDoToast() {
    QWidget* toast = ui::TLoading::Toast();
    auto* l = toast ? toast->findChild<QLabel*>("Mensagem") : nullptr;
    return l ? S(l->text()) : std::string();
  }

  // The row of the send grid that shows `nota`.
  QModelIndex LinhaDoEnvio(int nota) {
    auto* modelo = m->GridManifesto->model();
    for (int r = 0; r < modelo->rowCount(); ++r)
      if (modelo->index(r, 1).data().toString().toStdString() == Campo(nota, "NFE_NUMERO")) return modelo->index(r, 1);
    return {};
  }
  std::string Campo(int nota, const char* campo) {
    return Valor("SELECT " + std::string(campo) + " FROM NFE WHERE NFE_ID = " + std::to_string(nota), campo);
  }

  std::unique_ptr<admin::TPerfilUsuario> perfil;
  admin::TDadosBasico dados;
  QWidget principal;
  std::unique_ptr<TfrmGerenciarDFe> janela;
  TManifestoGerenciar* m = nullptr;
  ui::TDialogRecorder dialogos;
};

void Guarda(const QImage& imagem, const char* nome) {
  const QByteArray pasta = qgetenv("TRELVANO_CAPTURA_GERENCIAR");
  if (pasta.isEmpty()) return;
  EXPECT_TRUE(imagem.save(QString::fromLocal8Bit(pasta) + "/" + nome, "PNG"));
}

// The demo user confirms two notes (one refused by the service), reads the
// refusal, goes back and sends "operation not performed" with a justification.
TEST_F(JanelaManifesto, CapturaConfirmacaoEOperacaoNaoRealizadaComEstadosEErros) {
  auto& j = Abre();
  PesquisaNFe();
  Marca(j.ModeloNFe(), {ids::kNFeHoje, ids::kNFeRetorno});
  servicos->eventos.ResultadoPorChave(Campo(ids::kNFeRetorno, "NFE_CHAVE"), 596,
                                      "Rejeicao: Evento apresentado apos o prazo permitido para o evento");

  j.btnManifestar->click();
  EXPECT_TRUE(m->PopupManifestar->isVisible());
  Arma(m->btnConfirmar);
  ASSERT_EQ(j.PaginaAtual(), TPagina::tbManifesto);
  EXPECT_EQ(j.Controle().iOperacao, TOperacao::opConfirmacao);
  EXPECT_EQ(S(m->lblOperacao->text()), "Confirmando Operação");
  EXPECT_TRUE(m->recJustificativa->isHidden());
  EXPECT_EQ(m->GridManifesto->model()->rowCount(), 2);
  EXPECT_EQ(SituacaoNaJanela(ids::kNFeHoje), "0");

  EnviaPelaJanela();
  EXPECT_EQ(SituacaoNaJanela(ids::kNFeHoje), "3");
  EXPECT_EQ(SituacaoNaJanela(ids::kNFeRetorno), "2");
  EXPECT_TRUE(m->recFundo->isHidden()) << "the progress box goes";
  EXPECT_TRUE(m->GridManifesto->isVisible());
  EXPECT_FALSE(m->btnEnviarOPNFe->isEnabled()) << "one run per arming";
  // The closing toast of a run with a rejected row: the green text; the row shows its error.
  EXPECT_EQ(TextoDoToast(),
            "Processo de envio concluído. Caso tenha registro com erro, visualize clicando 2x no registro!");
  {
    auto* barra = ui::TLoading::Toast()->findChild<QLabel*>("Mensagem");
    ASSERT_NE(barra, nullptr);
    EXPECT_NE(barra->styleSheet().indexOf("background-color: rgba(6,190,88,255)"), -1) << S(barra->styleSheet());
  }
  EXPECT_EQ(m->ProgressBar->value(), 2);
  EXPECT_NE(S(m->lblInfoEvento->text()).find("Enviando evento [ 2/2 ]\n"), std::string::npos);
  EXPECT_EQ(LinhaDoEnvio(ids::kNFeRetorno).siblingAtColumn(0).data(Qt::DecorationRole).isNull(), false);

  // The failed row shows the service's answer; the done one shows nothing.
  Q_EMIT m->GridManifesto->doubleClicked(LinhaDoEnvio(ids::kNFeHoje));
  EXPECT_TRUE(m->PopupMensagemErro->isHidden());
  Q_EMIT m->GridManifesto->doubleClicked(LinhaDoEnvio(ids::kNFeRetorno));
  ASSERT_TRUE(m->PopupMensagemErro->isVisible());
  EXPECT_EQ(S(m->edtMensagemErro->toPlainText()), "Rejeicao: Evento apresentado apos o prazo permitido para o evento");
  Guarda(j.grab().toImage(), "gerenciar-manifesto.png");
  m->btnVoltaMensagemCancelar->click();
  EXPECT_TRUE(m->recFundo->isHidden());

  // "Voltar" reloads the NF-e list.
  m->btnCancelar->click();
  ASSERT_TRUE(EsperaAte([&] { return !j.EmExecucao() && j.gridNFe->isVisible(); }));
  EXPECT_EQ(j.PaginaAtual(), TPagina::tbNFe);
  EXPECT_FALSE(Lista().Filtered());

  // Operation not performed: the justification is required.
  servicos->eventos.ResultadoPorChave(Campo(ids::kNFeRetorno, "NFE_CHAVE"), 135, "Evento registrado e vinculado a NF-e");
  Marca(j.ModeloNFe(), {ids::kNFeCiencia, ids::kNFeRetorno});
  Arma(m->btnOperacaoNaoRealizada);
  ASSERT_EQ(j.PaginaAtual(), TPagina::tbManifesto);
  EXPECT_FALSE(m->recJustificativa->isHidden());
  EXPECT_EQ(S(m->lblOperacao->text()), "Operação não realizada.");
  const auto enviados = servicos->eventos.Pedidos().size();
  m->edtJustificativaNFe->setPlainText("Nao recebida");
  EnviaPelaJanela();
  EXPECT_EQ(TextoDoToast(), "Informe uma justificativa maior que 15 caracteres! ");
  EXPECT_EQ(servicos->eventos.Pedidos().size(), enviados);
  const std::string justificativa = "Mercadoria nao entregue pelo transportador.";
  m->edtJustificativaNFe->setPlainText(QString::fromStdString(justificativa));
  EnviaPelaJanela();
  EXPECT_EQ(SituacaoNaJanela(ids::kNFeCiencia), "3");
  EXPECT_EQ(SituacaoNaJanela(ids::kNFeRetorno), "3");
  EXPECT_EQ(TextoDoToast(),
            "Processo de envio concluído. Caso tenha registro com erro, visualize clicando 2x no registro!");
  const auto pedidos = servicos->eventos.Pedidos();
  ASSERT_EQ(pedidos.size(), enviados + 2);
  EXPECT_EQ(pedidos.back().eventos[0].tpEvento, "210240");
  EXPECT_EQ(pedidos.back().eventos[0].xJust, justificativa);
  EXPECT_TRUE(m->edtJustificativaNFe->toPlainText().isEmpty()) << "the memo is emptied after a run";
  EXPECT_EQ(EventosDaNota(ids::kNFeRetorno, kTipoNaoRealizada), 1);
}

// Every list of the window, on every page it is shown on, is read-only: a
// double-click on a row of the NF-e list opens no cell and leaves the page,
// one on a row of the send list does only what the page gives it (the row's
// error text); Esc inside a list never closes the window. The category list
// is the one whose names are edited in place.
TEST_F(JanelaManifesto, ListasSomenteLeituraEEscNaoFechaAJanela) {
  auto& j = Abre();
  const auto duploClique = [](QTableView* grade, int linha, int coluna) {
    const QPoint p = grade->visualRect(grade->model()->index(linha, coluna)).center();
    for (QEvent::Type tipo : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
      QMouseEvent e(tipo, p, grade->viewport()->mapToGlobal(p), Qt::LeftButton,
                    tipo == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(grade->viewport(), &e);
    }
    return grade->viewport()->findChildren<QLineEdit*>().isEmpty();
  };
  PesquisaNFe();
  ASSERT_GT(Lista().RecordCount(), 0);
  EXPECT_TRUE(duploClique(j.gridNFe, 0, 10)) << "a célula do emitente abriu para edição";
  EXPECT_EQ(j.PaginaAtual(), TPagina::tbNFe);
  testsupport::VerificaListas(j, {"gridCategoria"});
  PesquisaCTe();
  testsupport::VerificaListas(j, {"gridCategoria"});

  j.btnNFe->click();
  PesquisaNFe();
  Marca(j.ModeloNFe(), {ids::kNFeHoje});
  Arma(m->btnConfirmar);
  ASSERT_EQ(j.PaginaAtual(), TPagina::tbManifesto);
  ASSERT_TRUE(m->GridManifesto->isVisible());
  EXPECT_TRUE(duploClique(m->GridManifesto, 0, 1));
  EXPECT_FALSE(m->PopupMensagemErro->isVisible()) << "a linha sem erro não tem mensagem";
  testsupport::VerificaListas(j, {"gridCategoria"});
  m->btnCancelar->click();
  ASSERT_TRUE(EsperaAte([&] { return !j.EmExecucao() && j.gridNFe->isVisible(); }));

  Lista().Locate("NFE_ID", static_cast<std::int64_t>(ids::kNFeHoje));
  j.btnItensNF->click();
  ASSERT_TRUE(EsperaAte(
      [&] { return j.PaginaAtual() == TPagina::tbItensNFe && !gerenciar::PaginaItensDe(j)->Trabalhando(); }));
  testsupport::VerificaListas(j, {"gridCategoria"});
  EXPECT_TRUE(dialogos.Texts().empty());
}

TEST_F(JanelaManifesto, CheckDropsTheConfirmedNoteAndACancelledTickedNoteRefusesTheArming) {
  auto& j = Abre();
  PesquisaNFe();
  const int total = Lista().RecordCount();
  // A cancelled note ticked below the current one.
  Marca(j.ModeloNFe(), {ids::kNFeHoje, ids::kNFeCancelada});
  Arma(m->btnConfirmar);
  EXPECT_EQ(j.PaginaAtual(), TPagina::tbNFe);
  EXPECT_EQ(TextoDoToast(), "NF-e com situação cancelada. Não é permitido a alteração da mesma! ");
  EXPECT_FALSE(Lista().Filtered());
  EXPECT_EQ(Lista().RecordCount(), total);

  // A ticked note already recorded at the firm refuses it too.
  Marca(j.ModeloNFe(), {ids::kNFeCancelada}, Qt::Unchecked);
  Marca(j.ModeloNFe(), {ids::kNFeHoje, ids::kNFeConfirmada});
  Arma(m->btnConfirmar);
  EXPECT_EQ(j.PaginaAtual(), TPagina::tbNFe);
  EXPECT_EQ(TextoDoToast(), "NF-e já processada na Pelm. Nâo é permitido a alteração da mesma! ");

  // A note that already carries the confirmation is dropped by the check.
  const std::string evento = "INSERT INTO NFE_EVENTOS (NFE_EVENTOS_ID, NFE_EVENTOS_FK_NFE, NFE_EVENTOS_FK_TP_EVENTO, "
                             "NFE_EVENTOS_INTEGRADO) VALUES (9390, " + std::to_string(ids::kNFeCiencia) + ", 184, 'S');";
  testsupport::ExecutaNoBanco(Servidor().dataDir(), evento.c_str());
  Marca(j.ModeloNFe(), {ids::kNFeConfirmada}, Qt::Unchecked);
  Marca(j.ModeloNFe(), {ids::kNFeHoje, ids::kNFeCiencia});
  Arma(m->btnConfirmar);
  ASSERT_EQ(j.PaginaAtual(), TPagina::tbManifesto);
  EXPECT_EQ(Lista().RecordCount(), 1);
  EXPECT_EQ(TextoDoToast(),
            "Existem nota(s) selecionada(s) que já foram confirmadas! Essa(s) nota(s) serão descartada(s)! ");
  EXPECT_EQ(SituacaoNaJanela(ids::kNFeCiencia), "");
  EXPECT_EQ(SituacaoNaJanela(ids::kNFeHoje), "0");
}

// With nothing ticked the arming says so first, for NF-e and CT-e, and the
// list stays as it was (no filter, no new search); too many ticked keeps
// the list and the ticks too.
TEST_F(JanelaManifesto, NothingTickedIsSaidFirstAndTheListStays) {
  auto& j = Abre();
  PesquisaNFe();
  const int total = Lista().RecordCount();
  ASSERT_GT(total, 0);
  for (QAction* entrada : {m->btnConfirmar, m->btnDesconhecer, m->btnOperacaoNaoRealizada}) {
    SCOPED_TRACE(entrada->text().toStdString());
    Arma(entrada);
    EXPECT_EQ(TextoDoToast(), "Nenhuma nota marcada. Marque na lista as notas que deseja manifestar. ");
    EXPECT_EQ(j.PaginaAtual(), TPagina::tbNFe);
    EXPECT_FALSE(Lista().Filtered());
    EXPECT_EQ(Lista().RecordCount(), total);
  }
  EXPECT_TRUE(dialogos.Texts().empty());
  PesquisaCTe();
  const int conhecimentos = Lista().RecordCount();
  Arma(m->btnDesacordo);
  EXPECT_EQ(TextoDoToast(), "Nenhum conhecimento marcado. Marque na lista os conhecimentos que deseja manifestar. ");
  EXPECT_EQ(j.PaginaAtual(), TPagina::tbCTe);
  EXPECT_EQ(Lista().RecordCount(), conhecimentos);
}

// A justification typed on the send page and not sent is the window's
// edit: its ways out ask first (Esc does nothing then).
TEST_F(JanelaManifesto, CaminhosDeSaidaComJustificativaDigitada) {
  using testsupport::TCaminhoDeSaida;
  using testsupport::TComDigitacao;
  const auto fechada = [&] { return !janela || !janela->isVisible(); };
  testsupport::CaminhosDeSaidaDaEdicao(
      {"Gerenciar DF-e (justificativa)",
       [&](const std::function<void()>& corpo) {
         if (janela) {
           janela->EncerraEdicao();
           janela->close();
         }
         auto& j = Abre();
         PesquisaNFe();
         Marca(j.ModeloNFe(), {ids::kNFeHoje});
         Arma(m->btnOperacaoNaoRealizada);
         ASSERT_EQ(j.PaginaAtual(), TPagina::tbManifesto);
         ASSERT_TRUE(m->recJustificativa->isVisible());
         corpo();
       },
       [&] { return janela->isVisible() && janela->PaginaAtual() == TPagina::tbManifesto; },
       [&]() -> QWidget* { return m->edtJustificativaNFe; },
       {{"barra de título", [&] { janela->close(); }, TComDigitacao::Pergunta, true, fechada},
        {"Sair", [&] { janela->btnSair->click(); }, TComDigitacao::Pergunta, true, fechada},
        {"Esc", [&] { testsupport::TeclaEsc(m->edtJustificativaNFe); }, TComDigitacao::Desabilitada, true, fechada}}});
}

// "Parar" during a run: the note being sent finishes, the next is never
// sent and keeps waiting; the closing toast is the usual green one.
TEST_F(JanelaManifesto, StopEndsTheRunAfterTheNoteBeingSent) {
  auto& j = Abre();
  PesquisaNFe();
  Marca(j.ModeloNFe(), {ids::kNFeHoje, ids::kNFeRetorno});
  Arma(m->btnConfirmar);
  ASSERT_EQ(j.PaginaAtual(), TPagina::tbManifesto);
  // The run waits in its pause after the first note until the test lets it go.
  std::atomic<bool> emPausa{false};
  std::promise<void> libera;
  auto liberada = libera.get_future().share();
  m->Pausa = [&emPausa, liberada](int) {
    emPausa = true;
    liberada.wait();
  };
  const auto enviados = servicos->eventos.Pedidos().size();
  m->btnEnviarOPNFe->click();
  ASSERT_TRUE(EsperaAte([&] { return emPausa.load(); }, 60000));
  EXPECT_TRUE(m->recCarregando->isVisible());
  ASSERT_TRUE(m->btnPararEnvio->isEnabled());
  m->btnPararEnvio->click();
  EXPECT_FALSE(m->btnPararEnvio->isEnabled());
  libera.set_value();
  ASSERT_TRUE(EsperaAte([&] { return !j.EmExecucao(); }, 60000));
  EXPECT_EQ(servicos->eventos.Pedidos().size(), enviados + 1);
  std::multiset<std::string> situacoes = {SituacaoNaJanela(ids::kNFeHoje), SituacaoNaJanela(ids::kNFeRetorno)};
  EXPECT_EQ(situacoes, (std::multiset<std::string>{"0", "3"}));
  EXPECT_EQ(TextoDoToast(),
            "Processo de envio concluído. Caso tenha registro com erro, visualize clicando 2x no registro!");
  EXPECT_TRUE(m->recFundo->isHidden());
}

TEST_F(JanelaManifesto, DisagreementOfATickedCTe) {
  auto& j = Abre();
  PesquisaCTe();
  EventosCTeDoEstado(Valor("SELECT NFE_CHAVE FROM NFE WHERE NFE_ID = " + std::to_string(ids::kCTeAberto), "NFE_CHAVE"));
  cteEventos->Responder(fakes::RespostaEventoCTe::Aceita(135));
  EXPECT_TRUE(m->btnConfirmarCTe->isVisible()) << "the firm's confirmation is offered to its clients";
  Marca(j.ModeloCTe(), {ids::kCTeAberto});
  Arma(m->btnDesacordo);
  ASSERT_EQ(j.PaginaAtual(), TPagina::tbManifesto);
  EXPECT_EQ(S(m->lblOperacao->text()), "Desacordo de Serviço.");
  m->edtJustificativaNFe->setPlainText("Carga entregue avariada e fora do prazo combinado.");
  EnviaPelaJanela();
  EXPECT_EQ(SituacaoNaJanela(ids::kCTeAberto), "3");
  EXPECT_EQ(cteEventos->Pedidos().size(), 1u);
  EXPECT_EQ(EventosDaNota(ids::kCTeAberto, kTipoDesacordoCTe), 1);
  m->btnCancelar->click();
  ASSERT_TRUE(EsperaAte([&] { return !j.EmExecucao() && j.GridCTe->isVisible(); }));
  EXPECT_EQ(j.PaginaAtual(), TPagina::tbCTe);
}

TEST_F(JanelaManifesto, ContextMenuRefreshesEventsFromFilesAndStartsTheSiblingProgram) {
  auto& j = Abre();
  // The confirmation's signed file of today's note, then its central row lost.
  CarregaLista({ids::kNFeHoje});
  ASSERT_EQ(Envia(TOperacao::opConfirmacao), kConfiguracaoPronta);
  testsupport::ExecutaNoBanco(Servidor().dataDir(), "DELETE FROM NFE_EVENTOS WHERE NFE_EVENTOS_ID > 9310;");
  ASSERT_EQ(EventosDaNota(ids::kNFeHoje, kTipoConfirmacao), 0);

  PesquisaNFe();
  ASSERT_TRUE(Lista().Locate("NFE_ID", static_cast<std::int64_t>(ids::kNFeHoje)));
  EXPECT_TRUE(j.PopupMenuNFe->actions().contains(m->acAtualizaEvento));
  m->acAtualizaEvento->trigger();
  ASSERT_TRUE(EsperaAte([&] { return !j.EmExecucao() && !dialogos.Texts().empty(); }));
  EXPECT_EQ(dialogos.Texts().back(), "Processo concluido!");
  EXPECT_EQ(EventosDaNota(ids::kNFeHoje, kTipoConfirmacao), 1);
  ASSERT_TRUE(EsperaAte([&] { return !j.EmExecucao() && j.gridNFe->isVisible(); }));

  // The sibling program: a script that records its arguments.
  testsupport::TempDir pasta;
  const auto script = pasta.path() / "vestra.sh";
  const auto saida = pasta.path() / "argumentos.txt";
  std::ofstream(script) << "#!/bin/sh\necho \"$@\" > \"" << saida.string() << "\"\n";
  fs::permissions(script, fs::perms::owner_all);
  platform::TMemIniFile ini(home.path() / kArquivoProgramaIrmao);
  ini.WriteString("VESTRA", "COMANDO", script.string());
  ini.UpdateFile();
  ASSERT_TRUE(Lista().Locate("NFE_ID", static_cast<std::int64_t>(ids::kNFeHoje)));
  const std::string chave = Lista().FieldByName("NFE_CHAVE").AsString();
  m->acConsultaEventos->trigger();
  ASSERT_TRUE(EsperaAte([&] { return fs::exists(saida) && !j.EmExecucao() && j.gridNFe->isVisible(); }));
  std::ifstream in(saida);
  std::string linha;
  std::getline(in, linha);
  EXPECT_EQ(linha, chave + " 2 " + std::to_string(ids::kNFeHoje) + " 3");
  EXPECT_EQ(ContaLinhas("SELECT NFEDUP_ID FROM NFE_DUPLICIDADE_EVENTO WHERE NFEDUP_FK_NFE = " +
                        std::to_string(ids::kNFeHoje)),
            1);
}

}  // namespace
}  // namespace gerenciartest
