/*
 * Builds and runs the window of issued NF-e and CT-e. A side menu switches the pages of a tab
 * widget with hidden tabs; each list page has a search bar over a grid bound to a table of
 * controle_, and a third page lists voided ranges from inutilizacao_. Searches, XML downloads,
 * DANFE requests, XML uploads and range changes run on tarefa_'s worker. Their filters and inputs
 * are read from the controls before the worker starts, and widget and table changes go back
 * through ui::Synchronize. Most handlers return at once while Ocupada() is true, the destructor
 * waits for the worker, and click errors reach the application's error display through Protege.
 */
#include "windows/manager/DFeEmitidos.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <filesystem>
#include <map>
#include <utility>

#include "platform/DateTime.h"
#include "server/CNUtils.h"
#include "server/LeituraLista.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/Entradas.h"
#include "ui/Icones.h"
#include "ui/JanelaDoPrograma.h"
#include "ui/Loading.h"
#include "ui/MemTableGridModel.h"
#include "ui/Synchronize.h"
#include "ui/Texto.h"
#include "ui/JanelaNaTela.h"

namespace manager {

namespace {

using ui::Q;
using ui::S;

// Toast colours as ARGB values: the text, then the failure and success backgrounds.
constexpr quint32 kFonteAviso = 0xFFF9F9F9;
constexpr quint32 kFundoFalha = 0xFFF83939;
constexpr quint32 kFundoSucesso = 0xFF06BE58;

// Selectors match object names and the "class" property, so the names set in FormCreate, the page
// builders and CriaPopups must stay in step with these rules.
const char* const kEstilo = R"(
QDialog#TfrmDFeEmitidos { background: #EEF2F8; }
QFrame#recMenu { background: #192845; }
QFrame#recMenu QPushButton { color: white; background: transparent; border: none; text-align: left;
  padding: 12px 12px; font-weight: bold; }
QFrame#recMenu QPushButton:checked { background: #395997; border-radius: 6px; }
QLabel#logoMenu { color: white; font-size: 18pt; font-weight: bold; padding: 8px 8px 18px 8px; }
QLabel#lblTitulo { color: #192845; font-size: 16pt; font-weight: bold; }
QLabel#lblEmpresaAtiva { color: #395997; font-size: 10pt; }
QLabel#lblCopyright { color: #6B7586; }
QFrame#barraPesquisa { background: #FFFFFF; border-radius: 8px; }
QFrame#barraPesquisa QLabel { color: #42506A; }
QPushButton[class="acao"] { min-height: 30px; padding: 0 16px; border-radius: 6px; background: #2F6FD0;
  color: white; font-weight: bold; border: none; }
QPushButton[class="acao"]:disabled { background: #AAB4C3; }
QPushButton#btnExcluirInutilizacao { background: #C8453C; }
QTableView { font-size: 9pt; background: #FFFFFF; alternate-background-color: #F3F6FB; border: 1px solid #D5DCE8;
  selection-background-color: #DCE6F7; selection-color: #192845; }
QHeaderView::section { background: #E4EAF4; color: #192845; border: none; border-right: 1px solid #D5DCE8;
  padding: 4px; font-weight: bold; }
QLabel#tituloFaixa { color: #192845; font-size: 13pt; font-weight: bold; }
QWidget#recFundo { background: rgba(32, 32, 32, 200); }
QFrame#PopupProgress { background: #FFFFFF; border-radius: 10px; }
QLabel#lblTituloProgress { color: #192845; }
)";

// The window's two pictures: the alert sign (note pending validation at the
// firm) and the check sign (note recorded by the firm).
QPixmap Icone(bool alerta, int lado) {
  return alerta ? ui::IconeAlerta(lado, QColor(0xF5, 0xA6, 0x23)) : ui::IconeCheck(lado, QColor(0x06, 0xBE, 0x58));
}

// A situation column: the stored code ("1", "2", "3") drawn as its word in
// bold, in black, red or grey.
class TDelegateSituacao : public QStyledItemDelegate {
 public:
  TDelegateSituacao(QStringList palavras, QObject* pai) : QStyledItemDelegate(pai), palavras_(std::move(palavras)) {}

 protected:
  // The stored text is trimmed and read as a number. Anything but 1, 2 or 3 keeps its own text and
  // style, including text that is no number and reads as 0. Code 2 becomes the second word, in the
  // second colour.
  void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override {
    QStyledItemDelegate::initStyleOption(o, i);
    static const QColor cores[] = {QColor::fromRgba(0xFF000000), QColor::fromRgba(0xFFDE250F),
                                   QColor::fromRgba(0xFF616161)};
    const int codigo = o->text.trimmed().toInt();
    if (codigo < 1 || codigo > 3) return;
    o->text = palavras_[codigo - 1];
    o->font.setBold(true);
    o->palette.setColor(QPalette::Text, cores[codigo - 1]);
    // Selected rows keep the same colour, so the state stays readable under the selection.
    o->palette.setColor(QPalette::HighlightedText, cores[codigo - 1]);
    o->features |= QStyleOptionViewItem::WrapText;
  }

 private:
  QStringList palavras_;
};

// The firm's state of a note: the alert picture for "P", the check for "C",
// in the cell's top-left 18 by 18 area.
class TDelegatePelm : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // The style draws the cell with its text removed, so the code letter never shows. The picture is
  // then drawn over it, 3 to the right and 6 down from the cell's top-left corner.
  void paint(QPainter* g, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem o(option);
    initStyleOption(&o, index);
    const QString codigo = o.text.trimmed();
    o.text.clear();
    // Falls back to the application style when the option carries no widget.
    QStyle* estilo = o.widget ? o.widget->style() : QApplication::style();
    estilo->drawControl(QStyle::CE_ItemViewItem, &o, g, o.widget);
    if (codigo != "P" && codigo != "C") return;
    g->drawPixmap(QRect(option.rect.topLeft() + QPoint(3, 6), QSize(18, 18)), Icone(codigo == "P", 18));
  }
};

QPushButton* BotaoAcao(const char* nome, const char* texto, QWidget* pai) {
  auto* b = new QPushButton(QString::fromUtf8(texto), pai);
  b->setObjectName(nome);
  b->setProperty("class", "acao");
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

QComboBox* Lista(const char* nome, const std::vector<std::string>& itens, const std::string& escolhido,
                 QWidget* pai) {
  auto* c = new QComboBox(pai);
  c->setObjectName(nome);
  for (const auto& i : itens) c->addItem(Q(i));
  // On a list that cannot be edited, setCurrentText selects only a matching item; otherwise the
  // first item added stays current.
  c->setCurrentText(Q(escolhido));
  return c;
}

QDateEdit* Data(const char* nome, QWidget* pai) {
  auto* d = new QDateEdit(pai);
  d->setObjectName(nome);
  d->setCalendarPopup(true);
  d->setDisplayFormat("dd/MM/yyyy");
  return d;
}

platform::TDateTime DataDe(const QDateEdit* d) {
  const QDate q = d->date();
  // Only the calendar date is kept; the time of day is 0.
  return platform::EncodeDate(q.year(), q.month(), q.day());
}

QDate QDataDe(platform::TDateTime t) {
  // The reverse of DataDe, dropping any time of day.
  return QDate(platform::YearOf(t), platform::MonthOf(t), platform::DayOf(t));
}

// Column widths of a grid, in column order; 0 hides the column (it keeps its place).
void Larguras(QTableView* grade, std::initializer_list<int> larguras) {
  // Columns beyond the list keep their widths. A hidden column keeps its model position, so
  // indexes used elsewhere stay valid.
  int c = 0;
  for (int l : larguras) {
    if (l == 0)
      grade->setColumnHidden(c, true);
    else
      grade->setColumnWidth(c, l);
    ++c;
  }
}

// Runs a click handler; what it raises goes to the application's error display.
template <class F>
void Protege(F&& f) {
  try {
    // Catches every exception, so a failing handler never throws out of the Qt slot.
    f();
  } catch (...) {
    ui::HandleException(std::current_exception());
  }
}

// Reads the ranges into `lida`; what made the read fail, for the caller to
// report once the window shows its list again (nullptr when it was read).
std::exception_ptr LeFaixas(const TNumeracaoInutilizada& inutilizacao, platform::TMemTable& lida) {
  try {
    // A false answer closes the table, which then holds no rows. An exception is kept rather than
    // raised, so the worker still reaches its Synchronize step.
    if (!inutilizacao.Carrega(lida)) lida.Close();
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

}  // namespace

// The upload's progress, handed to the UI thread.
class TfrmDFeEmitidos::TProgresso : public IProgressoUpload {
 public:
  explicit TProgresso(TfrmDFeEmitidos& janela) : janela_(janela) {}
  void Rotulo(const std::string& texto) override {
    // Called from the worker; the label changes on the UI thread through Synchronize.
    ui::Synchronize([&] { janela_.lblTituloProgress->setText(Q(texto)); });
  }
  void Avanca() override {
    // One step per call. The range was set to the file count before the upload began.
    ui::Synchronize([&] { janela_.ProgressBar->setValue(janela_.ProgressBar->value() + 1); });
  }

 private:
  TfrmDFeEmitidos& janela_;
};

TfrmDFeEmitidos::TfrmDFeEmitidos(TLigacaoPrincipalEmitidos principal, QWidget* parent)
    : ui::TForm(parent), principal_(std::move(principal)) {
  FormCreate();
}

TfrmDFeEmitidos::~TfrmDFeEmitidos() {
  // The worker hands its changes to this thread: keep serving them until it ends.
  interromperUpload_ = true;
  // The callback given to Aguarda processes events for at most 20 ms per call.
  tarefa_.Aguarda([] { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); });
  // Removes a loading overlay left shown by a task that was still running.
  ui::TLoading::Hide();
}

void TfrmDFeEmitidos::FormCreate() {
  setObjectName("TfrmDFeEmitidos");
  SetCaption("DF-e Emitidos");
  setStyleSheet(kEstilo);
  // The main window is hidden while this one is shown and comes back when it
  // closes: closing this one must never count as the program's last window.
  setAttribute(Qt::WA_QuitOnClose, false);
  ui::TamanhoInicial(*this, QSize(1280, 780));

  auto* raiz = new QHBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);

  // Side menu.
  recMenu = new QFrame(this);
  recMenu->setObjectName("recMenu");
  recMenu->setFixedWidth(230);
  auto* vm = new QVBoxLayout(recMenu);
  vm->setContentsMargins(10, 16, 10, 16);
  vm->setSpacing(4);
  auto* logo = new QLabel("Trelvano", recMenu);
  logo->setObjectName("logoMenu");
  vm->addWidget(logo);
  // Menu buttons are watched by eventFilter for their hover effect.
  auto menu = [&](QPushButton*& b, const char* nome, const char* texto) {
    b = new QPushButton(QString::fromUtf8(texto), recMenu);
    b->setObjectName(nome);
    b->setCursor(Qt::PointingHandCursor);
    b->installEventFilter(this);
    vm->addWidget(b);
  };
  menu(btnNFe, "btnNFe", "NF-e Emitidos");
  menu(btnCTe, "btnCTe", "CT-e Emitidos");
  menu(btnImportarXML, "btnImportarXML", "Importar XML (NF-e, CT-e)");
  menu(btnInutilizacao, "btnInutilizacao", "Inutilização NF-e");
  // Sair and the upload button are not checkable; MostraPagina keeps the checks of the three page
  // buttons in step.
  for (QPushButton* b : {btnNFe, btnCTe, btnInutilizacao}) b->setCheckable(true);
  // The upload and voided-range buttons exist with their pages but the window
  // keeps them hidden: neither is offered on the menu.
  btnImportarXML->setVisible(false);
  btnInutilizacao->setVisible(false);
  vm->addStretch();
  menu(btnSair, "btnSair", "Sair");
  raiz->addWidget(recMenu);

  // Body: title and company, the pages, the footer.
  auto* corpo = new QVBoxLayout;
  corpo->setContentsMargins(16, 12, 16, 8);
  corpo->setSpacing(8);
  lblTitulo = new QLabel(this);
  lblTitulo->setObjectName("lblTitulo");
  lblEmpresaAtiva = new QLabel(this);
  lblEmpresaAtiva->setObjectName("lblEmpresaAtiva");
  lblEmpresaAtiva->setTextFormat(Qt::PlainText);
  lblEmpresaAtiva->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  auto* cab = new QHBoxLayout;
  cab->addWidget(lblTitulo, 1);
  cab->addWidget(lblEmpresaAtiva);
  corpo->addLayout(cab);

  tbcPrincipal = new QTabWidget(this);
  tbcPrincipal->setObjectName("tbcPrincipal");
  // The pages are switched only by the menu, so the tab bar stays hidden.
  tbcPrincipal->tabBar()->hide();
  tbcPrincipal->setDocumentMode(true);
  // Built before being added: each builder also stores its controls into the window's members,
  // which the connects below rely on.
  tbNFe = CriaPaginaNFe();
  tbCTe = CriaPaginaCTe();
  tbInutilizacao = CriaPaginaInutilizacao();
  tbcPrincipal->addTab(tbNFe, "NF-e");
  tbcPrincipal->addTab(tbCTe, "CT-e");
  tbcPrincipal->addTab(tbInutilizacao, QString::fromUtf8("Inutilização"));
  corpo->addWidget(tbcPrincipal, 1);

  lblCopyright = new QLabel(this);
  lblCopyright->setObjectName("lblCopyright");
  lblCopyright->setAlignment(Qt::AlignCenter);
  corpo->addWidget(lblCopyright);
  raiz->addLayout(corpo, 1);

  // Run after the pages exist, since it binds their grids.
  ConfiguraGrades();
  CriaPopups();

  // Every click handler goes through Protege except the interrupt button's, which only sets a flag
  // and two widgets.
  connect(btnSair, &QPushButton::clicked, this, [this] { Protege([this] { btnSairClick(); }); });
  SetBotaoSair(btnSair);
  connect(btnNFe, &QPushButton::clicked, this, [this] { Protege([this] { btnNFeClick(); }); });
  connect(btnCTe, &QPushButton::clicked, this, [this] { Protege([this] { btnCTeClick(); }); });
  connect(btnImportarXML, &QPushButton::clicked, this, [this] { Protege([this] { btnImportarXMLClick(); }); });
  connect(btnInutilizacao, &QPushButton::clicked, this, [this] { Protege([this] { btnInutilizacaoClick(); }); });
  connect(btnPesquisaNFe, &QPushButton::clicked, this, [this] { Protege([this] { btnPesquisaNFeClick(); }); });
  // Enter in a search field runs the same search as its button.
  connect(edtPesquisaNFe, &QLineEdit::returnPressed, this, [this] { Protege([this] { btnPesquisaNFeClick(); }); });
  connect(btnPesquisaCTe, &QPushButton::clicked, this, [this] { Protege([this] { btnPesquisaCTeClick(); }); });
  connect(edtPesquisaCTe, &QLineEdit::returnPressed, this, [this] { Protege([this] { btnPesquisaCTeClick(); }); });
  connect(cbkTodos, &QCheckBox::clicked, this, [this] { Protege([this] { cbkTodosClick(); }); });
  connect(btnDownloadsXML, &QPushButton::clicked, this, [this] { Protege([this] { btnDownloadsXMLClick(); }); });
  connect(recImprimeDanfe, &QPushButton::clicked, this, [this] { Protege([this] { recImprimeDanfeClick(); }); });
  connect(btnAddInutilizacao, &QPushButton::clicked, this,
          [this] { Protege([this] { btnAddInutilizacaoClick(); }); });
  connect(btnExcluirInutilizacao, &QPushButton::clicked, this,
          [this] { Protege([this] { btnExcluirInutilizacaoClick(); }); });
  connect(cancelNumInut, &QPushButton::clicked, this, [this] { Protege([this] { cancelNumInutClick(); }); });
  connect(saveNumInut, &QPushButton::clicked, this, [this] { Protege([this] { saveNumInutClick(); }); });
  connect(btnInterromperUpload, &QPushButton::clicked, this, [this] { btnInterromperUploadClick(); });
  // Clicking an NF-e column header sorts the list by that column's field.
  connect(GridNFe->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int c) { Protege([this, c] { GridNFeHeaderClick(c); }); });
}

namespace {

// A page of the window: its search bar at the top and, below it, the list.
QWidget* Pagina(QWidget* pai, const char* nome, QFrame*& barra, QVBoxLayout*& v) {
  // The page's layout and bar come back through the reference parameters for the caller to fill.
  auto* pagina = new QWidget(pai);
  pagina->setObjectName(nome);
  v = new QVBoxLayout(pagina);
  v->setContentsMargins(0, 0, 0, 0);
  barra = new QFrame(pagina);
  barra->setObjectName("barraPesquisa");
  v->addWidget(barra);
  return pagina;
}

// The search row both list pages share: field, text, period, (situation),
// order and the search button.
struct TLinhaPesquisa {
  QComboBox* Campo;
  QLineEdit* Texto;
  QDateEdit* De;
  QDateEdit* Ate;
  // Stays null on the CT-e page, which has no situation list.
  QComboBox* Situacao = nullptr;
  QComboBox* Ordem;
  QPushButton* Botao;
};

TLinhaPesquisa LinhaPesquisa(QWidget* barra, QHBoxLayout* l, const std::string& sufixo, const char* nomeOrdem,
                             bool comSituacao) {
  // Object names are the base plus the suffix: "edtPesquisa" with "NFe" gives "edtPesquisaNFe".
  const auto nome = [&](const char* base) { return base + sufixo; };
  TLinhaPesquisa p;
  p.Campo = Lista(nome("edtCampoPesquisa").c_str(), kCamposPesquisa, kCamposPesquisa.front(), barra);
  p.Texto = new QLineEdit(barra);
  p.Texto->setObjectName(Q(nome("edtPesquisa")));
  p.Texto->setPlaceholderText("Pesquisar");
  p.Botao = BotaoAcao(nome("btnPesquisa").c_str(), "Pesquisar", barra);
  // The date edits follow their own names: edtDe and edtAte for the NF-e page, edtDeCTe and
  // edtAteCTe for the other.
  p.De = Data(sufixo == "NFe" ? "edtDe" : "edtDeCTe", barra);
  p.Ate = Data(sufixo == "NFe" ? "edtAte" : "edtAteCTe", barra);
  p.Ordem = Lista(nomeOrdem, kOrdens, "Data de Emissão", barra);
  l->addWidget(p.Campo);
  l->addWidget(p.Texto, 1);
  l->addWidget(new QLabel("De", barra));
  l->addWidget(p.De);
  l->addWidget(new QLabel(QString::fromUtf8("Até"), barra));
  l->addWidget(p.Ate);
  if (comSituacao) {
    p.Situacao = Lista(nome("edtSituacao").c_str(), kSituacoesNFe, "Autorizado", barra);
    l->addWidget(new QLabel(QString::fromUtf8("Situação"), barra));
    l->addWidget(p.Situacao);
  }
  l->addWidget(new QLabel("Ordenar por", barra));
  l->addWidget(p.Ordem);
  l->addWidget(p.Botao);
  return p;
}

}  // namespace

QWidget* TfrmDFeEmitidos::CriaPaginaNFe() {
  QFrame* barra;
  QVBoxLayout* v;
  QWidget* pagina = Pagina(this, "tbNFe", barra, v);
  auto* linhas = new QVBoxLayout(barra);
  auto* l1 = new QHBoxLayout;
  // The NF-e bar has two rows: the search on the first; select-all, the legend and the actions on
  // the second.
  const TLinhaPesquisa p = LinhaPesquisa(barra, l1, "NFe", "edtOrdenaNFe", true);
  edtCampoPesquisaNFe = p.Campo;
  edtPesquisaNFe = p.Texto;
  btnPesquisaNFe = p.Botao;
  edtDe = p.De;
  edtAte = p.Ate;
  edtSituacaoNFe = p.Situacao;
  edtOrdenaNFe = p.Ordem;
  linhas->addLayout(l1);

  auto* l2 = new QHBoxLayout;
  cbkTodos = new QCheckBox("Selecionar todos", barra);
  cbkTodos->setObjectName("cbkTodos");
  l2->addWidget(cbkTodos);
  l2->addSpacing(24);
  // Shown or hidden in FormShow, depending on the logged user's data.
  layLegenda = new QWidget(barra);
  layLegenda->setObjectName("layLegenda");
  auto* leg = new QHBoxLayout(layLegenda);
  leg->setContentsMargins(0, 0, 0, 0);
  auto legenda = [&](bool alerta, const char* texto) {
    auto* img = new QLabel(layLegenda);
    img->setPixmap(Icone(alerta, 18));
    leg->addWidget(img);
    leg->addWidget(new QLabel(QString::fromUtf8(texto), layLegenda));
    leg->addSpacing(12);
  };
  legenda(true, "Notas pendentes de validação - Pelm");
  legenda(false, "Notas escrituradas Pelm");
  l2->addWidget(layLegenda);
  l2->addStretch();
  recImprimeDanfe = BotaoAcao("recImprimeDanfe", "Danfe", barra);
  btnDownloadsXML = BotaoAcao("btnDownloadsXML", "Download XML", barra);
  // The two action buttons also get the hover effect.
  for (QPushButton* b : {recImprimeDanfe, btnDownloadsXML}) {
    b->installEventFilter(this);
    l2->addWidget(b);
  }
  linhas->addLayout(l2);

  GridNFe = new QTableView(pagina);
  GridNFe->setObjectName("GridNFe");
  v->addWidget(GridNFe, 1);
  return pagina;
}

QWidget* TfrmDFeEmitidos::CriaPaginaCTe() {
  QFrame* barra;
  QVBoxLayout* v;
  QWidget* pagina = Pagina(this, "tbCTe", barra, v);
  // A single row with no situation list, which is why FiltroCTe always sends "Todas".
  const TLinhaPesquisa p = LinhaPesquisa(barra, new QHBoxLayout(barra), "CTe", "edtOrdernarCTe", false);
  edtCampoPesquisaCTe = p.Campo;
  edtPesquisaCTe = p.Texto;
  btnPesquisaCTe = p.Botao;
  edtDeCTe = p.De;
  edtAteCTe = p.Ate;
  edtOrdernarCTe = p.Ordem;
  GridCTe = new QTableView(pagina);
  GridCTe->setObjectName("GridCTe");
  v->addWidget(GridCTe, 1);
  return pagina;
}

QWidget* TfrmDFeEmitidos::CriaPaginaInutilizacao() {
  QFrame* barra;
  QVBoxLayout* v;
  QWidget* pagina = Pagina(this, "tbInutilizacao", barra, v);
  auto* h = new QHBoxLayout(barra);
  auto* titulo = new QLabel(QString::fromUtf8("FAIXA DE INUTILIZAÇÃO"), barra);
  titulo->setObjectName("tituloFaixa");
  btnAddInutilizacao = BotaoAcao("btnAddInutilizacao", "Adicionar", barra);
  btnExcluirInutilizacao = BotaoAcao("btnExcluirInutilizacao", "Excluir", barra);
  h->addWidget(titulo, 1);
  h->addWidget(btnAddInutilizacao);
  h->addWidget(btnExcluirInutilizacao);
  lstViewInut = new QTableView(pagina);
  lstViewInut->setObjectName("lstViewInut");
  v->addWidget(lstViewInut, 1);
  return pagina;
}

void TfrmDFeEmitidos::ConfiguraGrades() {
  using F = ui::MemTableGridModel::TFormato;
  using C = ui::MemTableModel::Column;
  auto prepara = [](QTableView* g) {
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(30);
    g->setWordWrap(true);
    g->horizontalHeader()->setHighlightSections(false);
  };

  modeloNFe_ = std::make_unique<ui::MemTableGridModel>(controle_.tableNFe);
  modeloNFe_->SetMarcavel(true);
  // Positions matter here: formats, delegates and the widths below refer to columns by index, so
  // adding a column shifts all of them.
  modeloNFe_->SetColumns({C{"seleciona", " "}, C{"NFSAIDA_ID", "Id"}, C{"NFSAIDA_FK_EMPRESA", "Empresa"},
                          C{"NFSAIDA_SITUACAO", "Situação NF-e"}, C{"NFSAIDA_NUMERO", "Número NF-e"},
                          C{"NFSAIDA_SERIE", "Série"}, C{"NFSAIDA_VALOR", "Valor NF-e"},
                          C{"NFSAIDA_CHAVE", "Chave NF-e"}, C{"NFSAIDA_CNPJ_DEST", "CNPJ"},
                          C{"NFSAIDA_RAZAO_DEST", "Razão - Destinatário"},
                          C{"NFSAIDA_DATA_EMISSAO", "Data de Emissão"}, C{"NFSAIDA_INTEGRADO", "Integrado"},
                          C{"NFSAIDA_XML_AUTORIZADO", "XML"}, C{"NFSAIDA_DATA_HORA", "Data Inclusão"},
                          C{"NFSAIDA_SIT_NF_PELM", " "}});
  // Value (6) with thousands separators; emission (10) and inclusion (13) shown as dates.
  modeloNFe_->SetFormato(6, F::Milhar);
  modeloNFe_->SetFormato(10, F::Data);
  modeloNFe_->SetFormato(13, F::Data);
  ui::BindTableView(*GridNFe, *modeloNFe_);
  prepara(GridNFe);
  GridNFe->setItemDelegateForColumn(
      3, new TDelegateSituacao({"Autorizada", "Cancelada", "Denegada"}, GridNFe));
  GridNFe->setItemDelegateForColumn(14, new TDelegatePelm(GridNFe));
  // One width per column in order; the zeros hide Id, Empresa, CNPJ, Integrado and XML.
  Larguras(GridNFe, {30, 0, 0, 100, 110, 50, 120, 310, 0, 250, 120, 0, 0, 115, 25});

  modeloCTe_ = std::make_unique<ui::MemTableGridModel>(controle_.tableCTe);
  modeloCTe_->SetColumns({C{"CTESAIDA_ID", "Id"}, C{"CTESAIDA_FK_EMPRESA", "Empresa"},
                          C{"CTESAIDA_SITUACAO", "Situação CT-e"}, C{"CTESAIDA_NUMERO", "Número CT-e"},
                          C{"CTESAIDA_SERIE", "Série"}, C{"CTESAIDA_CHAVE", "Chave CT-e"},
                          C{"CTESAIDA_CNPJ_REMTENTE", "CNPJ Remetente"},
                          C{"CTESAIDA_RAZAO_REMETENTE", "Razão Remetente"},
                          C{"CTESAIDA_CNPJ_DESTINATARIO", "CNPJ Destinatário"},
                          C{"CTESAIDA_RAZAO_DESTINATARIO", "Razão Destinatário"},
                          C{"CTESAIDA_DATA_HORA_EMISSAO", "Emissão"}, C{"CTESAIDA_DATA_HORA", "Inclusão"},
                          C{"CTESAIDA_VALOR_TOTAL", "Valor Total"}, C{"CTESAIDA_XML", "XML"}});
  modeloCTe_->SetFormato(10, F::Data);
  modeloCTe_->SetFormato(12, F::Moeda);
  ui::BindTableView(*GridCTe, *modeloCTe_);
  prepara(GridCTe);
  GridCTe->setItemDelegateForColumn(
      2, new TDelegateSituacao({"Autorizado", "Cancelado", "Denegado"}, GridCTe));
  // The zeros hide Id, Empresa, the sender's CNPJ and name, the recipient's CNPJ, Inclusão and
  // XML.
  Larguras(GridCTe, {0, 0, 110, 115, 50, 300, 0, 0, 0, 250, 115, 0, 115, 0});

  modeloInut_ = std::make_unique<ui::MemTableGridModel>(inutilizacao_.tblNumInut);
  modeloInut_->SetColumns({C{"NFENI_DE", "De"}, C{"NFENI_ATE", "Até"}, C{"NFENI_SERIE", "Série"}});
  ui::BindTableView(*lstViewInut, *modeloInut_);
  prepara(lstViewInut);
  lstViewInut->horizontalHeader()->setStretchLastSection(true);
  // The first two columns are fixed at 160; the series column stretches to the edge.
  for (int c = 0; c < 2; ++c) lstViewInut->setColumnWidth(c, 160);

  // Grids start without lines or alternate colours; Pesquisa turns these on when a list has rows.
  DecoraGrade(GridNFe, false);
  DecoraGrade(GridCTe, false);
}

void TfrmDFeEmitidos::CriaPopups() {
  // The shade and the upload's progress popup over the whole window.
  recFundo = new QWidget(this);
  recFundo->setObjectName("recFundo");
  recFundo->setAttribute(Qt::WA_StyledBackground);
  PopupProgress = new QFrame(recFundo);
  PopupProgress->setObjectName("PopupProgress");
  PopupProgress->setFixedSize(620, 150);
  auto* pv = new QVBoxLayout(PopupProgress);
  lblTituloProgress = new QLabel(PopupProgress);
  lblTituloProgress->setObjectName("lblTituloProgress");
  lblTituloProgress->setWordWrap(true);
  ProgressBar = new QProgressBar(PopupProgress);
  ProgressBar->setObjectName("ProgressBar");
  btnInterromperUpload = BotaoAcao("btnInterromperUpload", "Interromper", PopupProgress);
  pv->addWidget(lblTituloProgress);
  pv->addWidget(ProgressBar);
  pv->addWidget(btnInterromperUpload, 0, Qt::AlignRight);
  PopupProgress->hide();
  recFundo->hide();

  // The entry popup of a voided range.
  popNumInut = new QDialog(this);
  popNumInut->setObjectName("popNumInut");
  popNumInut->setWindowTitle(QString::fromUtf8(" Numeração Inutilizada "));
  auto* pop = new QVBoxLayout(popNumInut);
  auto* grupo = new QGroupBox(" Adicione o Intervalo ", popNumInut);
  auto* g = new QHBoxLayout(grupo);
  auto edit = [&](QLineEdit*& e, const char* nome, const char* prompt) {
    e = new QLineEdit(grupo);
    e->setObjectName(nome);
    // Forty-four characters at most. The digits hint is only an input-method hint, so the text is
    // still checked when saved.
    e->setMaxLength(44);
    e->setPlaceholderText(QString::fromUtf8(prompt));
    e->setInputMethodHints(Qt::ImhDigitsOnly);
    g->addWidget(e);
  };
  edit(edtNumInutDe, "edtNumInutDe", " De ");
  edit(edtNumInutAte, "edtNumInutAte", " Até ");
  edit(edtNumInutSerie, "edtNumInutSerie", " Série ");
  pop->addWidget(grupo);
  auto* botoes = new QHBoxLayout;
  cancelNumInut = BotaoAcao("cancelNumInut", "Cancelar", popNumInut);
  saveNumInut = BotaoAcao("saveNumInut", "Salvar", popNumInut);
  botoes->addStretch();
  botoes->addWidget(cancelNumInut);
  botoes->addWidget(saveNumInut);
  pop->addLayout(botoes);
}

void TfrmDFeEmitidos::resizeEvent(QResizeEvent* e) {
  ui::TForm::resizeEvent(e);
  // Keeps the shade and popup covering and centred after each resize.
  PosicionaPopupProgresso();
}

void TfrmDFeEmitidos::PosicionaPopupProgresso() {
  recFundo->setGeometry(rect());
  // Centred: on a 1280 by 780 window, the 620 by 150 popup lands at 330, 315.
  PopupProgress->move((width() - PopupProgress->width()) / 2, (height() - PopupProgress->height()) / 2);
}

bool TfrmDFeEmitidos::eventFilter(QObject* o, QEvent* e) {
  // Hover of the menu and action buttons.
  if (auto* w = qobject_cast<QWidget*>(o); w && (e->type() == QEvent::Enter || e->type() == QEvent::Leave)) {
    auto* efeito = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect());
    if (!efeito) {
      efeito = new QGraphicsOpacityEffect(w);
      w->setGraphicsEffect(efeito);
    }
    efeito->setOpacity(e->type() == QEvent::Enter ? 0.3 : 1.0);
  }
  // Nothing is consumed here; the base filter still sees every event.
  return ui::TForm::eventFilter(o, e);
}

bool TfrmDFeEmitidos::ChamaForm(const admin::TDadosBasico& pDadosBasicos) {
  try {
    // The lists and range table are reset only when controle_.ChamaForm answers true. The range
    // context, the header and showing the window happen on every call.
    if (controle_.ChamaForm(pDadosBasicos)) {
      tbcPrincipal->tabBar()->hide();
      tbcPrincipal->setCurrentWidget(tbNFe);
      inutilizacao_.tblNumInut.Close();
      DecoraGrade(GridNFe, false);
      DecoraGrade(GridCTe, false);
      cbkTodos->setChecked(false);
    }
    inutilizacao_.SetContexto(pDadosBasicos.EmpresaAtivaID, pDadosBasicos.UsuarioLogadoID);
    lblEmpresaAtiva->setText(Q(controle_.Cabecalho()));
    showMaximized();
    raise();
    activateWindow();
    return true;
  } catch (const std::exception& e) {
    // Any standard exception is raised again as EVORuException, with "Erro. " before its text.
    throw EVORuException(std::string("Erro. ") + e.what());
  }
}

void TfrmDFeEmitidos::FormShow() {
  MostraPagina(tbNFe, "DF-e Emitidos [ NF-E ]");
  const platform::TDateTime hoje = platform::Date();
  // 720 hours back, thirty days before today, starts both periods; both end today.
  edtDe->setDate(QDataDe(platform::IncHour(hoje, -720)));
  edtDeCTe->setDate(QDataDe(platform::IncHour(hoje, -720)));
  edtAte->setDate(QDataDe(hoje));
  edtAteCTe->setDate(QDataDe(hoje));
  layLegenda->setVisible(controle_.DadosBasicos().UsuarioClientePelm);
  GridNFe->verticalHeader()->setDefaultSectionSize(30);
  GridCTe->verticalHeader()->setDefaultSectionSize(30);
  // The key columns hold a whole access key in the grid's font.
  for (auto [grade, coluna] : {std::pair{GridNFe, 7}, std::pair{GridCTe, 5}}) {
    grade->ensurePolished();
    // The width of 44 eights plus 16 of margin, measured in the grid's own font after polishing; a
    // wider width set earlier is kept.
    const int chave = grade->fontMetrics().horizontalAdvance(QString(44, '8')) + 16;
    grade->setColumnWidth(coluna, std::max(grade->columnWidth(coluna), chave));
  }
  PosicionaPopupProgresso();
  // Hides the main window while this one shows; FormClose brings it back. Either link may be
  // empty.
  if (principal_.OcultaPrincipal) principal_.OcultaPrincipal();
}

void TfrmDFeEmitidos::FormClose() {
  // The range popup closes with the window.
  popNumInut->close();
  if (principal_.MostraPrincipal) principal_.MostraPrincipal();
}

void TfrmDFeEmitidos::MostraPagina(QWidget* pagina, const std::string& titulo) {
  tbcPrincipal->setCurrentWidget(pagina);
  lblTitulo->setText(Q(titulo));
  btnNFe->setChecked(pagina == tbNFe);
  btnCTe->setChecked(pagina == tbCTe);
  btnInutilizacao->setChecked(pagina == tbInutilizacao);
}

void TfrmDFeEmitidos::btnSairClick() { close(); }

void TfrmDFeEmitidos::btnNFeClick() { MostraPagina(tbNFe, "DF-e Emitidos [ NF-E ]"); }

void TfrmDFeEmitidos::btnCTeClick() { MostraPagina(tbCTe, "DF-e Emitidos [ CT-E ]"); }

void TfrmDFeEmitidos::Aviso(const std::string& texto, bool sucesso) {
  ui::TLoading::ToastMessage(this, texto, Qt::AlignBottom, sucesso ? kFundoSucesso : kFundoFalha, kFonteAviso, 5);
}

// Answers false when the task was not started; callers that showed an overlay undo it then.
bool TfrmDFeEmitidos::Executa(std::function<void()> trabalho) { return tarefa_.Inicia(std::move(trabalho)); }

void TfrmDFeEmitidos::DecoraGrade(QTableView* grade, bool comLinhas) {
  grade->setAlternatingRowColors(comLinhas);
  grade->setShowGrid(comLinhas);
}

TFiltroEmitidos TfrmDFeEmitidos::FiltroNFe() const {
  // Starts from the base filter of controle_ and overwrites the fields the controls hold.
  TFiltroEmitidos f = controle_.Filtro();
  f.Campo = S(edtCampoPesquisaNFe->currentText());
  f.Texto = S(edtPesquisaNFe->text());
  f.De = DataDe(edtDe);
  f.Ate = DataDe(edtAte);
  f.Situacao = S(edtSituacaoNFe->currentText());
  f.Ordem = S(edtOrdenaNFe->currentText());
  return f;
}

TFiltroEmitidos TfrmDFeEmitidos::FiltroCTe() const {
  TFiltroEmitidos f = controle_.Filtro();
  f.Campo = S(edtCampoPesquisaCTe->currentText());
  f.Texto = S(edtPesquisaCTe->text());
  f.De = DataDe(edtDeCTe);
  f.Ate = DataDe(edtAteCTe);
  // The CT-e page has no situation list, so every situation is searched.
  f.Situacao = "Todas";
  f.Ordem = S(edtOrdernarCTe->currentText());
  return f;
}

void TfrmDFeEmitidos::btnPesquisaNFeClick() { Pesquisa(true); }

void TfrmDFeEmitidos::btnPesquisaCTeClick() { Pesquisa(false); }

void TfrmDFeEmitidos::Pesquisa(bool nfe) {
  // Only one task at a time: a click while busy is ignored.
  if (Ocupada()) return;
  const TFiltroEmitidos filtro = nfe ? FiltroNFe() : FiltroCTe();
  try {
    nfe ? SqlNFeSaida(filtro) : SqlCTeSaida(filtro);  // a search the window refuses never leaves it
  } catch (const EPesquisaRecusada& e) {
    // A refused search ends with a toast giving the reason, before anything is hidden or started.
    Aviso(e.what());
    return;
  }
  QTableView* grade = nfe ? GridNFe : GridCTe;
  // The grid stays hidden while the worker reads, and is shown again in the Synchronize step.
  grade->hide();
  ui::TLoading::Show(this, "aguarde. carregando dados...");
  // Shared with the progress callback, which runs inside the worker after this call has returned.
  auto aviso = std::make_shared<ui::TAvisoDeProgresso>(this);
  Executa([this, filtro, nfe, grade, aviso] {
    platform::TMemTable lida;
    TLeitura leitura;
    const auto progresso = [aviso](const platform::TProgressoLeitura& p) {
      (*aviso)(platform::TextoProgressoLeitura(p));
    };
    try {
      leitura = nfe ? PesquisaNFeSaida(filtro, lida, progresso) : PesquisaCTeSaida(filtro, lida, progresso);
    } catch (const std::exception& e) {
      // Read errors land in leitura.Erro, so the Synchronize step below always runs and hides the
      // overlay.
      leitura.Erro = e.what();
    }
    ui::Synchronize([&] {
      // A list that could not be read keeps the rows it showed.
      if (leitura.Ok && nfe) {
        // The new rows come in on the UI thread; select-all is unticked because no new row is
        // ticked.
        controle_.AplicaNFe(lida);
        cbkTodos->setChecked(false);
      } else if (leitura.Ok) {
        controle_.AplicaCTe(lida);
      }
      // Lines and alternate colours only while the list has rows.
      DecoraGrade(grade, nfe ? controle_.TemNFe() : controle_.TemCTe());
      grade->show();
      ui::TLoading::Hide();
    });
    // Reported from the worker after the UI step, so the grid is back when the error shows.
    if (!leitura.Ok) ui::HandleException(std::make_exception_ptr(EFalhaLeitura(leitura.Erro)));
  });
}

void TfrmDFeEmitidos::cbkTodosClick() {
  // Hidden while every row's tick changes, then shown again.
  GridNFe->hide();
  controle_.SelecionaTodos(cbkTodos->isChecked());
  GridNFe->show();
}

void TfrmDFeEmitidos::GridNFeHeaderClick(int coluna) {
  // A column with no field behind it does nothing.
  if (const platform::TField* campo = modeloNFe_->FieldAt(coluna)) controle_.OrdenaNFe(campo->FieldName());
}

void TfrmDFeEmitidos::btnDownloadsXMLClick() {
  // Nothing is done with no current note (id 0) or while busy.
  if (Ocupada() || controle_.NFSaidaIDAtual() == 0) return;
  const std::string pasta = ui::EscolhePasta("Selecione a pasta onde será feito download do xml.").value_or("");
  std::error_code ec;
  // A cancelled choice gives an empty path and the same warning as a missing folder. The error
  // code keeps is_directory from throwing.
  if (pasta.empty() || !std::filesystem::is_directory(pasta, ec)) {
    Aviso("Erro. Pasta informada não encontrada! ");
    return;
  }
  // FiltraSelecionados limits the table to the ticked rows. When it answers false, the filter is
  // removed and the list is searched again.
  if (!controle_.FiltraSelecionados()) {
    Aviso("Selecione ao menos uma nota para download do xml! ");
    controle_.RemoveFiltroNFe();
    btnPesquisaNFeClick();
    return;
  }
  // The notes to write are copied from the visible rows on the UI thread, before the worker
  // starts.
  const std::vector<TXmlEmitido> notas = controle_.XmlsVisiveis();
  GridNFe->hide();
  ui::TLoading::Show(this, "aguarde... fazendo download do arquivo.");
  Executa([this, pasta, notas] {
    TResultadoXml r;
    try {
      // Per-note failures come back in r.Falhas; an exception adds its text there too.
      r = GravaXMLSelecionados(pasta, notas);
    } catch (const std::exception& e) {
      r.Falhas.push_back(e.what());
    }
    ui::Synchronize([&] {
      ui::TLoading::Hide();
      GridNFe->show();
    });
    // The result dialog is shown from the worker, after the grid is back.
    if (r.Ok()) {
      ui::Dialogs::MessageDlg("Download concluído.", ui::TMsgDlgType::mtInformation, {ui::TMsgDlgBtn::mbOK});
      return;
    }
    std::string texto =
        "Ocorreu um erro ao fazer download do arquivo xml. \nTente novamente mais tarde, ou entre em contato com o "
        "surpote.\n";
    for (const auto& f : r.Falhas) texto += "\n" + f;
    ui::Dialogs::MessageDlg(texto, ui::TMsgDlgType::mtError, {ui::TMsgDlgBtn::mbOK});
  });
}

void TfrmDFeEmitidos::recImprimeDanfeClick() {
  if (Ocupada() || controle_.NFSaidaIDAtual() == 0) return;
  ui::TLoading::Show(this, "aguarde... carregando danfe.");
  // Prepared on the UI thread from the current row: the id, the file name and the path to open.
  const TPedidoDanfe pedido = controle_.PreparaDanfe();
  Executa([this, pedido] {
    bool ok = false;
    try {
      // An exception counts as a failed DANFE, the same as a false answer.
      ok = SolicitaDanfeSaida(pedido.NFSaidaID, pedido.NomeArquivo);
    } catch (const std::exception&) {
    }
    // Opened here, off the window's thread: the system may take a few
    // seconds to say whether a program took it.
    std::string naoAberto;
    if (ok) TCNUtils::OpenPDF(pedido.Endereco, 0, naoAberto);
    ui::Synchronize([&] {
      if (!ok) Aviso("Não foi possível gerar o DANFE desta nota. Tente novamente.");
      ui::TLoading::Hide();
    });
    // naoAberto holds the reason when the PDF could not be opened. It stays empty when the PDF
    // opened or no opening was tried.
    if (!naoAberto.empty())
      ui::Dialogs::MessageDlg("Não foi possível abrir o DANFE no visualizador do sistema.\n\nMotivo: " + naoAberto,
                              ui::TMsgDlgType::mtWarning, {ui::TMsgDlgBtn::mbOK});
  });
}

void TfrmDFeEmitidos::btnImportarXMLClick() {
  if (Ocupada()) return;
  PosicionaPopupProgresso();
  // The shade goes up before the file dialog and comes down when no file is chosen.
  recFundo->show();
  recFundo->raise();
  const std::vector<std::string> arquivos =
      ui::EscolheArquivos("Selecione os arquivos xml a serem importados", {{"Arquivo xml", "*.xml"}})
          .value_or(std::vector<std::string>{});
  if (arquivos.empty()) {
    recFundo->hide();
    return;
  }
  interromperUpload_ = false;
  PopupProgress->show();
  // One step per chosen file, advanced by TProgresso::Avanca.
  ProgressBar->setRange(0, static_cast<int>(arquivos.size()));
  ProgressBar->setValue(0);
  lblTituloProgress->clear();
  btnInterromperUpload->setEnabled(true);
  const std::string empresa = controle_.DadosBasicos().EmpresaAtivaID;
  // Copied now, so the worker uses the value current when it started.
  const auto pausa = pausaUpload_;
  const bool iniciou = Executa([this, arquivos, empresa, pausa] {
    TResultadoUpload r;
    try {
      TProgresso progresso(*this);
      TRepositorioArquivos repositorio(empresa, pausa);
      // interromperUpload_ is passed in while it runs; the interrupt button and the destructor set
      // it.
      r = repositorio.ImportaXMLRepositorio(arquivos, progresso, interromperUpload_);
    } catch (const std::exception& e) {
      r.Falhas.push_back({"", e.what()});
    }
    ui::Synchronize([&] {
      PopupProgress->hide();
      recFundo->hide();
    });
    // Information only when nothing failed, was skipped or was interrupted; otherwise a warning
    // with the same final message.
    const bool tudo = r.Falhas.empty() && !r.Interrompido && r.Ignorados.empty();
    ui::Dialogs::MessageDlg(TRepositorioArquivos::MensagemFinal(r),
                            tudo ? ui::TMsgDlgType::mtInformation : ui::TMsgDlgType::mtWarning,
                            {ui::TMsgDlgBtn::mbOK});
  });
  // The task did not start, so the popup and shade come down at once.
  if (!iniciou) {
    PopupProgress->hide();
    recFundo->hide();
  }
}

void TfrmDFeEmitidos::btnInterromperUploadClick() {
  interromperUpload_ = true;
  // Disabled so the stop is asked only once; the popup stays until the worker ends.
  btnInterromperUpload->setEnabled(false);
  lblTituloProgress->setText(QString::fromUtf8("Interrompendo o upload..."));
}

void TfrmDFeEmitidos::btnInutilizacaoClick() {
  MostraPagina(tbInutilizacao, "Inutilização NF-e");
  // Read again on every visit to the page, with no closing message.
  RecarregaFaixas({});
}

void TfrmDFeEmitidos::RecarregaFaixas(const std::string& mensagemFinal) {
  lstViewInut->hide();
  ui::TLoading::Show(this, "aguarde. carregando dados...");
  const bool iniciou = Executa([this, mensagemFinal] {
    platform::TMemTable lida;
    const std::exception_ptr falha = LeFaixas(inutilizacao_, lida);
    ui::Synchronize([&] {
      // A failed read leaves the shown ranges as they were; the error is reported after the list
      // is back.
      if (!falha) inutilizacao_.Aplica(lida);
      ui::TLoading::Hide();
      lstViewInut->show();
    });
    if (falha) ui::HandleException(falha);
    // The closing message shows only after the list is visible again.
    if (!mensagemFinal.empty())
      ui::Dialogs::MessageDlg(mensagemFinal, ui::TMsgDlgType::mtInformation, {ui::TMsgDlgBtn::mbOK});
  });
  if (!iniciou) {
    ui::TLoading::Hide();
    lstViewInut->show();
  }
}

void TfrmDFeEmitidos::btnAddInutilizacaoClick() {
  popNumInut->open();
  edtNumInutDe->setFocus();
}

void TfrmDFeEmitidos::cancelNumInutClick() { popNumInut->close(); }

void TfrmDFeEmitidos::saveNumInutClick() {
  if (Ocupada()) return;
  // Checks first: an error leaves the edits as typed.
  const TFaixaInutilizada faixa = TNumeracaoInutilizada::Valida(
      {S(edtNumInutDe->text()), S(edtNumInutAte->text()), S(edtNumInutSerie->text())});
  lstViewInut->hide();
  ui::TLoading::Show(this, "aguarde. carrregando dados...");
  const bool iniciou = Executa([this, faixa] {
    try {
      const TGravacaoFaixa g = inutilizacao_.Grava(faixa);
      platform::TMemTable lida;
      // The list is read again only when a new range was recorded; an existing range leaves it as
      // it is.
      const bool releitura = g == TGravacaoFaixa::Gravada;
      const std::exception_ptr falha = releitura ? LeFaixas(inutilizacao_, lida) : nullptr;
      ui::Synchronize([&] {
        if (releitura && !falha) inutilizacao_.Aplica(lida);
        ui::TLoading::Hide();
        lstViewInut->show();
        // The edits are cleared only after the save; the popup itself stays open.
        edtNumInutDe->clear();
        edtNumInutAte->clear();
        edtNumInutSerie->clear();
      });
      // The message reports either outcome first, then any error from reading again.
      ui::Dialogs::MessageDlg(g == TGravacaoFaixa::JaCadastrada ? kMsgFaixaJaCadastrada : kMsgFaixaCadastrada,
                              ui::TMsgDlgType::mtInformation, {ui::TMsgDlgBtn::mbOK});
      if (falha) ui::HandleException(falha);
    } catch (...) {
      // A failed save brings the list back and reports the error; the edits keep what was typed.
      ui::Synchronize([&] {
        ui::TLoading::Hide();
        lstViewInut->show();
      });
      ui::HandleException(std::current_exception());
    }
  });
  if (!iniciou) {
    ui::TLoading::Hide();
    lstViewInut->show();
  }
}

void TfrmDFeEmitidos::btnExcluirInutilizacaoClick() {
  if (Ocupada()) return;
  std::string id;
  // When the answer is Pode, id holds the range to delete.
  switch (inutilizacao_.PreparaExclusao(id)) {
    // No range chosen: raised to Protege's error display.
    case TExclusaoFaixa::SemRegistro: throw EVORuException(kMsgSemRegistro);
    case TExclusaoFaixa::Integrada:
      ui::Dialogs::MessageDlg(kMsgFaixaIntegrada, ui::TMsgDlgType::mtInformation, {ui::TMsgDlgBtn::mbOK});
      return;
    case TExclusaoFaixa::Pode: break;
  }
  // Any answer but Yes cancels.
  if (ui::Dialogs::MessageDlg(kMsgConfirmaExclusao, ui::TMsgDlgType::mtConfirmation,
                              {ui::TMsgDlgBtn::mbYes, ui::TMsgDlgBtn::mbNo}) != ui::TModalResult::mrYes)
    return;
  lstViewInut->hide();
  ui::TLoading::Show(this, "aguarde. carregando dados...");
  const bool iniciou = Executa([this, id] {
    std::exception_ptr falha;
    try {
      inutilizacao_.Exclui(id);
    } catch (...) {
      falha = std::current_exception();
    }
    platform::TMemTable lida;
    // Read again even when deleting failed, so the list shows what is now stored; both errors are
    // reported afterwards.
    const std::exception_ptr falhaLeitura = LeFaixas(inutilizacao_, lida);
    ui::Synchronize([&] {
      if (!falhaLeitura) inutilizacao_.Aplica(lida);
      ui::TLoading::Hide();
      lstViewInut->show();
    });
    if (falha) ui::HandleException(falha);
    if (falhaLeitura) ui::HandleException(falhaLeitura);
  });
  if (!iniciou) {
    ui::TLoading::Hide();
    lstViewInut->show();
  }
}

TfrmDFeEmitidos& frmDFeEmitidos(const TLigacaoPrincipalEmitidos& principal) {
  // One window per program: created on the first call, while later calls return it and ignore
  // principal.
  auto& janela = ui::JanelaDoPrograma<TfrmDFeEmitidos>();
  if (!janela) janela = std::make_unique<TfrmDFeEmitidos>(principal);
  return *janela;
}

// Destroying it runs the destructor, which waits for a running task.
void LiberaFrmDFeEmitidos() { ui::JanelaDoPrograma<TfrmDFeEmitidos>().reset(); }

}  // namespace manager
