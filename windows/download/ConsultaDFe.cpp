#include "windows/download/ConsultaDFe.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QLocale>
#include <QTextCursor>
#include <QVBoxLayout>
#include <algorithm>
#include <string_view>

#include "ui/Dialogs.h"
#include "windows/download/ComponentesVORu.h"
#include "ui/Synchronize.h"
#include "ui/Texto.h"
#include "ui/JanelaNaTela.h"

namespace download {
namespace {

using ui::Q;

const char* const kEstilo = R"(
QDialog#TfrmConsultaDFe { background: #F4F6FA; }
QLabel#lblEmpresaAtiva { font-size: 13pt; font-weight: bold; color: #24324A; }
QPushButton { min-height: 34px; padding: 0 18px; border-radius: 6px; background: #2F6FD0; color: white; font-weight: bold; }
QPushButton:disabled { background: #AAB4C3; }
QPushButton#btnInterromper { background: #C8453C; }
QPushButton#btnSair { background: #5B6578; }
QPlainTextEdit#MemoConsulta { font-family: monospace; background: white; border: 1px solid #C9D0DB; }
QLabel#lblSituacao { color: #B3261E; font-weight: bold; }
)";

// The log's line breaks as the view takes them.
QString ParaTela(std::string_view texto) {
  QString t = QString::fromUtf8(texto.data(), static_cast<qsizetype>(texto.size()));
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return t;
}

QString Milhares(std::int64_t n) { return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(static_cast<qlonglong>(n)); }

}  // namespace

const char* const TfrmConsultaDFe::kPerguntaFecharDuranteConsulta =
    "Há uma consulta em andamento.\r\rSim: interrompe a consulta e fecha a janela.\rNão: fecha a janela e a "
    "consulta continua em segundo plano (\"Consulta DF-e\", na janela principal, a mostra de novo).\rCancelar: "
    "volta à janela.";
const char* const TfrmConsultaDFe::kPerguntaSairDuranteConsulta =
    "Há uma consulta em andamento.\rDeseja interrompê-la e sair?";

TfrmConsultaDFe::TfrmConsultaDFe(TLigacaoPrincipal principal, TComponentesDFe componentes, TRelogio agora,
                                 QWidget* parent)
    : ui::TForm(parent), principal_(std::move(principal)) {
  controle_ = std::make_unique<TConsultaDFeControle>(*this, std::move(componentes), std::move(agora));
  FormCreate();
}

TfrmConsultaDFe::~TfrmConsultaDFe() {
  // The worker hands its changes to this thread: keep serving them until it ends.
  controle_->Interromper();
  while (controle_->ConsultaEmAndamento()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    controle_->AguardaFim(std::chrono::milliseconds(20));
  }
  controle_.reset();
}

void TfrmConsultaDFe::FormCreate() {
  setObjectName("TfrmConsultaDFe");
  SetCaption("Consultando DF-e");
  setStyleSheet(kEstilo);
  ui::TamanhoInicial(*this, QSize(1100, 720));

  auto* raiz = new QVBoxLayout(this);
  lblEmpresaAtiva = new QLabel(this);
  lblEmpresaAtiva->setObjectName("lblEmpresaAtiva");
  raiz->addWidget(lblEmpresaAtiva);

  auto* menu = new QHBoxLayout;
  auto botao = [&](QPushButton*& b, const char* nome, const char* texto) {
    b = new QPushButton(QString::fromUtf8(texto), this);
    b->setObjectName(nome);
    menu->addWidget(b);
  };
  botao(btnConsultarDFe, "btnConsultarDFe", "Consultar DF-e");
  botao(btnDownload, "btnDownload", "Download");
  botao(btnInterromper, "btnInterromper", "Interromper");
  menu->addStretch();
  botao(btnSair, "btnSair", "Sair");
  raiz->addLayout(menu);

  auto* tipos = new QHBoxLayout;
  auto caixa = [&](QCheckBox*& c, const char* nome, const char* texto) {
    c = new QCheckBox(QString::fromUtf8(texto), this);
    c->setObjectName(nome);
    c->setChecked(true);
    tipos->addWidget(c);
  };
  caixa(cbkConsultarNFe, "cbkConsultarNFe", "Consultar NF-e");
  caixa(cbkCOnsultarCTe, "cbkCOnsultarCTe", "Consultar CT-e");
  caixa(cbkConsultarNFSe, "cbkConsultarNFSe", "Consultar NFS-e");
  caixa(cbkNacional, "cbkNacional", "Consultar NFS-e Nacional");
  edtMunicipio = new QLineEdit("JARAGUA", this);
  edtCodMunicipio = new QLineEdit("4208906", this);
  edtMunicipio->hide();
  edtCodMunicipio->hide();
  tipos->addStretch();
  raiz->addLayout(tipos);

  MemoConsulta = new QPlainTextEdit(this);
  MemoConsulta->setObjectName("MemoConsulta");
  MemoConsulta->setReadOnly(true);
  // A long day's log stays cheap to show: the view keeps its last lines.
  MemoConsulta->setMaximumBlockCount(static_cast<int>(kLinhasNaTela));
  raiz->addWidget(MemoConsulta, 1);
  lblSituacao = new QLabel(this);
  lblSituacao->setObjectName("lblSituacao");
  lblSituacao->setTextInteractionFlags(Qt::TextSelectableByMouse);
  lblSituacao->setWordWrap(true);
  lblSituacao->hide();
  raiz->addWidget(lblSituacao);
  lblArquivoLog = new QLabel(this);
  lblArquivoLog->setObjectName("lblArquivoLog");
  lblArquivoLog->setTextInteractionFlags(Qt::TextSelectableByMouse);
  lblArquivoLog->setWordWrap(true);
  lblArquivoLog->hide();
  raiz->addWidget(lblArquivoLog);
  ProgressBar = new QProgressBar(this);
  ProgressBar->setObjectName("ProgressBar");
  ProgressBar->setRange(0, 100);
  ProgressBar->setValue(0);
  raiz->addWidget(ProgressBar);
  lblCopyright = new QLabel(this);
  raiz->addWidget(lblCopyright);

  popDownload = new QDialog(this);
  popDownload->setWindowTitle("DOWNLOAD XML");
  auto* pop = new QVBoxLayout(popDownload);
  auto* grupo = new QGroupBox(" Adicione a Chave para o Dowload ", popDownload);
  auto* g = new QVBoxLayout(grupo);
  edtChave = new QLineEdit(grupo);
  edtChave->setMaxLength(44);
  edtChave->setPlaceholderText("Chave");
  edtChave->setInputMethodHints(Qt::ImhDigitsOnly);
  g->addWidget(edtChave);
  cbkCTe = new QCheckBox(QString::fromUtf8("Chave referente a um CT-e"), grupo);
  cbkCTe->hide();
  g->addWidget(cbkCTe);
  pop->addWidget(grupo);
  auto* popBotoes = new QHBoxLayout;
  CancelDownXML = new QPushButton("Voltar", popDownload);
  SaveDownXML = new QPushButton("Salvar", popDownload);
  popBotoes->addWidget(CancelDownXML);
  popBotoes->addWidget(SaveDownXML);
  pop->addLayout(popBotoes);

  Timer1 = new QTimer(this);
  Timer1->setInterval(100);

  connect(btnConsultarDFe, &QPushButton::clicked, this, [this] { btnConsultarDFeClick(); });
  connect(btnInterromper, &QPushButton::clicked, this, [this] { btnInterromperClick(); });
  connect(btnDownload, &QPushButton::clicked, this, [this] { btnDownloadClick(); });
  connect(btnSair, &QPushButton::clicked, this, [this] { btnSairClick(); });
  SetBotaoSair(btnSair);
  connect(CancelDownXML, &QPushButton::clicked, this, [this] { CancelDownXMLClick(); });
  connect(SaveDownXML, &QPushButton::clicked, this, [this] { SaveDownXMLClick(); });
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  btnInterromper->hide();
}

bool TfrmConsultaDFe::ChamaForm(const admin::TDadosBasico& pDadosBasicos) {
  try {
    switch (controle_->ChamaForm(pDadosBasicos)) {
      case TAbertura::Recusada:
        ui::Dialogs::MessageDlg(TConsultaDFeControle::kMensagemTrocaEmpresa, ui::TMsgDlgType::mtInformation,
                                {ui::TMsgDlgBtn::mbOK});
        break;
      case TAbertura::NovaEmpresa:
        MemoConsulta->clear();
        cbkConsultarNFe->setChecked(true);
        cbkCOnsultarCTe->setChecked(true);
        cbkConsultarNFSe->setChecked(true);
        // Another company: its bar starts empty. The same company keeps the
        // bar of its run, running or ended, as the log beside it.
        ProgressBar->setRange(0, 100);
        ProgressBar->setValue(0);
        ProgressBar->resetFormat();
        lblSituacao->hide();
        break;
      case TAbertura::MesmaEmpresa:
        break;
    }
    lblEmpresaAtiva->setText(Q(controle_->Cabecalho()));
    showMaximized();
    raise();
    return true;
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string("Erro. ") + e.what());
  }
}

void TfrmConsultaDFe::FormShow() {
  edtMunicipio->hide();
  edtCodMunicipio->hide();
  controle_->RegistraUltimoDiaDoMes();
  AplicaBotoes();
  // A run that went on while the window was closed: what it logged since.
  MostraLogNovo();
  if (controle_->ConsultaEmAndamento()) Timer1->start();
  // The window shows the run itself again: the main window no longer does.
  InformaPrincipal();
}

void TfrmConsultaDFe::AplicaBotoes() {
  // The buttons follow the run as it last reported (SetBotoes), within the
  // user's right to consult.
  const bool pode = controle_->PodeConsultar(principal_.PerfilUsuario ? principal_.PerfilUsuario() : nullptr);
  btnConsultarDFe->setEnabled(pode && estadoBotoes_.ConsultarHabilitado);
  btnDownload->setEnabled(pode && estadoBotoes_.DownloadHabilitado);
  btnInterromper->setVisible(estadoBotoes_.InterromperVisivel);
  btnInterromper->setEnabled(estadoBotoes_.InterromperHabilitado);
}

bool TfrmConsultaDFe::ConsultaParaInterromper() const {
  return controle_->ConsultaEmAndamento() && !controle_->InterrompeConsultaSolicitada() && !fimMostrado_;
}

void TfrmConsultaDFe::FormCloseQuery(bool& canClose) {
  // A run whose end the window already shows is over for the user, though
  // its worker may be finishing: nothing to ask.
  if (!ConsultaParaInterromper()) return;
  if (SaidaConfirmada()) {
    controle_->Interromper();
    return;
  }
  switch (ui::Dialogs::MessageDlg(kPerguntaFecharDuranteConsulta, ui::TMsgDlgType::mtConfirmation,
                                  {ui::TMsgDlgBtn::mbYes, ui::TMsgDlgBtn::mbNo, ui::TMsgDlgBtn::mbCancel},
                                  ui::TMsgDlgBtn::mbNo)) {
    case ui::TModalResult::mrYes:
      controle_->Interromper();
      break;
    case ui::TModalResult::mrNo:
      break;  // the run goes on; the window shows it when opened again
    default:
      canClose = false;
  }
}

bool TfrmConsultaDFe::PodeEncerrarPrograma() {
  if (!ConsultaParaInterromper()) return true;
  if (ui::Dialogs::MessageDlg(kPerguntaSairDuranteConsulta, ui::TMsgDlgType::mtConfirmation,
                              {ui::TMsgDlgBtn::mbYes, ui::TMsgDlgBtn::mbNo},
                              ui::TMsgDlgBtn::mbNo) != ui::TModalResult::mrYes)
    return false;
  controle_->Interromper();
  return true;
}

void TfrmConsultaDFe::FormClose() {
  if (principal_.JanelaFechada) principal_.JanelaFechada();
  InformaPrincipal();
}

void TfrmConsultaDFe::InformaPrincipal() {
  std::string texto;
  if (isVisible()) {
    // The window shows the run itself.
    segundoPlano_ = false;
  } else if (ConsultaParaInterromper()) {
    segundoPlano_ = true;
    // The bar's count of a consult by NSU says where the run is; its bare
    // percentage says nothing.
    texto = "Consulta DF-e em andamento em segundo plano";
    texto += etapaNSU_.empty() ? std::string(".") : ": " + ProgressBar->text().toStdString();
  } else if (fimMostrado_ && segundoPlano_) {
    // A run that ended in the background; one that ended on screen was seen.
    texto = "Consulta DF-e em segundo plano " + situacaoFinal_;
  }
  if (texto == informado_) return;
  informado_ = texto;
  if (principal_.SituacaoConsulta) principal_.SituacaoConsulta(texto);
}

void TfrmConsultaDFe::btnConsultarDFeClick() {
  TOpcoesConsulta opcoes;
  opcoes.ConsultarNFe = cbkConsultarNFe->isChecked();
  opcoes.ConsultarCTe = cbkCOnsultarCTe->isChecked();
  opcoes.ConsultarNFSe = cbkConsultarNFSe->isEnabled() && cbkConsultarNFSe->isChecked();
  opcoes.Nacional = cbkNacional->isEnabled() && cbkNacional->isChecked();
  MemoConsulta->clear();
  etapaNSU_.clear();
  ProgressBar->setRange(0, 100);
  ProgressBar->setValue(0);
  ProgressBar->resetFormat();
  lblSituacao->hide();
  // Set before the worker starts: its end is shown after this handler.
  fimMostrado_ = false;
  if (controle_->ConsultarDFe(opcoes)) Timer1->start();
  MostraArquivoLog();
}

void TfrmConsultaDFe::MostraArquivoLog() {
  const auto arquivo = controle_->Log().Arquivo();
  const std::string& falha = controle_->FalhaArquivoLog();
  if (arquivo.empty() && falha.empty()) {
    lblArquivoLog->hide();
    return;
  }
  lblArquivoLog->setText(arquivo.empty()
                             ? Q("Não foi possível gravar o registro completo da consulta em arquivo: " + falha)
                             : Q("Registro completo da consulta (a tela mostra as últimas " +
                                 std::to_string(kLinhasNaTela) + " linhas): " + arquivo.string()));
  lblArquivoLog->show();
}

void TfrmConsultaDFe::btnInterromperClick() { controle_->Interromper(); }

void TfrmConsultaDFe::btnDownloadClick() { popDownload->open(); }

void TfrmConsultaDFe::CancelDownXMLClick() {
  edtChave->clear();
  popDownload->close();
}

void TfrmConsultaDFe::SaveDownXMLClick() {
  try {
    if (controle_->SalvaChaveInformada(edtChave->text().toStdString()) == TChaveInformada::JaIntegrada)
      ui::Dialogs::ShowMessage("Documento XML já integrado.");
    else
      ui::Dialogs::ShowMessage("Documento XML registrado com Sucesso!");
  } catch (const std::exception& e) {
    ui::Dialogs::MessageDlg(e.what(), ui::TMsgDlgType::mtError, {ui::TMsgDlgBtn::mbOK});
    return;  // the popup stays open with the key
  }
  edtChave->clear();
  if (ui::Dialogs::MessageDlg("Informar outra chave?", ui::TMsgDlgType::mtConfirmation,
                              {ui::TMsgDlgBtn::mbYes, ui::TMsgDlgBtn::mbNo}) != ui::TModalResult::mrYes)
    popDownload->close();
}

void TfrmConsultaDFe::btnSairClick() { close(); }

void TfrmConsultaDFe::Timer1Timer() {
  try {
    // The run's end is read before the text: the worker writes its last
    // lines before it clears the flag, so what is read after seeing the flag
    // cleared holds them.
    const bool emAndamento = controle_->ConsultaEmAndamento();
    MostraLogNovo();
    if (!emAndamento) Timer1->stop();
  } catch (...) {
  }
}

void TfrmConsultaDFe::MostraLogNovo() {
  bool recomecou = false;
  const std::string novo = controle_->Log().Novo(leituraLog_, recomecou);
  if (recomecou) MemoConsulta->clear();
  if (novo.empty()) return;
  // Only what is new goes in, and of a long piece (a run that went on while
  // the window was closed) only the lines the view keeps.
  QScrollBar* barra = MemoConsulta->verticalScrollBar();
  const bool noFim = barra->value() >= barra->maximum();
  QTextCursor cursor(MemoConsulta->document());
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(ParaTela(UltimasLinhas(novo, kLinhasNaTela)));
  // The view follows the end, unless the user scrolled up to read.
  if (noFim) {
    MemoConsulta->moveCursor(QTextCursor::End);
    barra->setValue(barra->maximum());
  }
}

void TfrmConsultaDFe::SetProgresso(int valor, int maximo) {
  ui::Synchronize([&] {
    etapaNSU_.clear();
    ProgressBar->resetFormat();
    ProgressBar->setRange(0, maximo);
    ProgressBar->setValue(valor);
    InformaPrincipal();
  });
}

void TfrmConsultaDFe::LoteNSU(const std::string& etapa, std::int64_t nsuConsultado, std::int64_t nsuMaximo,
                              int documentos) {
  ui::Synchronize([&] {
    // The bar spans the consult from the first NSU it asked to the highest
    // the service holds (each NSU one document), so a day of many batches
    // fills it once.
    if (etapa != etapaNSU_) {
      etapaNSU_ = etapa;
      inicioNSU_ = nsuConsultado;
    }
    maximoNSU_ = std::max({nsuMaximo, nsuConsultado + documentos, inicioNSU_ + 1});
    const auto total = maximoNSU_ - inicioNSU_;
    // The bar's range is an int: a range wider than it is counted in steps.
    const std::int64_t passo = std::max<std::int64_t>(1, total / 1'000'000'000 + 1);
    ProgressBar->setProperty("passoNSU", static_cast<qlonglong>(passo));
    ProgressBar->setFormat(Q(etapa) + QString::fromUtf8(": %1 de %2 documentos (%p%)")
                                          .arg(Milhares(nsuConsultado - inicioNSU_), Milhares(total)));
    ProgressBar->setRange(0, static_cast<int>(total / passo));
    ProgressBar->setValue(static_cast<int>(std::clamp<std::int64_t>(nsuConsultado - inicioNSU_, 0, total) / passo));
    InformaPrincipal();
  });
}

void TfrmConsultaDFe::AvancaProgresso() {
  ui::Synchronize([&] {
    const int v = std::min(ProgressBar->value() + 1, ProgressBar->maximum());
    if (!etapaNSU_.empty()) {
      const auto passo = ProgressBar->property("passoNSU").toLongLong();
      ProgressBar->setFormat(Q(etapaNSU_) + QString::fromUtf8(": %1 de %2 documentos (%p%)")
                                                .arg(Milhares(v * std::max<qlonglong>(1, passo)),
                                                     Milhares(maximoNSU_ - inicioNSU_)));
    }
    ProgressBar->setValue(v);
    InformaPrincipal();
  });
}

void TfrmConsultaDFe::FimDaConsulta(const TFimConsulta& fim) {
  ui::Synchronize([&] {
    etapaNSU_.clear();
    // The bar says in a few words how the run ended, and with a percentage
    // only where one means something: a run that did not do its work is
    // never shown full.
    switch (fim.Desfecho) {
      case TDesfecho::Concluida:
        ProgressBar->setRange(0, 100);
        ProgressBar->setValue(100);
        ProgressBar->setFormat(Q(fim.Titulo()) + " (%p%)");
        break;
      case TDesfecho::Interrompida: ProgressBar->setFormat(Q(fim.Titulo()) + " (%p%)"); break;
      case TDesfecho::NaoRealizada:
        ProgressBar->setRange(0, 100);
        ProgressBar->setValue(0);
        ProgressBar->setFormat(Q(fim.Titulo()));
        break;
      case TDesfecho::ComFalhas: ProgressBar->setFormat(Q(fim.Titulo())); break;
    }
    const std::string detalhe = fim.Detalhe();
    lblSituacao->setText(Q(detalhe));
    lblSituacao->setVisible(!detalhe.empty());
    situacaoFinal_ = fim.Situacao() + (detalhe.empty() ? std::string(".") : ".\n" + detalhe);
    fimMostrado_ = true;
    InformaPrincipal();
  });
}

void TfrmConsultaDFe::SetBotoes(const TEstadoBotoes& estado) {
  ui::Synchronize([&] {
    estadoBotoes_ = estado;
    AplicaBotoes();
  });
}

void TfrmConsultaDFe::MostraJanela() {
  ui::Synchronize([&] {
    // The window comes to the front at the run's end, unless the user
    // closed it to let the run go on in the background: then the main
    // window refreshes what the run changed.
    if (isVisible()) {
      raise();
    } else if (principal_.ConsultaTerminada) {
      principal_.ConsultaTerminada();
    }
  });
}

void TfrmConsultaDFe::SetConsultaNotas(bool emAndamento) {
  ui::Synchronize([&] {
    if (principal_.SetConsultaNotas) principal_.SetConsultaNotas(emAndamento);
  });
}

void TfrmConsultaDFe::AvisoRelogio(const std::string& texto) {
  ui::Synchronize([&] {
    if (principal_.AvisoRelogio) principal_.AvisoRelogio(texto);
  });
}

namespace {

// The holder of the program's download window. The window is freed when the
// event loop quits, while the application still exists; a widget freed
// later, by the destruction of statics after the application is gone, would
// crash the exit. So the holder is never destroyed itself: when the loop
// never quit, the process's end takes the window with it.
std::unique_ptr<TfrmConsultaDFe>& JanelaDoPrograma() {
  static auto* janela = [] {
    auto* holder = new std::unique_ptr<TfrmConsultaDFe>();
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [holder] { holder->reset(); });
    return holder;
  }();
  return *janela;
}

}  // namespace

TfrmConsultaDFe& frmConsultaDFe(const TLigacaoPrincipal& principal) {
  auto& janela = JanelaDoPrograma();
  if (!janela) janela = std::make_unique<TfrmConsultaDFe>(principal, CriaComponentesVORu());
  return *janela;
}

void LiberaFrmConsultaDFe() { JanelaDoPrograma().reset(); }

}  // namespace download
