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
#include <QVBoxLayout>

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
)";

}  // namespace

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
  raiz->addWidget(MemoConsulta, 1);
  ProgressBar = new QProgressBar(this);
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
        break;
      case TAbertura::MesmaEmpresa:
        break;
    }
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    lblEmpresaAtiva->setText(Q(controle_->Cabecalho()));
    showMaximized();
    raise();
    return true;
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string("Erro. ") + e.what());
  }
}

void TfrmConsultaDFe::FormShow() {
  btnInterromper->setVisible(principal_.ConsultaNotas && principal_.ConsultaNotas());
  edtMunicipio->hide();
  edtCodMunicipio->hide();
  controle_->RegistraUltimoDiaDoMes();
  const bool pode =
      !controle_->ConsultaEmAndamento() &&
      controle_->PodeConsultar(principal_.PerfilUsuario ? principal_.PerfilUsuario() : nullptr);
  btnConsultarDFe->setEnabled(pode);
  btnDownload->setEnabled(pode);
}

void TfrmConsultaDFe::FormClose() {
  if (principal_.JanelaFechada) principal_.JanelaFechada();
}

void TfrmConsultaDFe::btnConsultarDFeClick() {
  TOpcoesConsulta opcoes;
  opcoes.ConsultarNFe = cbkConsultarNFe->isChecked();
  opcoes.ConsultarCTe = cbkCOnsultarCTe->isChecked();
  opcoes.ConsultarNFSe = cbkConsultarNFSe->isEnabled() && cbkConsultarNFSe->isChecked();
  opcoes.Nacional = cbkNacional->isEnabled() && cbkNacional->isChecked();
  MemoConsulta->clear();
  if (controle_->ConsultarDFe(opcoes)) Timer1->start();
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
    // lines before it clears the flag, so a copy taken after seeing the flag
    // cleared holds them (read the other way round, a run that ended between
    // the two reads left its closing lines off the screen for good).
    const bool emAndamento = controle_->ConsultaEmAndamento();
    const QString texto = Q(controle_->Log().Texto());
    MemoConsulta->setUpdatesEnabled(false);
    MemoConsulta->setPlainText(texto);
    MemoConsulta->moveCursor(QTextCursor::End);
    MemoConsulta->verticalScrollBar()->setValue(MemoConsulta->verticalScrollBar()->maximum());
    MemoConsulta->setUpdatesEnabled(true);
    // A run that ended early (a set-up that failed) writes neither closing
    // line: its end stops the copying too, after this last copy.
    if (texto.contains("END-PROC") || texto.contains("PROCESSO-INTERROMPIDO") || !emAndamento)
      Timer1->stop();
  } catch (...) {
  }
}

void TfrmConsultaDFe::SetProgresso(int valor, int maximo) {
  ui::Synchronize([&] {
    ProgressBar->setRange(0, maximo);
    ProgressBar->setValue(valor);
  });
}

void TfrmConsultaDFe::AvancaProgresso() {
  ui::Synchronize([&] { ProgressBar->setValue(ProgressBar->value() + 1); });
}

void TfrmConsultaDFe::SetBotoes(const TEstadoBotoes& estado) {
  ui::Synchronize([&] {
    btnConsultarDFe->setEnabled(estado.ConsultarHabilitado);
    btnDownload->setEnabled(estado.DownloadHabilitado);
    btnInterromper->setVisible(estado.InterromperVisivel);
    btnInterromper->setEnabled(estado.InterromperHabilitado);
  });
}

void TfrmConsultaDFe::MostraJanela() {
  ui::Synchronize([&] {
    show();
    raise();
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
