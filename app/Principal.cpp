/*
 * The main window: it builds its whole widget tree in code (top bar, menu column, pending-download
 * panel, counter column, footer, a company drawer and a dim overlay) and plays the dashboard view
 * that the TPainelControle run calls back into. Both controllers get ui::Synchronize as their
 * hand-off to the UI thread. Each login goes through FormShow, which loads the companies;
 * activating one starts TimerDadosEmpresa, whose ticks start refresh runs that come back through
 * InicioAtualizacao, MostraValores, InicioListaPendentes, AdicionaNotaPendente and
 * FimListaPendentes. empresaDaExecucao_ is set before each run so that its UI steps can drop
 * results of a company no longer active. Closing or a user change runs EncerraTrabalhos, which
 * stops the timers and waits for every background task.
 */
#include "app/Principal.h"

#include <QApplication>
#include <algorithm>
#include <QClipboard>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <initializer_list>

#include "app/FormMensagemAviso.h"
#include "app/FrameNotasPendentes.h"
#include "app/JanelaPrincipal.h"
#include "app/Sessao.h"
#include "platform/AppFolder.h"
#include "platform/Errors.h"
#include "platform/SuporteRemoto.h"
#include "server/CNUtils.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/Form.h"
#include "ui/Loading.h"
#include "ui/OpacidadeAoPassar.h"
#include "ui/Synchronize.h"
#include "ui/Texto.h"
#include "ui/JanelaNaTela.h"
#include "windows/download/RelogioReceita.h"

namespace app {

namespace {

using ui::Q;

// Width in pixels of the company drawer, used for its geometry in AbreMenuEmpresa and resizeEvent;
// drawer rows get a size hint 30 pixels narrower (400).
constexpr int kLarguraGaveta = 430;
// What the pending panel says while it has no card to show.
constexpr const char* kSemPendentes = "Não há dados a serem exibidos !";

// Style sheet of the whole window. Its selectors go by the object names set in MontaTela and by
// the "class" property set in CriaTile; the [falha="true"] rule takes effect only when
// FimListaPendentes sets that property and re-polishes the label.
const char* const kEstilo = R"(
QWidget#frmPrincipal { background: #EEF2F8; }
QFrame#barraTopo { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #192845, stop:1 #395997); }
QFrame#barraTopo QLabel, QFrame#barraTopo QToolButton { color: white; background: transparent; border: none; }
QLabel#iconeUsuario { background: #FFFFFF; color: #192845; border-radius: 20px; font-size: 16pt; font-weight: bold; }
QLabel#Text2 { color: #A9C4F5; text-decoration: underline; }
QFrame#colunaMenu { background: #FFFFFF; border-right: 1px solid #D5DCE8; }
QLabel#logo { color: #192845; font-size: 22pt; font-weight: bold; }
QFrame#colunaMenu QPushButton { text-align: left; padding: 12px 14px; border: none; border-radius: 8px;
  background: #F2F5FA; color: #192845; font-weight: bold; }
QFrame#colunaMenu QPushButton:hover { background: #DCE6F7; }
QFrame#colunaMenu QPushButton:disabled { color: #A7B0BF; background: #F7F8FA; }
QFrame#painelPendentes { background: #FFFFFF; border-radius: 10px; }
QLabel#tituloPendentes { color: #192845; font-size: 13pt; font-weight: bold; }
QLabel#lblInfoDownload { color: #8A93A3; font-size: 12pt; }
QLabel#lblInfoDownload[falha="true"] { color: #C8453C; font-size: 11pt; }
QListWidget#ListBoxNotasPendentes { background: #EEF2F8; border: none; }
QLabel#lblTituloEmpresaAtiva { color: #192845; font-size: 13pt; font-weight: bold; }
QLabel#lblEmpresaAtiva { color: #395997; font-size: 11pt; }
QToolButton#btnMenuEmpresa { background: #395997; color: white; border-radius: 6px; padding: 6px 12px; }
QFrame[class="tile"] { background: #FFFFFF; border-radius: 12px; }
QLabel[class="tituloTile"] { color: #6B7586; font-size: 9pt; }
QLabel[class="legendaTile"] { color: #192845; font-size: 10pt; font-weight: bold; }
QLabel[class="valorTile"] { color: #395997; font-size: 20pt; font-weight: bold; }
QLabel#lblCertificadoVencendo { color: #D32F2F; font-weight: bold; }
QLabel#lblDataVencCertificado { color: #D32F2F; }
QLabel#lblRelogio { color: #D32F2F; }
QLabel#lblSituacaoConsulta { color: #24324A; background: #E6F1FB; border-radius: 6px; padding: 6px; }
QLabel#imgAjuda, QLabel#imgTeamviewer { background: #395997; color: white; border-radius: 16px; font-weight: bold; }
QFrame#rodape { background: #FFFFFF; border-top: 1px solid #D5DCE8; }
QFrame#rodape QLabel { color: #6B7586; }
QFrame#MultiView1 { background: #FFFFFF; border-left: 1px solid #B8C3D6; }
QLabel#tituloGaveta { color: white; background: #192845; font-size: 13pt; font-weight: bold; padding: 12px; }
QListWidget#ListViewEmpresa { border: none; }
QListWidget#ListViewEmpresa::item { border-bottom: 1px solid #E3E8F0; }
QListWidget#ListViewEmpresa::item:selected { background: #DCE6F7; }
QLineEdit#edtBuscaEmpresa { margin: 8px; padding: 6px; border: 1px solid #B8C3D6; border-radius: 6px; }
)";

// One company of the drawer's list: name, masked CNPJ and municipality, and
// the arrow that activates it.
class TItemEmpresa : public QWidget {
 public:
  // Two stacked labels at the left, stretched, and the arrow button at the right; every child is
  // parented to this widget, so the list that owns the row frees them with it.
  TItemEmpresa(const std::string& razao, const std::string& cnpj, const std::string& municipio, QWidget* parent)
      : QWidget(parent) {
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(10, 4, 6, 4);
    auto* v = new QVBoxLayout;
    v->setSpacing(0);
    auto* lblRazao = new QLabel(Q(razao), this);
    lblRazao->setStyleSheet("color: #192845; font-weight: bold;");
    // The CNPJ goes through MascaraCNPJ and is followed by three spaces and the municipality, all
    // in one grey label.
    auto* TextCNPJ = new QLabel(Q(TCNUtils::MascaraCNPJ(cnpj, true)) + "   " + Q(municipio), this);
    TextCNPJ->setObjectName("TextCNPJ");
    TextCNPJ->setStyleSheet("color: #6B7586;");
    v->addWidget(lblRazao);
    v->addWidget(TextCNPJ);
    h->addLayout(v, 1);
    Acessorio = new QToolButton(this);
    Acessorio->setObjectName("acessorio");
    Acessorio->setText(QString::fromUtf8("\u276F"));
    Acessorio->setToolTip("Ativar esta empresa");
    Acessorio->setStyleSheet("border: none; color: #395997; font-size: 14pt;");
    h->addWidget(Acessorio);
  }
  // Public so PreencheListaEmpresas can connect its click to the activation of the row that holds
  // this widget.
  QToolButton* Acessorio;
};

// Builds one counter tile: title, caption, a stretch, then the value label aligned right and
// starting at "-". The value label comes back through the reference parameter, so the caller's
// member pointer is filled in; the tile belongs to `pai`.
QFrame* CriaTile(QWidget* pai, const char* nome, const char* titulo, const char* legenda, QLabel*& valor,
                 const char* nomeValor) {
  auto* tile = new QFrame(pai);
  tile->setObjectName(nome);
  tile->setProperty("class", "tile");
  tile->setMinimumSize(190, 110);
  auto* v = new QVBoxLayout(tile);
  auto* t = new QLabel(QString::fromUtf8(titulo), tile);
  t->setProperty("class", "tituloTile");
  auto* l = new QLabel(QString::fromUtf8(legenda), tile);
  l->setProperty("class", "legendaTile");
  valor = new QLabel("-", tile);
  valor->setObjectName(nomeValor);
  valor->setProperty("class", "valorTile");
  valor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  v->addWidget(t);
  v->addWidget(l);
  v->addStretch();
  v->addWidget(valor);
  return tile;
}

// Appends one menu button to layout `v`; the object name is what the menu table gives, so the
// style sheet and findChild lookups reach it.
QPushButton* CriaBotaoMenu(QWidget* pai, QVBoxLayout* v, const char* nome, const char* legenda) {
  auto* b = new QPushButton(QString::fromUtf8(legenda), pai);
  b->setObjectName(nome);
  b->setCursor(Qt::PointingHandCursor);
  v->addWidget(b);
  return b;
}

// The tile controls in the order of the menu table.
QPushButton* TfrmPrincipal::* const kBotoes[kQuantidadeTelas] = {
    &TfrmPrincipal::btnConsultaDFe,      &TfrmPrincipal::btnGerenciaDFe, &TfrmPrincipal::btnDFeEmitidos,
    &TfrmPrincipal::btnGerenciarEmpresa, &TfrmPrincipal::btnGerenciarUsuario, &TfrmPrincipal::btnPerfil,
    &TfrmPrincipal::btnConfiguracaoSistema, &TfrmPrincipal::btnCentroCusto};

}  // namespace

// Order matters: janelas_ and the widgets of MontaTela must exist before FormCreate, whose
// permission step reads each menu window's registration and enables its button. controle_ gets
// pointers to the dashboard's run flag and counter, so an activation can hold the flag and reset
// the counter the dashboard reads.
TfrmPrincipal::TfrmPrincipal(QWidget* parent) : QWidget(parent), controle_(DadosBasicos, PerfilUsuario) {
  setObjectName("frmPrincipal");
  setWindowTitle("Trelvano");
  controle_.SetSincroniza([](const std::function<void()>& fn) { ui::Synchronize(fn); });
  painel_.SetSincroniza([](const std::function<void()>& fn) { ui::Synchronize(fn); });
  controle_.SetGuardaPainel(&painel_.AtualizandoPainel, &painel_.ContadorAtualizacaoPainel);
  // Kept as a function so MostraComunicado only calls it; the dialog is modal and freed when the
  // lambda returns.
  abreComunicado_ = [this](const std::string& texto, int cmempId) {
    TfrmMensagemAviso aviso(this);
    aviso.Prepara(texto, cmempId);
    aviso.exec();
  };
  janelas_ = JanelasDoMenu(*this);
  MontaTela();
  FormCreate();
}

// EncerraTrabalhos returns at once when a close already ran it, so the destructor repeats no
// waiting.
TfrmPrincipal::~TfrmPrincipal() { EncerraTrabalhos(); }

// Builds every widget once, all parented to this window; later methods only show, hide and fill
// them.
void TfrmPrincipal::MontaTela() {
  setStyleSheet(kEstilo);
  ui::TamanhoInicial(*this, QSize(1280, 800));
  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);

  // Top bar: the user and the user change at the left, the exit at the right.
  auto* topo = new QFrame(this);
  topo->setObjectName("barraTopo");
  topo->setFixedHeight(64);
  auto* ht = new QHBoxLayout(topo);
  ht->setContentsMargins(16, 8, 16, 8);
  auto* icone = new QLabel(topo);
  icone->setObjectName("iconeUsuario");
  icone->setFixedSize(40, 40);
  icone->setAlignment(Qt::AlignCenter);
  auto* vu = new QVBoxLayout;
  vu->setSpacing(0);
  lblUsuario = new QLabel(topo);
  lblUsuario->setObjectName("lblUsuario");
  lblUsuario->setStyleSheet("font-size: 12pt; font-weight: bold;");
  Text2 = new QLabel(QString::fromUtf8("Trocar Usuário"), topo);
  Text2->setObjectName("Text2");
  Text2->setCursor(Qt::PointingHandCursor);
  // Text2 is a label and has no click signal: its button release reaches eventFilter, which calls
  // Text2Click.
  Text2->installEventFilter(this);
  vu->addWidget(lblUsuario);
  vu->addWidget(Text2);
  btnSair = new QToolButton(topo);
  btnSair->setObjectName("btnSair");
  btnSair->setText(QString::fromUtf8("\u2715"));
  btnSair->setStyleSheet("font-size: 16pt;");
  lblSair = new QLabel("Sair", topo);
  lblSair->setObjectName("lblSair");
  lblSair->setCursor(Qt::PointingHandCursor);
  // Like Text2, the "Sair" label works through eventFilter, which calls the same btnSairClick as
  // the button.
  lblSair->installEventFilter(this);
  ht->addWidget(icone);
  ht->addSpacing(8);
  ht->addLayout(vu);
  ht->addStretch();
  ht->addWidget(btnSair);
  ht->addWidget(lblSair);
  raiz->addWidget(topo);
  connect(btnSair, &QToolButton::clicked, this, &TfrmPrincipal::btnSairClick);

  auto* corpo = new QHBoxLayout;
  corpo->setContentsMargins(0, 0, 0, 0);
  corpo->setSpacing(0);
  raiz->addLayout(corpo, 1);

  // Left column: the logo and the eight menu tiles.
  auto* menu = new QFrame(this);
  menu->setObjectName("colunaMenu");
  menu->setFixedWidth(230);
  auto* vm = new QVBoxLayout(menu);
  vm->setContentsMargins(14, 16, 14, 16);
  vm->setSpacing(8);
  auto* logo = new QLabel("Trelvano", menu);
  logo->setObjectName("logo");
  logo->setAlignment(Qt::AlignCenter);
  vm->addWidget(logo);
  vm->addSpacing(12);
  // Each button is stored into its member through kBotoes at the index of its screen, so
  // Botao(tela) finds it later; the click runs AbreTela inside ui::Tratando, which receives what
  // AbreTela throws (a refusal or a failure to open).
  for (const auto& t : DefinicoesTelas()) {
    QPushButton* b = CriaBotaoMenu(menu, vm, t.Botao, t.Legenda);
    this->*kBotoes[Indice(t.Tela)] = b;
    ui::OpacidadeAoPassar(b, 0.5);  // the tile under the pointer turns half transparent
    connect(b, &QPushButton::clicked, this,
            [this, tela = t.Tela] { ui::Tratando([this, tela] { AbreTela(tela); }); });
  }
  vm->addStretch();
  corpo->addWidget(menu);

  // Middle: the pending downloads.
  auto* meio = new QVBoxLayout;
  meio->setContentsMargins(16, 16, 8, 16);
  auto* pendentes = new QFrame(this);
  pendentes->setObjectName("painelPendentes");
  auto* vp = new QVBoxLayout(pendentes);
  auto* tituloPendentes = new QLabel("DF-e Download xml Pendente", pendentes);
  tituloPendentes->setObjectName("tituloPendentes");
  vp->addWidget(tituloPendentes);
  // The info label and the list share cell (0,0), so they overlap and only one is visible at a
  // time; the list steps switch between them.
  auto* pilha = new QGridLayout;
  lblInfoDownload = new QLabel(QString::fromUtf8(kSemPendentes), pendentes);
  lblInfoDownload->setWordWrap(true);
  lblInfoDownload->setObjectName("lblInfoDownload");
  lblInfoDownload->setAlignment(Qt::AlignCenter);
  ListBoxNotasPendentes = new QListWidget(pendentes);
  ListBoxNotasPendentes->setObjectName("ListBoxNotasPendentes");
  ListBoxNotasPendentes->setSelectionMode(QAbstractItemView::NoSelection);
  ListBoxNotasPendentes->setSpacing(5);
  ListBoxNotasPendentes->setVisible(false);
  // The cards follow the list's width and grow to hold a long supplier name.
  ListBoxNotasPendentes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ListBoxNotasPendentes->setResizeMode(QListView::Adjust);
  // Resize events of the list's viewport reach eventFilter, which recomputes the height of every
  // card for the new width.
  ListBoxNotasPendentes->viewport()->installEventFilter(this);
  pilha->addWidget(lblInfoDownload, 0, 0);
  pilha->addWidget(ListBoxNotasPendentes, 0, 0);
  vp->addLayout(pilha, 1);
  meio->addWidget(pendentes);
  corpo->addLayout(meio, 1);

  // Right column: the active company, the six tiles, the certificate
  // warning and the support and help icons.
  auto* direita = new QVBoxLayout;
  direita->setContentsMargins(8, 16, 16, 16);
  auto* cab = new QHBoxLayout;
  lblTituloEmpresaAtiva = new QLabel(QString::fromUtf8("Nenhuma Empresa Ativa !"), this);
  lblTituloEmpresaAtiva->setObjectName("lblTituloEmpresaAtiva");
  lblEmpresaAtiva = new QLabel(this);
  lblEmpresaAtiva->setObjectName("lblEmpresaAtiva");
  lblEmpresaAtiva->setTextFormat(Qt::PlainText);
  lblEmpresaAtiva->setWordWrap(true);
  btnMenuEmpresa = new QToolButton(this);
  btnMenuEmpresa->setObjectName("btnMenuEmpresa");
  btnMenuEmpresa->setText("Empresas");
  btnMenuEmpresa->setToolTip(QString::fromUtf8("Empresas Disponíveis"));
  btnMenuEmpresa->setCursor(Qt::PointingHandCursor);
  cab->addWidget(lblTituloEmpresaAtiva, 1);
  cab->addWidget(btnMenuEmpresa);
  direita->addLayout(cab);
  direita->addWidget(lblEmpresaAtiva);
  connect(btnMenuEmpresa, &QToolButton::clicked, this, &TfrmPrincipal::AbreMenuEmpresa);

  auto* grade = new QGridLayout;
  grade->setSpacing(12);
  // The six tiles, in the order a refresh reads them.
  const struct {
    // References, so the loop below writes each created tile and value label straight into the
    // window's members.
    QFrame*& rec;
    const char* nome;
    const char* titulo;
    const char* legenda;
    QLabel*& valor;
    const char* nomeValor;
  } tiles[] = {
      {recDataUltimaConsulta, "recDataUltimaConsulta", "Ultima consulta", "Data", lblDataUltimaConsulta,
       "lblDataUltimaConsulta"},
      {recNotasSemManifestar, "recNotasSemManifestar", "Sem manifestar", "Notas", lblNumSemManifestacao,
       "lblNumSemManifestacao"},
      {recQuantidadeNFeEntradaMes, "recQuantidadeNFeEntradaMes", "NF-e Entrada no mês", "Quantidade",
       lblQtdeNFeEntradaMes, "lblQtdeNFeEntradaMes"},
      {recQtdeCTeEntrada, "recQtdeCTeEntrada", "CT-e Entrada no mês", "Quantidade", lblQtdeCTeEntradaMes,
       "lblQtdeCTeEntradaMes"},
      {recQtdeNFsaidas, "recQtdeNFsaidas", "NF-e Saída no mês", "Quantidade", lblQtdeNFeSaidaMes,
       "lblQtdeNFeSaidaMes"},
      {recUltimaNotaSaida, "recUltimaNotaSaida", "NF-e Saída Integrada", "Última ", lblUltimaNFSaidaIntegrada,
       "lblUltimaNFSaidaIntegrada"},
  };
  // Two tiles per row: posicao 0 to 5 gives rows 0,0,1,1,2,2 and columns 0,1,0,1,0,1; the fifth
  // tile (posicao 4) lands at row 2, column 0.
  int posicao = 0;
  for (const auto& t : tiles) {
    t.rec = CriaTile(this, t.nome, t.titulo, t.legenda, t.valor, t.nomeValor);
    grade->addWidget(t.rec, posicao / 2, posicao % 2);
    ++posicao;
  }
  // The widget's own style sheet overrides the 20pt of the valorTile class, so the date shows at
  // 13pt.
  lblDataUltimaConsulta->setStyleSheet("font-size: 13pt;");
  direita->addLayout(grade);

  lblCertificadoVencendo = new QLabel(this);
  lblCertificadoVencendo->setObjectName("lblCertificadoVencendo");
  lblDataVencCertificado = new QLabel(this);
  lblDataVencCertificado->setObjectName("lblDataVencCertificado");
  lblRelogio = new QLabel(this);
  lblRelogio->setObjectName("lblRelogio");
  lblRelogio->setWordWrap(true);
  // Shows how the last DF-e consult ended; hidden until SituacaoConsultaDFe gets a non-empty text.
  lblSituacaoConsulta = new QLabel(this);
  lblSituacaoConsulta->setObjectName("lblSituacaoConsulta");
  lblSituacaoConsulta->setWordWrap(true);
  lblSituacaoConsulta->setTextInteractionFlags(Qt::TextSelectableByMouse);
  lblSituacaoConsulta->hide();
  direita->addWidget(lblCertificadoVencendo);
  direita->addWidget(lblDataVencCertificado);
  direita->addWidget(lblRelogio);
  direita->addWidget(lblSituacaoConsulta);
  direita->addStretch();
  auto* icones = new QHBoxLayout;
  icones->addStretch();
  imgTeamviewer = new QLabel("TV", this);
  imgTeamviewer->setObjectName("imgTeamviewer");
  imgTeamviewer->setToolTip("Suporte remoto");
  imgAjuda = new QLabel("?", this);
  imgAjuda->setObjectName("imgAjuda");
  // The icons are labels, so their clicks come through eventFilter, which runs the handlers inside
  // ui::Tratando.
  for (auto* l : {imgTeamviewer, imgAjuda}) {
    l->setFixedSize(32, 32);
    l->setAlignment(Qt::AlignCenter);
    l->setCursor(Qt::PointingHandCursor);
    l->installEventFilter(this);
  }
  icones->addWidget(imgTeamviewer);
  icones->addWidget(imgAjuda);
  direita->addLayout(icones);
  auto* colunaDireita = new QWidget(this);
  colunaDireita->setLayout(direita);
  colunaDireita->setFixedWidth(460);
  corpo->addWidget(colunaDireita);

  // Footer.
  auto* rodape = new QFrame(this);
  rodape->setObjectName("rodape");
  auto* hr = new QHBoxLayout(rodape);
  hr->setContentsMargins(16, 4, 16, 4);
  lblCopyright = new QLabel(rodape);
  lblCopyright->setObjectName("lblCopyright");
  lblVersao = new QLabel(rodape);
  lblVersao->setObjectName("lblVersao");
  hr->addWidget(lblCopyright);
  hr->addStretch();
  hr->addWidget(lblVersao);
  raiz->addWidget(rodape);

  // The company drawer slides in over the right side of the window.
  MultiView1 = new QFrame(this);
  MultiView1->setObjectName("MultiView1");
  auto* vg = new QVBoxLayout(MultiView1);
  vg->setContentsMargins(0, 0, 0, 0);
  auto* tituloGaveta = new QLabel(QString::fromUtf8("Empresas Disponíveis"), MultiView1);
  tituloGaveta->setObjectName("tituloGaveta");
  vg->addWidget(tituloGaveta);
  edtBuscaEmpresa = new QLineEdit(MultiView1);
  edtBuscaEmpresa->setObjectName("edtBuscaEmpresa");
  edtBuscaEmpresa->setPlaceholderText("Pesquisar");
  edtBuscaEmpresa->setClearButtonEnabled(true);
  vg->addWidget(edtBuscaEmpresa);
  ListViewEmpresa = new QListWidget(MultiView1);
  ListViewEmpresa->setObjectName("ListViewEmpresa");
  vg->addWidget(ListViewEmpresa, 1);
  MultiView1->hide();
  connect(edtBuscaEmpresa, &QLineEdit::textChanged, this, &TfrmPrincipal::FiltraEmpresas);
  // A single click only selects the row (acessorio false makes ListViewEmpresaItemClickEx return
  // after setCurrentRow).
  connect(ListViewEmpresa, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { ListViewEmpresaItemClickEx(ListViewEmpresa->row(item), false); });
  // A double-click on a row activates its company like its arrow does.
  connect(ListViewEmpresa, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { ListViewEmpresaItemClickEx(ListViewEmpresa->row(item), true); });
  // Enter on the list activates the selected row; Esc closes the drawer.
  for (QWidget* w : std::initializer_list<QWidget*>{MultiView1, edtBuscaEmpresa, ListViewEmpresa})
    w->installEventFilter(this);
  // The window's own events go to eventFilter too, where a mouse press on the window closes the
  // open drawer.
  installEventFilter(this);

  // Over everything, hidden but while the configuration window is open.
  recExibeFundo = new QWidget(this);
  recExibeFundo->setObjectName("recExibeFundo");
  recExibeFundo->setAttribute(Qt::WA_StyledBackground);
  recExibeFundo->setStyleSheet("QWidget#recExibeFundo { background: rgba(7, 7, 7, 180); }");
  recExibeFundo->hide();

  // The first tick comes after 100 ms; TimerDadosEmpresaTimer then stretches the interval to 60000
  // ms.
  TimerDadosEmpresa = new QTimer(this);
  TimerDadosEmpresa->setObjectName("TimerDadosEmpresa");
  TimerDadosEmpresa->setInterval(100);
  connect(TimerDadosEmpresa, &QTimer::timeout, this, &TfrmPrincipal::TimerDadosEmpresaTimer);
  // Single shot: FormShow starts it when exactly one company was loaded, and its tick draws the
  // header after the event loop turns.
  TimerAtivaUmaEmpresa = new QTimer(this);
  TimerAtivaUmaEmpresa->setObjectName("TimerAtivaUmaEmpresa");
  TimerAtivaUmaEmpresa->setSingleShot(true);
  TimerAtivaUmaEmpresa->setInterval(10);
  connect(TimerAtivaUmaEmpresa, &QTimer::timeout, this, &TfrmPrincipal::TimerAtivaUmaEmpresaTimer);
}

// Same order as the tile table and as TValoresPainel; InicioAtualizacao puts one loading panel
// over each.
std::vector<QFrame*> TfrmPrincipal::Tiles() const {
  return {recDataUltimaConsulta, recNotasSemManifestar, recQuantidadeNFeEntradaMes,
          recQtdeCTeEntrada,     recQtdeNFsaidas,       recUltimaNotaSaida};
}

// Clears the certificate warning and the two busy flags, then sets the menu for the user already
// logged in.
void TfrmPrincipal::FormCreate() {
  lblCertificadoVencendo->clear();
  lblDataVencCertificado->clear();
  FConsultaNotas = false;
  controle_.CopiandoXML = false;
  PreparaUsuario();
}

// The cost-centre button shows only for a UsuarioClientePelm user; with no DadosBasicos every tile
// gets the default-constructed permissions.
void TfrmPrincipal::PreparaUsuario() {
  const bool cliente = DadosBasicos && DadosBasicos->UsuarioClientePelm;
  btnCentroCusto->setVisible(cliente);
  AplicaPermissoes(DadosBasicos ? PermissoesIniciais(*DadosBasicos) : TPermissoesMenu{});
}

// FormShow runs only while no company is active, so a show with a company active does not reset
// the window; with no DadosBasicos nothing runs.
void TfrmPrincipal::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (DadosBasicos && DadosBasicos->EmpresaAtivaID.empty()) FormShow();
}

// Dereferences DadosBasicos (user name, TLS choice), so it must be set before the call; showEvent
// checks it.
void TfrmPrincipal::FormShow() {
  // The window serves every login of the program's life: a user change
  // stopped its work and left nothing of the previous user on it.
  encerrado_ = false;
  painel_.Retoma();
  controle_.CopiandoXML = false;
  MultiView1->hide();
  edtBuscaEmpresa->clear();
  // The tiles and the cost-centre tile follow the user who logged in.
  PreparaUsuario();
  LimpaPainel();
  ListBoxNotasPendentes->clear();
  ListBoxNotasPendentes->setVisible(false);
  lblInfoDownload->setVisible(true);
  lblCertificadoVencendo->clear();
  lblDataVencCertificado->clear();
  lblTituloEmpresaAtiva->setText(QString::fromUtf8("Nenhuma Empresa Ativa !"));
  imgAjuda->setToolTip(QString::fromUtf8("Clique para abrir manual do usuário."));
  lblVersao->setText(QString::fromUtf8("Versão [") + Q(TextoVersaoPrincipal()) + "]");
  lblUsuario->setText(Q(DadosBasicos->UsuarioLogadoNome));
  lblCopyright->setText(QString::fromUtf8(Copyright));
  // The avatar shows the first letter of the user's name in upper case.
  if (auto* icone = findChild<QLabel*>("iconeUsuario"))
    icone->setText(lblUsuario->text().left(1).toUpper());
  LimpaEmpresaAtiva();
  DadosBasicos->TypeTLS = EscolheTLS();
  CarregaEmpresas();
  // CarregaEmpresas has already activated the only company; the timer draws its header on the next
  // turn of the event loop.
  if (controle_.ListaEmpresas.size() == 1) TimerAtivaUmaEmpresa->start();
}

// On a load failure the drawer is refilled from whatever the table holds (nothing when it is
// inactive) and the exception is reported. With exactly one company, row 0 is activated on the UI
// thread, the dashboard timer starts and the supplier XML copy begins.
void TfrmPrincipal::CarregaEmpresas() {
  try {
    controle_.CarregaEmpresas();
  } catch (...) {
    // The drawer stays empty and the user reads why.
    PreencheListaEmpresas();
    ui::HandleException(std::current_exception());
    return;
  }
  PreencheListaEmpresas();
  if (controle_.ListaEmpresas.size() != 1) return;
  TEmpresaLinha empresa;
  if (!controle_.Linha(0, empresa)) return;
  empresaAtiva_ = empresa;
  controle_.AtivaEmpresa(empresa, *this);
  TimerDadosEmpresa->start();
  CopiaXMLFornecedor();
}

// Copies only when a supplier XML folder is configured, for the active company.
void TfrmPrincipal::CopiaXMLFornecedor() {
  if (!DadosBasicos || DadosBasicos->COnfigPathXMLFornecedor.empty()) return;
  copiaXML_.Inicia(DadosBasicos->COnfigPathXMLFornecedor, DadosBasicos->EmpresaAtivaID);
}

// One row per table record; SetRecNo counts from 1, hence i + 1. Each arrow's lambda holds the
// item and looks its row up at click time. After filling, the table returns to its first record
// and the current search text is applied again, so a refill keeps the filter.
void TfrmPrincipal::PreencheListaEmpresas() {
  ListViewEmpresa->clear();
  auto& t = controle_.tbEmpresas;
  if (!t.Active()) return;
  for (int i = 0; i < t.RecordCount(); ++i) {
    t.SetRecNo(i + 1);
    auto* item = new QListWidgetItem(ListViewEmpresa);
    item->setSizeHint(QSize(kLarguraGaveta - 30, 55));
    auto* w = new TItemEmpresa(t.FieldByName("EMP_RAZAO").AsString(), t.FieldByName("EMP_CNPJ").AsString(),
                               t.FieldByName("MI_NOME").AsString(), ListViewEmpresa);
    ListViewEmpresa->setItemWidget(item, w);
    connect(w->Acessorio, &QToolButton::clicked, this,
            [this, item] { ListViewEmpresaItemClickEx(ListViewEmpresa->row(item), true); });
  }
  if (t.RecordCount() > 0) t.First();
  FiltraEmpresas(edtBuscaEmpresa->text());
}

// A row stays visible when the text is empty or is found, ignoring case, in its razão, the
// MascaraCNPJ form of the CNPJ, the raw CNPJ or the municipality joined by spaces. Rows and
// records are paired by index, so the loop stops at the shorter of the two.
void TfrmPrincipal::FiltraEmpresas(const QString& texto) {
  auto& t = controle_.tbEmpresas;
  for (int i = 0; i < ListViewEmpresa->count() && i < t.RecordCount(); ++i) {
    const QString linha = Q(t.CellText(i, t.FieldByName("EMP_RAZAO").Index())) + " " +
                          Q(TCNUtils::MascaraCNPJ(t.CellText(i, t.FieldByName("EMP_CNPJ").Index()), true)) + " " +
                          Q(t.CellText(i, t.FieldByName("EMP_CNPJ").Index())) + " " +
                          Q(t.CellText(i, t.FieldByName("MI_NOME").Index()));
    ListViewEmpresa->item(i)->setHidden(!texto.isEmpty() && !linha.contains(texto, Qt::CaseInsensitive));
  }
}

// An index out of range is ignored; any click selects the row, but only the arrow, a double-click
// or Enter (acessorio true) activates. A running XML copy refuses with a warning. The first
// callback stops the dashboard timer, clears the previous company's header and counters and
// records the new company; the second draws header and certificate, restarts the timer and starts
// the XML copy.
void TfrmPrincipal::ListViewEmpresaItemClickEx(int ItemIndex, bool acessorio) {
  if (ItemIndex < 0 || ItemIndex >= ListViewEmpresa->count()) return;
  ListViewEmpresa->setCurrentRow(ItemIndex);
  TEmpresaLinha empresa;
  if (!controle_.Linha(ItemIndex, empresa) || !acessorio) return;
  if (controle_.CopiandoXML) {
    ui::Dialogs::MessageDlg(
        "Processamento de cópia do xml, está em processamento. Tente novamente, dentro de alguns minutos!",
        ui::TMsgDlgType::mtWarning, {ui::TMsgDlgBtn::mbOK});
    return;
  }
  if (controle_.Ativando()) return;  // the activation already running ends first
  MultiView1->hide();
  controle_.AtivaEmpresaEmSegundoPlano(
      empresa, *this,
      [this, empresa] {
        TimerDadosEmpresa->stop();
        LimpaEmpresaAtiva();
        LimpaPainel();
        lblTituloEmpresaAtiva->setVisible(true);
        lblEmpresaAtiva->setVisible(true);
        empresaAtiva_ = empresa;
      },
      [this] {
        CabecalhoECertificado();
        TimerDadosEmpresa->start();
        CopiaXMLFornecedor();
      });
}

// The drawer fills the right edge at full height and is raised over the rest; the list gets focus
// so Enter and Esc reach eventFilter. MultiView1Shown may hide it again at once.
void TfrmPrincipal::AbreMenuEmpresa() {
  MultiView1->setGeometry(width() - kLarguraGaveta, 0, kLarguraGaveta, height());
  MultiView1->show();
  MultiView1->raise();
  ListViewEmpresa->setFocus();
  MultiView1Shown();
}

// While FConsultaNotas is set the drawer is refused: a warning, then it is hidden.
void TfrmPrincipal::MultiView1Shown() {
  if (!FConsultaNotas) return;
  ui::Dialogs::MessageDlg(
      "Não é possível trocar a empresa, enquanto há um processo de consulta sendo realizado.\rAguarde a finalização "
      "do processo para trocar de empresa.",
      ui::TMsgDlgType::mtWarning, {ui::TMsgDlgBtn::mbOK});
  MultiView1->hide();
}

// Draws the header and certificate warning of the company that CarregaEmpresas activated.
void TfrmPrincipal::TimerAtivaUmaEmpresaTimer() {
  TimerAtivaUmaEmpresa->stop();
  CabecalhoECertificado();
  lblEmpresaAtiva->setVisible(true);
}

// The title is always refreshed; the company text turns each "\r\n" into "\n" for the label.
void TfrmPrincipal::CabecalhoECertificado() {
  if (!DadosBasicos) return;
  lblTituloEmpresaAtiva->setText(Q(TituloEmpresaAtiva(*DadosBasicos)));
  if (DadosBasicos->EmpresaAtivaID.empty()) {
    // An activation that failed: no header and no certificate warning.
    LimpaEmpresaAtiva();
    lblCertificadoVencendo->clear();
    lblDataVencCertificado->clear();
    return;
  }
  lblEmpresaAtiva->setText(Q(TextoEmpresaAtiva(*DadosBasicos)).replace("\r\n", "\n"));
  lblEmpresaAtiva->setVisible(true);
  MostraAvisoCertificado();
}

void TfrmPrincipal::MostraAvisoCertificado() {
  // By the authority's time once a consult has heard it (a wrong clock of
  // this computer does not hide an expired certificate).
  const auto aviso = AvisoCertificado(empresaAtiva_.EMP_DATA_VENC_CERT, download::RelogioDoPrograma().Agora());
  // Both labels get the texts of AvisoCertificado; an empty text clears the label.
  lblCertificadoVencendo->setText(Q(aviso.Texto));
  lblDataVencCertificado->setText(Q(aviso.Data));
}

// The certificate warning is recomputed on each clock notice, since it is measured by the
// program's clock, but only while a company is active.
void TfrmPrincipal::AvisoRelogio(const std::string& texto) {
  lblRelogio->setText(Q(texto));
  if (DadosBasicos && !DadosBasicos->EmpresaAtivaID.empty()) MostraAvisoCertificado();
}

// The label hides itself for an empty text.
void TfrmPrincipal::SituacaoConsultaDFe(const std::string& texto) {
  lblSituacaoConsulta->setText(Q(texto));
  lblSituacaoConsulta->setVisible(!texto.empty());
}

void TfrmPrincipal::LimpaEmpresaAtiva() {
  lblEmpresaAtiva->setVisible(false);
  lblEmpresaAtiva->clear();
}

// The 100 ms interval makes the first dashboard tick after the activation come quickly; the
// pending list is hidden until a run fills it.
void TfrmPrincipal::PreparaAtivacao() {
  // Until the activation ends no company is active: no tile of the previous
  // one stays open.
  AtualizaPermissoes();
  lblTituloEmpresaAtiva->setText(Q(TituloEmpresaAtiva(*DadosBasicos)));
  LimpaEmpresaAtiva();
  TimerDadosEmpresa->setInterval(100);
  ListBoxNotasPendentes->setVisible(false);
  lblInfoDownload->setVisible(true);
  lblCertificadoVencendo->clear();
  lblDataVencCertificado->clear();
  // How the last company's consult ended is no news of this one.
  SituacaoConsultaDFe("");
}

// Kept in permissoes_ so SetJanelaDoMenu can apply them again when a window is registered.
void TfrmPrincipal::AplicaPermissoes(const TPermissoesMenu& p) {
  permissoes_ = p;
  // A tile whose window is not part of the program stays disabled.
  for (const auto& t : DefinicoesTelas()) Botao(t.Tela)->setEnabled(p[t.Tela] && JanelaDoMenu(t.Tela).Registrada());
}

QPushButton* TfrmPrincipal::Botao(TTela tela) const { return this->*kBotoes[Indice(tela)]; }

// The window being replaced is freed first (when it has a Libera); permissions are reapplied so
// the button follows the new window's registration.
void TfrmPrincipal::SetJanelaDoMenu(TTela tela, TJanelaDoMenu janela) {
  auto& atual = janelas_[Indice(tela)];
  if (atual.Libera) atual.Libera();
  atual = std::move(janela);
  AplicaPermissoes(permissoes_);
}

// Sized to the window on every call and raised so it covers all siblings; resizeEvent keeps the
// size while it is visible.
void TfrmPrincipal::MostraFundo(bool visivel) {
  recExibeFundo->setGeometry(rect());
  recExibeFundo->setVisible(visivel);
  if (visivel) recExibeFundo->raise();
}

// With no active company the initial permissions apply, otherwise those of the user's profile for
// that company.
void TfrmPrincipal::AtualizaPermissoes() {
  if (!DadosBasicos) return;
  AplicaPermissoes(DadosBasicos->EmpresaAtivaID.empty() ? PermissoesIniciais(*DadosBasicos)
                                                        : PermissoesMenu(*DadosBasicos, PerfilUsuario.get()));
}

void TfrmPrincipal::FalhaAtivacao(const std::string& mensagem) {
  ui::Dialogs::MessageDlg(mensagem, ui::TMsgDlgType::mtWarning, {ui::TMsgDlgBtn::mbOK});
}

void TfrmPrincipal::LimpaLogConsulta() {
  if (LimpaMemoConsulta) LimpaMemoConsulta();
}

void TfrmPrincipal::MostraComunicado(const std::string& texto, int cmempId) {
  if (abreComunicado_) abreComunicado_(texto, cmempId);
}

std::string TfrmPrincipal::EmpresaAtiva() const { return DadosBasicos ? DadosBasicos->EmpresaAtivaID : std::string(); }

void TfrmPrincipal::TimerDadosEmpresaTimer() {
  // A run still in progress keeps the tick from starting another; the
  // 100 ms interval then stays, so the refresh follows as soon as it ends.
  if (painel_.AtualizandoPainel) return;
  // Recorded before the run starts, so the UI steps can compare it with the company active when
  // they arrive.
  empresaDaExecucao_ = EmpresaAtiva();
  painel_.AtualizaPainelInformacoes(empresaDaExecucao_, *this);
  // Only the fast first tick is stretched: 100 ms becomes 60000 ms, and an interval already above
  // 100 stays as it is.
  if (TimerDadosEmpresa->interval() <= 100) TimerDadosEmpresa->setInterval(60000);
}

// Acts only when the timer is stopped (AbreTela stopped it for a non-modal window); a counter of 6
// asks the next run to reload the pending list, and the timer restarts with a 100 ms tick.
void TfrmPrincipal::ConsultaDFeFechada() {
  if (TimerDadosEmpresa->isActive()) return;
  TimerDadosEmpresa->setInterval(100);
  painel_.ContadorAtualizacaoPainel = 6;
  TimerDadosEmpresa->start();
}

// Only while the timer runs: the next tick comes in 100 ms and reloads the pending list; a stopped
// timer stays stopped.
void TfrmPrincipal::AtualizaPainelEmBreve() {
  if (!TimerDadosEmpresa->isActive()) return;
  painel_.ContadorAtualizacaoPainel = 6;
  TimerDadosEmpresa->setInterval(100);
}

// Every counter shows "-" until a run of the new company brings its values.
void TfrmPrincipal::LimpaPainel() {
  for (auto* l : {lblDataUltimaConsulta, lblNumSemManifestacao, lblQtdeNFeEntradaMes, lblQtdeCTeEntradaMes,
                  lblQtdeNFeSaidaMes, lblUltimaNFSaidaIntegrada})
    l->setText("-");
}

// One loading panel per tile, owned by paineisCarregando_; clearing first frees panels a previous
// run left. MostraValores and EncerraTrabalhos free them.
void TfrmPrincipal::InicioAtualizacao(bool ocultaLista) {
  paineisCarregando_.clear();
  for (auto* tile : Tiles()) {
    auto painel = std::make_unique<ui::TLoadingPanel>(tile);
    painel->Show("");
    paineisCarregando_.push_back(std::move(painel));
  }
  if (ocultaLista) {
    ListBoxNotasPendentes->setVisible(false);
    lblInfoDownload->setVisible(true);
  }
}

// The panels are freed before the company check, so a run of a previous company still leaves no
// panel behind.
void TfrmPrincipal::MostraValores(const TValoresPainel& v) {
  paineisCarregando_.clear();
  // Values of a company that is no longer the active one are dropped.
  if (empresaDaExecucao_ != EmpresaAtiva()) return;
  lblDataUltimaConsulta->setText(Q(v.F_DataUltimaConsulta));
  lblNumSemManifestacao->setText(Q(v.F_NotasSemManifestar));
  lblQtdeNFeEntradaMes->setText(Q(v.F_QtdeNFeEntradaMes));
  lblQtdeCTeEntradaMes->setText(Q(v.F_QtdeCTeEntradaMes));
  lblQtdeNFeSaidaMes->setText(Q(v.F_QtdeNFeSaidaMes));
  lblUltimaNFSaidaIntegrada->setText(Q(v.F_UltNFeSaidaIntegrada));
}

// Updates stay off while the cards are added and come back on in FimListaPendentes.
void TfrmPrincipal::InicioListaPendentes() {
  ListBoxNotasPendentes->clear();
  ListBoxNotasPendentes->setVisible(false);
  lblInfoDownload->setVisible(true);
  ListBoxNotasPendentes->setUpdatesEnabled(false);
}

// Items of a company no longer active are dropped. A card's item is enabled but not selectable and
// keeps its position under Qt::UserRole; the company id goes through atoi, so a text that is not a
// number gives 0. A recording time of 0 shows an empty date, any other time as dd/mm/yyyy.
void TfrmPrincipal::AdicionaNotaPendente(int posicao, const std::string& idEmpresa, const std::string& chave,
                                         const std::string& fornecedor, platform::TDateTime gravacao) {
  if (empresaDaExecucao_ != EmpresaAtiva()) return;
  auto* item = new QListWidgetItem(ListBoxNotasPendentes);
  item->setFlags(Qt::ItemIsEnabled);
  item->setData(Qt::UserRole, posicao);
  auto* card = new TFrameNotasPendentes(ListBoxNotasPendentes);
  card->Preenche(std::atoi(idEmpresa.c_str()), posicao, chave, fornecedor,
                 gravacao == 0 ? std::string() : platform::FormatDateTime("dd/mm/yyyy", gravacao));
  card->OnClick = [this](TFrameNotasPendentes* c) { NotasPendentesOnClick(c); };
  card->OnChaveClick = [this](TFrameNotasPendentes* c) { lblChaveNFeOnClick(c); };
  card->OnBarraClick = [this](TFrameNotasPendentes* c) { ExcluiNotaPendenteOnClick(c); };
  ListBoxNotasPendentes->setItemWidget(item, card);
  AjustaAlturaCartao(item);
}

// Width: viewport width less the spacing on both sides, at least 200; height: heightForWidth when
// the card supports it, else its size hint, at least 62. Viewport 500 and spacing 5 give 490; a
// card asking 48 gets 62.
void TfrmPrincipal::AjustaAlturaCartao(QListWidgetItem* item) {
  auto* card = ListBoxNotasPendentes->itemWidget(item);
  if (!card) return;
  const int largura = std::max(200, ListBoxNotasPendentes->viewport()->width() - 2 * ListBoxNotasPendentes->spacing());
  const int altura = card->hasHeightForWidth() ? card->heightForWidth(largura) : card->sizeHint().height();
  item->setSizeHint(QSize(largura, std::max(62, altura)));
}

// Which of list and label shows depends on the item count alone. A failure text sets the falha
// property; unpolish and polish make the style sheet read it again, turning the label red.
void TfrmPrincipal::FimListaPendentes(const std::string& falha) {
  const bool temItens = ListBoxNotasPendentes->count() > 0;
  lblInfoDownload->setText(falha.empty() ? QString::fromUtf8(kSemPendentes) : Q(falha));
  lblInfoDownload->setProperty("falha", !falha.empty());
  lblInfoDownload->style()->unpolish(lblInfoDownload);
  lblInfoDownload->style()->polish(lblInfoDownload);
  ListBoxNotasPendentes->setVisible(temItens);
  lblInfoDownload->setVisible(!temItens);
  ListBoxNotasPendentes->setUpdatesEnabled(true);
}

// Only item widgets that are TFrameNotasPendentes are returned, in list order.
std::vector<TFrameNotasPendentes*> TfrmPrincipal::Cartoes() const {
  std::vector<TFrameNotasPendentes*> out;
  for (int i = 0; i < ListBoxNotasPendentes->count(); ++i)
    if (auto* c = qobject_cast<TFrameNotasPendentes*>(
            ListBoxNotasPendentes->itemWidget(ListBoxNotasPendentes->item(i))))
      out.push_back(c);
  return out;
}

// Only the clicked card stays highlighted.
void TfrmPrincipal::NotasPendentesOnClick(TFrameNotasPendentes* card) {
  for (auto* c : Cartoes()) c->Destaca(c == card);
}

// Every card with the same key is highlighted; the key is copied and confirmed only when the
// clipboard is available.
void TfrmPrincipal::lblChaveNFeOnClick(TFrameNotasPendentes* card) {
  const std::string chave = card->Chave();
  for (auto* c : Cartoes()) c->Destaca(c->Chave() == chave);
  if (QClipboard* area = QGuiApplication::clipboard()) {
    area->setText(Q(chave));
    ui::Dialogs::ShowMessage("Chave copiada para àrea de transferência!");
  }
}

// The card is looked up by position (the last match wins). The deletion runs on the UI thread. A
// confirmed deletion is announced; a failure with a reply is reported as an exception; no deletion
// and no reply stays silent. Then a refresh is asked for at once; when it does not start (a run in
// progress or no company) and the timer runs, its next tick comes in 100 ms.
void TfrmPrincipal::ExcluiNotaPendenteOnClick(TFrameNotasPendentes* barra) {
  for (auto* c : Cartoes()) c->Destaca(false);
  TFrameNotasPendentes* card = nullptr;
  for (auto* c : Cartoes())
    if (c->Posicao() == barra->Posicao()) card = c;
  if (!card) return;
  const std::string chave = card->Chave();
  const std::string empresa = std::to_string(card->IdEmpresa());
  if (ui::Dialogs::MessageDlg("Deseja realmente excluir o registro da nota? \r" + chave,
                              ui::TMsgDlgType::mtConfirmation,
                              {ui::TMsgDlgBtn::mbYes, ui::TMsgDlgBtn::mbNo}) != ui::TModalResult::mrYes)
    return;
  const auto r = painel_.ExcluiNotaPendente(chave, empresa);
  if (r.Excluido)
    ui::Dialogs::ShowMessage("REGISTRO EXCLUÍDO COM SUCESSO!");
  else if (!r.Resposta.empty())
    ui::HandleException(std::make_exception_ptr(EVORuException("Erro ao excluir registro. " + r.Resposta)));
  // Reload the list at once, or right after the run in progress.
  painel_.SolicitaRecargaLista();
  empresaDaExecucao_ = EmpresaAtiva();
  if (!painel_.AtualizaPainelInformacoes(empresaDaExecucao_, *this) && TimerDadosEmpresa->isActive())
    TimerDadosEmpresa->setInterval(100);
}

// An unregistered window opens nothing; a refusal is thrown for ui::Tratando to show. A window
// marked ParaPainel stops the dashboard, and ExibeFundo dims the window while it is open. `depois`
// holds def and janela by reference and runs once, on success or failure.
void TfrmPrincipal::AbreTela(TTela tela) {
  const TDefinicaoTela& def = DefinicaoTela(tela);
  TJanelaDoMenu& janela = janelas_[Indice(tela)];
  if (!janela.Registrada()) return;
  const std::string recusa = RecusaAbertura(tela, DadosBasicos.get(), PerfilUsuario.get());
  if (!recusa.empty()) throw EVORuException(recusa);
  const bool modal = def.Modalidade == TModalidade::Modal;
  if (def.ParaPainel) TimerDadosEmpresa->stop();
  if (def.ExibeFundo) MostraFundo(true);
  const auto depois = [&](bool falhou) {
    // A kept window that failed to open is freed: the next click makes it anew.
    if (def.Instancia == TInstancia::PorAbertura || falhou) janela.Libera();
    if (def.ExibeFundo) MostraFundo(false);
    // A window that hides this one may have done so before it failed.
    if (falhou && !isVisible()) show();
    if (!def.ParaPainel) return;
    if (modal) {
      // What the window changed (a manifest sent) shows on the dashboard at once.
      TimerDadosEmpresa->setInterval(100);
      TimerDadosEmpresa->start();
    } else if (falhou) {
      ConsultaDFeFechada();  // it never opened, so its closing will not restart the dashboard
    }
  };
  try {
    QWidget* w = janela.Obtem();
    if (auto* rodape = w->findChild<QLabel*>("lblCopyright")) rodape->setText(QString::fromUtf8(Copyright));
    janela.ChamaForm(*w, *DadosBasicos);
  } catch (const std::exception& e) {
    const std::string mensagem = e.what();
    depois(true);
    // Every failure is reported (a click that silently opens nothing helps nobody).
    throw EVORuException(def.Falha == TFalhaAbertura::PropagaComErro && mensagem.rfind("Erro. ", 0) != 0
                             ? "Erro. " + mensagem
                             : mensagem);
  }
  depois(false);
}

// saidaConfirmada_ is set across close() so closeEvent does not ask the windows a second time; it
// is cleared afterwards so a later close asks again.
void TfrmPrincipal::btnSairClick() {
  // The other windows are asked first: the company is kept when one stays.
  if (!ui::TForm::JanelasPermitemEncerrar()) return;
  if (DadosBasicos) DadosBasicos->EmpresaAtivaID.clear();
  saidaConfirmada_ = true;
  close();
  saidaConfirmada_ = false;
}

// trocandoUsuario_ is set across close(), so closeEvent asks nothing and FormClose does not end
// the program.
void TfrmPrincipal::Text2Click() {
  // The next user must not find this one's windows open: they close, after
  // asking about what they hold (an edit, a consult running).
  if (!ui::TForm::JanelasPermitemEncerrar()) return;
  ui::TForm::FechaJanelas();
  EncerraTrabalhos();
  lblCertificadoVencendo->clear();
  lblDataVencCertificado->clear();
  controle_.CopiandoXML = false;
  TrocaUsuario();
  // The window is hidden and kept for the next login; its closing steps run
  // but the program goes on with the login window.
  trocandoUsuario_ = true;
  close();
  trocandoUsuario_ = false;
}

// The manual is AppFolder/Manual/Ajuda.pdf; the error_code overload makes a filesystem error count
// as a missing file instead of throwing. The exception thrown reaches ui::Tratando through
// eventFilter.
void TfrmPrincipal::imgAjudaClick() {
  const auto manual = platform::AppFolder() / "Manual" / "Ajuda.pdf";
  std::error_code ec;
  if (!std::filesystem::is_regular_file(manual, ec))
    throw EVORuException("Manual do usuário não encontrado.\rProcurado em: " + manual.string());
  TCNUtils::OpenPDF(manual.string(), 1);
}

// When remote support cannot start, its reason is shown as information.
void TfrmPrincipal::imgTeamviewerClick() {
  std::string motivo;
  if (!platform::IniciaSuporteRemoto(&motivo)) ui::Dialogs::MessageDlg(motivo, ui::TMsgDlgType::mtInformation, {ui::TMsgDlgBtn::mbOK});
}

// encerrado_ makes it run once per login (FormShow clears it). The timers stop first so no new run
// begins; then the activation, the dashboard run and the XML copy are awaited in turn, each
// pumping events for up to 10 ms at a time so their hand-offs to the UI thread can finish. The
// loading panels are freed last.
void TfrmPrincipal::EncerraTrabalhos() {
  if (encerrado_) return;
  encerrado_ = true;
  TimerDadosEmpresa->stop();
  TimerAtivaUmaEmpresa->stop();
  copiaXML_.Interrompe();
  const auto processa = [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 10); };
  controle_.Aguarda(processa);
  painel_.Encerra(processa);
  copiaXML_.Aguarda(processa);
  paineisCarregando_.clear();
}

void TfrmPrincipal::closeEvent(QCloseEvent* e) {
  // The title bar's close ends the program as "Sair" does: the other windows
  // are asked first.
  if (!trocandoUsuario_ && !saidaConfirmada_ && !ui::TForm::JanelasPermitemEncerrar()) {
    // The close is refused and the window stays open with its work running.
    e->ignore();
    return;
  }
  FormClose();
  QWidget::closeEvent(e);
}

// Work ends before the profile and data are released, so no background task reads them after the
// reset.
void TfrmPrincipal::FormClose() {
  EncerraTrabalhos();
  PerfilUsuario.reset();
  DadosBasicos.reset();
  // As the program's main form, its closing ends the program (the download
  // window's consult is stopped on the way out), unless a user change hid it.
  if (!trocandoUsuario_) EncerraPrograma();
}

// The overlay and the open drawer follow the window's new size.
void TfrmPrincipal::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (recExibeFundo->isVisible()) recExibeFundo->setGeometry(rect());
  if (MultiView1->isVisible()) MultiView1->setGeometry(width() - kLarguraGaveta, 0, kLarguraGaveta, height());
}

bool TfrmPrincipal::eventFilter(QObject* o, QEvent* e) {
  // Returns false so the list still handles its own resize after the cards are resized.
  if (e->type() == QEvent::Resize && o == ListBoxNotasPendentes->viewport()) {
    for (int i = 0; i < ListBoxNotasPendentes->count(); ++i) AjustaAlturaCartao(ListBoxNotasPendentes->item(i));
    return false;
  }
  // Keys are taken only while the drawer is open and only from the drawer, its search field or its
  // list.
  if (e->type() == QEvent::KeyPress && MultiView1->isVisible() &&
      (o == MultiView1 || o == edtBuscaEmpresa || o == ListViewEmpresa)) {
    const int tecla = static_cast<QKeyEvent*>(e)->key();
    if (tecla == Qt::Key_Escape) {
      MultiView1->hide();
      return true;
    }
    if (o == ListViewEmpresa && (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) &&
        ListViewEmpresa->currentRow() >= 0) {
      ListViewEmpresaItemClickEx(ListViewEmpresa->currentRow(), true);
      return true;
    }
  }
  // Label clicks act on button release; a help or support failure is handled by ui::Tratando,
  // while the exit and user change run directly.
  if (e->type() == QEvent::MouseButtonRelease) {
    if (o == lblSair) {
      btnSairClick();
      return true;
    }
    if (o == Text2) {
      Text2Click();
      return true;
    }
    if (o == imgAjuda || o == imgTeamviewer) {
      ui::Tratando([this, o] { o == imgAjuda ? imgAjudaClick() : imgTeamviewerClick(); });
      return true;
    }
  }
  // A click outside the open drawer closes it.
  if (o == this && e->type() == QEvent::MouseButtonPress && MultiView1->isVisible()) MultiView1->hide();
  // Every event not handled above goes on to its target.
  return QWidget::eventFilter(o, e);
}

}  // namespace app
