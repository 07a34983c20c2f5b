/*
 * Builds and runs the window that manages received fiscal documents: a side menu of document kinds
 * and a stack of pages (NF-e, CT-e, a note's events, NFS-e and two empty pages for other
 * features). A list page turns its filter controls into a filter struct, builds a select from it
 * and reads it on a worker thread into a private table, moved into the controller's table only in
 * the end step on the UI thread, where the grid models watch it. Long actions go through Executa
 * or ExecutaComParada, which show the loading overlay and refuse to start while another runs. The
 * features from ExtensoesGerenciar are made after the controls and told of opening, showing, list
 * loads and closing.
 */
#include "windows/manager/GerenciarDFe.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>

#include "platform/Errors.h"
#include "platform/HttpsClient.h"
#include "platform/MemTableTransfer.h"
#include "platform/Text.h"
#include "server/CNUtils.h"
#include "server/LeituraLista.h"
#include "server/RestConexaoTrelvano.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/Entradas.h"
#include "ui/Loading.h"
#include "windows/manager/GradesGerenciar.h"
#include "windows/manager/IconesGerenciar.h"
#include "windows/manager/ModeloGrade.h"
#include "windows/manager/RepositorioGerenciar.h"
#include "windows/manager/TabelasGerenciar.h"
#include "ui/Texto.h"
#include "ui/JanelaNaTela.h"

namespace gerenciar {

// The "class" property is what the style sheet's QPushButton[class=...] rules match, so an empty
// class gives only the menu look; the button is owned by pai.
QPushButton* Botao(QWidget* pai, const char* nome, const char* texto, const char* classe) {
  auto* b = new QPushButton(QString::fromUtf8(texto), pai);
  b->setObjectName(nome);
  b->setProperty("class", classe);
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

namespace {

using ui::Q;
using ui::S;

constexpr quint32 kFundoErro = 0xFFF83939;
constexpr quint32 kFundoSucesso = 0xFF06BE58;
constexpr quint32 kFonteToast = 0xFFF9F9F9;
// Menu button backgrounds, the current page's and the others', applied by MarcaBotaoMenu.
constexpr const char* kCorMenuAtual = "#2489B5";
constexpr const char* kCorMenuOutro = "#C4C40C";

// Rules select widgets by object name (#name) or by the "class" property the helpers below set, so
// renaming an object or changing its class drops its look.
const char* const kEstilo = R"(
QDialog#TfrmGerenciarDFe { background: #EEF2F8; }
QFrame#recMenu { background: #192845; }
QFrame#recMenu QPushButton { border: none; border-radius: 8px; padding: 14px 12px; font-weight: bold; font-size: 11pt; text-align: left; }
QFrame#recMenu QPushButton:disabled { background: #3A4A68; color: #8290AA; }
QFrame#recMenu QPushButton#btnSair { background: #5B6578; color: white; }
QFrame#recMenu QPushButton#btnSair:disabled { background: #3A4A68; color: #8290AA; }
QLabel#logoMenu { color: white; font-size: 15pt; font-weight: bold; padding: 8px 4px 18px 4px; }
QLabel#lblTitulo { font-size: 16pt; font-weight: bold; color: #192845; }
QLabel#lblEmpresaAtiva { color: #395997; font-size: 10pt; font-weight: bold; }
QLabel#lblCopyright { color: #6B7586; }
QFrame[class="painel"] { background: #FFFFFF; border: 1px solid #D5DCE8; border-radius: 8px; }
QFrame#recFiltroMaisCTe { background: #F7F9FD; border: 1px solid #B8C3D6; border-radius: 8px; }
QLabel[class="rotulo"] { color: #4A5568; font-weight: bold; }
QPushButton[class="acao"] { background: #2F6FD0; color: white; border: none; border-radius: 6px; padding: 7px 16px; font-weight: bold; }
QPushButton[class="acao"]:hover { background: #255DB5; }
QPushButton[class="acao"]:disabled { background: #C5CCD8; color: #F4F6FA; }
QPushButton[class="pesquisa"] { background: #192845; color: white; border: none; border-radius: 6px; padding: 7px 16px; font-weight: bold; }
QPushButton[class="secundario"] { background: #FFFFFF; color: #2F6FD0; border: 1px solid #2F6FD0; border-radius: 6px; padding: 6px 12px; }
QPushButton[class="secundario"]:disabled { color: #AAB4C3; border-color: #C5CCD8; }
QLineEdit, QComboBox, QDateEdit { min-height: 26px; padding: 1px 6px; border: 1px solid #B8C3D6; border-radius: 5px; background: white; }
QComboBox QAbstractItemView { background: white; color: #192845; border: 1px solid #B8C3D6; outline: 0;
  selection-background-color: #CFE0F8; selection-color: #192845; }
QTableView { background: white; alternate-background-color: #F3F6FB; gridline-color: #E3E8F0; border: 1px solid #D5DCE8;
  selection-background-color: #CFE0F8; selection-color: #192845; }
QComboBox QAbstractItemView::item { min-height: 22px; padding: 0px 4px; }
QComboBox QAbstractItemView::item:selected, QComboBox::item:selected { background: #CFE0F8; color: #192845; }
QHeaderView::section { background: #395997; color: white; font-weight: bold; padding: 4px 3px; border: none;
  border-right: 1px solid #5470A8; }
QLabel[class="legenda"] { color: #4A5568; }
QLabel#lblTituloEventos { font-size: 14pt; font-weight: bold; color: #192845; }
QLabel[class="valorEvento"] { color: #192845; font-weight: bold; }
)";

QLabel* Rotulo(const char* texto, QWidget* pai) {
  auto* l = new QLabel(QString::fromUtf8(texto), pai);
  l->setProperty("class", "rotulo");
  return l;
}

// Items appear in the order given, and FiltroNFe, FiltroCTe and FiltroNFSe cast currentIndex to
// their enums, so this order must follow those enums' values; padrao is the starting index.
QComboBox* Combo(QWidget* pai, const char* nome, std::initializer_list<const char*> itens, int padrao) {
  auto* c = new QComboBox(pai);
  c->setObjectName(nome);
  for (const char* i : itens) c->addItem(QString::fromUtf8(i));
  c->setCurrentIndex(padrao);
  return c;
}

// Starts on today; PreparaAbertura sets the real period when the window opens.
QDateEdit* Data(QWidget* pai, const char* nome) {
  auto* d = new QDateEdit(pai);
  d->setObjectName(nome);
  d->setCalendarPopup(true);
  d->setDisplayFormat("dd/MM/yyyy");
  d->setDate(QDate::currentDate());
  return d;
}

// The search boxes keep their text in upper case.
QLineEdit* Pesquisa(QWidget* pai, const char* nome, const char* dica) {
  auto* e = new QLineEdit(pai);
  e->setObjectName(nome);
  e->setPlaceholderText(QString::fromUtf8(dica));
  e->setClearButtonEnabled(true);
  e->setMinimumWidth(220);
  // textEdited fires only for the user's edits, not for setText, so the setText below does not
  // call this again; the equality check keeps the cursor where it is when nothing changes, and the
  // cursor is put back because setText moves it to the end.
  QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
    const QString maiusculas = t.toUpper();
    if (maiusculas == t) return;
    const int pos = e->cursorPosition();
    e->setText(maiusculas);
    e->setCursorPosition(pos);
  });
  return e;
}

platform::TDateTime DataDe(const QDateEdit* d) {
  const QDate q = d->date();
  return platform::EncodeDate(q.year(), q.month(), q.day());
}

QDate QData(platform::TDateTime d) {
  int a, m, dia;
  platform::DecodeDate(d, a, m, dia);
  return QDate(a, m, dia);
}

// A legend entry: the sign and its text.
std::pair<QLabel*, QLabel*> Legenda(QWidget* pai, QHBoxLayout* linha, int imagem, const char* nomeImg,
                                    const char* nomeLbl, const char* texto) {
  // Both labels are returned so callers can keep them and show or hide them together in
  // AplicaVisibilidade; the spacing separates this entry from the next.
  auto* img = new QLabel(pai);
  img->setObjectName(nomeImg);
  img->setPixmap(ImagemGerenciar(imagem));
  auto* lbl = new QLabel(QString::fromUtf8(texto), pai);
  lbl->setObjectName(nomeLbl);
  lbl->setProperty("class", "legenda");
  linha->addWidget(img);
  linha->addWidget(lbl);
  linha->addSpacing(14);
  return {img, lbl};
}

// One row of filters: the widgets in order; a null entry is a stretch.
void Linha(QVBoxLayout* painel, std::initializer_list<QWidget*> widgets) {
  // A null entry adds a gap and a stretch, pushing the widgets after it to the right; labels get a
  // minimum width of their natural size so the row does not squeeze them.
  auto* h = new QHBoxLayout;
  h->setSpacing(8);
  for (QWidget* w : widgets) {
    if (!w) {
      h->addSpacing(12);
      h->addStretch();
      continue;
    }
    if (qobject_cast<QLabel*>(w)) w->setMinimumWidth(w->sizeHint().width());
    h->addWidget(w);
  }
  painel->addLayout(h);
}

QFrame* Painel(QWidget* pai) {
  auto* f = new QFrame(pai);
  f->setProperty("class", "painel");
  return f;
}

// A page's column of parts.
QVBoxLayout* Coluna(QWidget* pagina) {
  auto* v = new QVBoxLayout(pagina);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(8);
  return v;
}

// The white panel of a page's filters, with its rows.
QVBoxLayout* PainelFiltros(QWidget* pagina, QVBoxLayout* coluna, QFrame*& painel) {
  // painel is an out parameter so the caller can parent its filter widgets to the frame; the
  // returned layout takes the rows.
  painel = Painel(pagina);
  auto* g = new QVBoxLayout(painel);
  g->setContentsMargins(12, 10, 12, 10);
  g->setSpacing(6);
  coluna->addWidget(painel);
  return g;
}

// Example: {"12", "15"} gives "12, 15".
std::string TextoNotas(const std::vector<std::string>& numeros) {
  return platform::JoinStrings(numeros, ", ");
}

}  // namespace

// The controls exist before the factories run, so each feature can find and wire the window's
// pages and buttons; features are made in the order ExtensoesGerenciar lists them, and execucao_
// queues end steps to this window.
TfrmGerenciarDFe::TfrmGerenciarDFe(const admin::TPerfilUsuario* perfil, QWidget* principal)
    : ui::TForm(nullptr), perfil_(perfil), principal_(principal), execucao_(this) {
  FormCreate();
  for (auto fabrica : ExtensoesGerenciar()) extensoes_.push_back(fabrica(*this));
}

TfrmGerenciarDFe::~TfrmGerenciarDFe() {
  // The grids' models watch tables of the controller, a member: they go
  // while those tables live (as children of the window they would go after
  // them, and take their watch off freed tables).
  for (TModeloGrade** modelo : {&modeloNFe_, &modeloCTe_, &modeloNFSe_, &modeloEventos_}) {
    delete *modelo;
    *modelo = nullptr;
  }
}

void TfrmGerenciarDFe::FormCreate() {
  setObjectName("TfrmGerenciarDFe");
  SetCaption("Gerenciar DF-e");
  setStyleSheet(kEstilo);
  // The main window is hidden while this one is shown: closing this one is
  // never the program's last window closing.
  setAttribute(Qt::WA_QuitOnClose, false);
  ui::TamanhoInicial(*this, QSize(1280, 800));
  // Ticks once a second while an ExecutaComParada action shows its elapsed time; started and
  // stopped there.
  relogioEspera_ = new QTimer(this);
  relogioEspera_->setInterval(1000);

  auto* raiz = new QHBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);

  recMenu = new QFrame(this);
  recMenu->setObjectName("recMenu");
  recMenu->setFixedWidth(170);
  auto* menu = new QVBoxLayout(recMenu);
  menu->setContentsMargins(12, 14, 12, 14);
  menu->setSpacing(10);
  auto* logo = new QLabel("Gerenciar DF-e", recMenu);
  logo->setObjectName("logoMenu");
  logo->setWordWrap(true);
  menu->addWidget(logo);
  btnNFe = Botao(recMenu, "btnNFe", "NF-e", "");
  btnCTe = Botao(recMenu, "btnCTe", "CT-e", "");
  btnNFSe = Botao(recMenu, "btnNFSe", "NFS-e", "");
  for (auto* b : {btnNFe, btnCTe, btnNFSe}) menu->addWidget(b);
  menu->addStretch();
  btnSair = Botao(recMenu, "btnSair", "Sair", "");
  menu->addWidget(btnSair);
  raiz->addWidget(recMenu);

  auto* corpo = new QVBoxLayout;
  corpo->setContentsMargins(16, 12, 16, 8);
  corpo->setSpacing(8);
  auto* cabecalho = new QHBoxLayout;
  lblTitulo = new QLabel(this);
  lblTitulo->setObjectName("lblTitulo");
  lblEmpresaAtiva = new QLabel(this);
  lblEmpresaAtiva->setObjectName("lblEmpresaAtiva");
  lblEmpresaAtiva->setTextFormat(Qt::PlainText);
  lblEmpresaAtiva->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  cabecalho->addWidget(lblTitulo);
  cabecalho->addStretch();
  cabecalho->addWidget(lblEmpresaAtiva);
  corpo->addLayout(cabecalho);

  tbcPrincipal = new QStackedWidget(this);
  tbcPrincipal->setObjectName("tbcPrincipal");
  // The order must follow TPagina: ChangeTab, PaginaAtual and Pagina use the enum value as the
  // stack index, so tbManifesto and tbItensNFe are empty pages that features fill through Pagina.
  paginas_ = {CriaPaginaNFe(), CriaPaginaCTe(), CriaPaginaVazia(), CriaPaginaEventos(), CriaPaginaVazia(),
              CriaPaginaNFSe()};
  // Object names parallel paginas_ by index.
  const char* nomes[] = {"tbNFe", "tbCTe", "tbManifesto", "tbEventos", "tbItensNFe", "tbNFSe"};
  for (std::size_t i = 0; i < paginas_.size(); ++i) {
    paginas_[i]->setObjectName(nomes[i]);
    tbcPrincipal->addWidget(paginas_[i]);
  }
  corpo->addWidget(tbcPrincipal, 1);
  lblCopyright = new QLabel(this);
  lblCopyright->setObjectName("lblCopyright");
  corpo->addWidget(lblCopyright);
  raiz->addLayout(corpo, 1);

  Conecta(btnNFe, &TfrmGerenciarDFe::btnNFeClick);
  Conecta(btnCTe, &TfrmGerenciarDFe::btnCTeClick);
  Conecta(btnNFSe, &TfrmGerenciarDFe::btnNFSeClick);
  Conecta(btnSair, &TfrmGerenciarDFe::btnSairClick);
  SetBotaoSair(btnSair);

  // A new window shows the NF-e page, as after its menu button.
  lblTitulo->setText("Gerenciar DF-e [ NF-e ]");
  MarcaBotaoMenu(btnNFe);
  // Buttons of features made elsewhere stay off until a feature takes them.
  for (QPushButton* b : {btnManifestar, btnManifestarCTe, btnItensNF, btnFiltraCategoria, txtLimpaFiltro})
    b->setEnabled(false);
}

// The column layout is there so a feature can add to the page through its layout.
QWidget* TfrmGerenciarDFe::CriaPaginaVazia() {
  auto* p = new QWidget(this);
  Coluna(p);
  return p;
}

// Binds the view to the model with fixed 25-pixel rows. ordemVisual lists logical columns in the
// order they should show; each is looked up at its current visual position before it moves, since
// earlier moves shift the others: {3, 0} moves column 3 to position 0, then column 0, now at 1,
// stays at 1. An empty list keeps the model's order.
QTableView* TfrmGerenciarDFe::CriaGrade(TModeloGrade* modelo, const char* nome, const std::vector<int>& ordemVisual) {
  auto* g = new QTableView(this);
  g->setObjectName(nome);
  ui::BindTableView(*g, *modelo);
  g->verticalHeader()->hide();
  g->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  g->verticalHeader()->setDefaultSectionSize(25);
  g->setIconSize(QSize(18, 18));
  g->setWordWrap(true);
  g->horizontalHeader()->setHighlightSections(false);
  g->horizontalHeader()->setSectionsClickable(true);
  g->horizontalHeader()->setMinimumSectionSize(24);
  g->horizontalHeader()->setStretchLastSection(false);
  g->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  // Order of the visible columns; the others are hidden.
  for (int visual = 0; visual < static_cast<int>(ordemVisual.size()); ++visual)
    g->horizontalHeader()->moveSection(g->horizontalHeader()->visualIndex(ordemVisual[static_cast<std::size_t>(visual)]),
                                       visual);
  // A click on a column title orders the rows by that column.
  connect(g->horizontalHeader(), &QHeaderView::sectionClicked, this, [g, modelo](int coluna) {
    // The model maps the column to a field name; a column without one, a closed table or a name
    // the table lacks leaves the order as it is. Controls and view updates are off during the
    // reindex so the grid repaints once; the indicator always shows ascending, the only order
    // SetIndexFieldNames is given here.
    const std::string campo = modelo->Campo(coluna);
    auto& t = modelo->Table();
    if (campo.empty() || !t.Active() || !t.FindField(campo)) return;
    g->setUpdatesEnabled(false);
    t.DisableControls();
    t.SetIndexFieldNames(campo);
    t.EnableControls();
    g->setUpdatesEnabled(true);
    g->horizontalHeader()->setSortIndicatorShown(true);
    g->horizontalHeader()->setSortIndicator(coluna, Qt::AscendingOrder);
  });
  return g;
}

namespace {

// A column is never narrower than its title in the header's bold type, its
// padding and its border: no title is cut.
void AplicaColunas(QTableView* g, const std::vector<TColunaGrade>& colunas) {
  // Example: a title 60 pixels wide in bold gives a column of at least 74, even when Largura is
  // 50; colunas is indexed like the model's columns.
  QFont negrito = g->horizontalHeader()->font();
  negrito.setBold(true);
  const QFontMetrics medida(negrito);
  for (int i = 0; i < static_cast<int>(colunas.size()); ++i) {
    const auto& c = colunas[static_cast<std::size_t>(i)];
    g->setColumnHidden(i, c.Oculta);
    if (!c.Oculta)
      g->setColumnWidth(i, std::max(c.Largura, medida.horizontalAdvance(QString::fromUtf8(c.Titulo)) + 14));
  }
}

}  // namespace

QWidget* TfrmGerenciarDFe::CriaPaginaNFe() {
  auto* p = new QWidget(this);
  auto* v = Coluna(p);
  QFrame* filtros = nullptr;
  auto* g = PainelFiltros(p, v, filtros);
  edtCampoPesquisaNFe = Combo(filtros, "edtCampoPesquisaNFe", {"Número", "Chave", "Emitente"}, 0);
  edtPesquisaNFe = Pesquisa(filtros, "edtPesquisaNFe", "Pesquisar...");
  btnPesquisaNFe = Botao(filtros, "btnPesquisaNFe", "Pesquisar", "pesquisa");
  edtOrdenaNFe = Combo(filtros, "edtOrdenaNFe", {"Número", "Chave", "Emitente", "Data de Emissão"}, 3);
  edtDataNFe = Combo(filtros, "edtDataNFe",
                     {"Data de Emissão", "Data de Confirmação", "Data da Ciência", "Data Download"}, 0);
  edtDe = Data(filtros, "edtDe");
  edtAte = Data(filtros, "edtAte");
  // The default, index 6, is "Sem Manifestação / Ciência"; the situation combo starts on
  // Autorizado.
  edtSituacaoManifestoNfe =
      Combo(filtros, "edtSituacaoManifestoNfe",
            {"Todas", "Sem Manifestação", "Ciência Operação", "Desconhecimento", "Operação não Realizada",
             "Confirmadas", "Sem Manifestação / Ciência"},
            6);
  edtSituacaoNFe = Combo(filtros, "edtSituacaoNFe", {"Todas", "Autorizado", "Cancelado", "Denegado"}, 1);
  edtUtilizacao = Combo(filtros, "edtUtilizacao", {"Todas", "Pendente", "Concluída"}, 0);
  btnFiltraCategoria = Botao(filtros, "btnFiltraCategoria", "Categorias", "secundario");
  txtLimpaFiltro = Botao(filtros, "txtLimpaFiltro", "Limpar Filtro", "secundario");
  // Parented to the window and hidden here; FiltroNFe reads its checked items and
  // txtLimpaFiltroClick clears it.
  lstCategoria = new QListWidget(this);
  lstCategoria->setObjectName("lstCategoria");
  lstCategoria->hide();

  Linha(g, {Rotulo("Pesquisar por", filtros), edtCampoPesquisaNFe, edtPesquisaNFe, btnPesquisaNFe, nullptr,
             Rotulo("Ordenar por", filtros), edtOrdenaNFe});
  Linha(g, {Rotulo("Período", filtros), edtDataNFe, edtDe, Rotulo("até", filtros), edtAte, nullptr,
             Rotulo("Manifestação", filtros), edtSituacaoManifestoNfe});
  Linha(g, {Rotulo("Situação", filtros), edtSituacaoNFe, Rotulo("Utilização", filtros), edtUtilizacao, nullptr,
             btnFiltraCategoria, txtLimpaFiltro});

  auto* acoes = new QHBoxLayout;
  acoes->setSpacing(8);
  cbkTodos = new QCheckBox("Selecionar todos", p);
  cbkTodos->setObjectName("cbkTodos");
  recImprimeDanfe = Botao(p, "recImprimeDanfe", "Danfe", "acao");
  btnImpressao = Botao(p, "btnImpressao", "Relatório", "acao");
  btnDownloadsXML = Botao(p, "btnDownloadsXML", "Download XML", "acao");
  btnEventos = Botao(p, "btnEventos", "Eventos", "acao");
  btnItensNF = Botao(p, "btnItensNF", "Itens da NF-e", "acao");
  btnManifestar = Botao(p, "btnManifestar", "Manifestar", "acao");
  acoes->addWidget(cbkTodos);
  acoes->addSpacing(12);
  for (auto* b : {recImprimeDanfe, btnImpressao, btnDownloadsXML, btnEventos, btnItensNF, btnManifestar})
    acoes->addWidget(b);
  acoes->addStretch();
  v->addLayout(acoes);

  // Cells get their drawing only on rows whose NFE_ID is above 0; other rows, or a table without
  // that column, get the default. The id is read through Cell by row and column index, not through
  // the current record.
  modeloNFe_ = new TModeloGrade(
      controle_.tableNotaFiscal, ColunasNFe(),
      [this](int linha, int coluna, const std::string& valor) {
        const auto& t = controle_.tableNotaFiscal;
        const auto* id = t.FindField("NFE_ID");
        if (!id || platform::ValueAsInt64(t.Cell(linha, static_cast<std::size_t>(id->Index()))) <= 0) return TDesenhoCelula{};
        return DesenhoCelulaNFe(coluna, valor, controle_.Dados() && controle_.Dados()->UsuarioClientePelm,
                                controle_.UsaCentroCusto());
      },
      this);
  gridNFe = CriaGrade(modeloNFe_, "gridNFe", OrdemVisualNFe());
  AplicaColunas(gridNFe, ColunasNFe());
  // Starts with no actions and pops up only after a feature has added some.
  PopupMenuNFe = new QMenu(gridNFe);
  PopupMenuNFe->setObjectName("PopupMenuNFe");
  gridNFe->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(gridNFe, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    if (!PopupMenuNFe->actions().isEmpty()) PopupMenuNFe->popup(gridNFe->viewport()->mapToGlobal(pos));
  });
  v->addWidget(gridNFe, 1);

  auto* legendas = new QHBoxLayout;
  legendas->setSpacing(4);
  auto* legendas2 = new QHBoxLayout;
  legendas2->setSpacing(4);
  std::tie(imgCentroCustoOK, lblCentroCustoOK) =
      Legenda(p, legendas, icoCentroCustoOK, "imgCentroCustoOK", "lblCentroCustoOK", "CC Informado");
  std::tie(imgCentroCustoNaoInformado, lblCentroCustoNaoInformado) =
      Legenda(p, legendas, icoCentroCustoErro, "imgCentroCustoNaoInformado", "lblCentroCustoNaoInformado", "CC não Informado");
  std::tie(imgItensok, lblItensOK) = Legenda(p, legendas, icoLikeUp, "imgItensok", "lblItensOK", "Todos itens relacionados.");
  std::tie(imgItensNaoRel, lblItensNaoRel) =
      Legenda(p, legendas, icoLikeDown, "imgItensNaoRel", "lblItensNaoRel", "Relacionamento não concluído");
  std::tie(imgOK, lblPelmOK) = Legenda(p, legendas2, icoCheck, "imgOK", "lblPelmOK", "Notas escrituradas Pelm");
  std::tie(imgAlert, lblAlert) = Legenda(p, legendas2, icoAlerta, "imgAlert", "lblAlert", "Notas pendentes de validação - Pelm");
  // These two entries are not kept in members: no visibility rule touches them.
  Legenda(p, legendas2, icoUtilizacao, "imgUtilizacaoConcluida", "lblUtilizacaoConcluida", "Utilização Concluída");
  Legenda(p, legendas2, icoUtilizacaoNaoConcluida, "imgUtilizacaoPendente", "lblUtilizacaoPendente", "Utilização Pendente");
  legendas->addStretch();
  legendas2->addStretch();
  v->addLayout(legendas);
  v->addLayout(legendas2);

  // Enter in the search box runs the same search as the button.
  Conecta(btnPesquisaNFe, &TfrmGerenciarDFe::btnPesquisaNFeClick);
  PesquisaComEnter(edtPesquisaNFe, &TfrmGerenciarDFe::btnPesquisaNFeClick);
  Conecta(txtLimpaFiltro, &TfrmGerenciarDFe::txtLimpaFiltroClick);
  Conecta(cbkTodos, &TfrmGerenciarDFe::cbkTodosClick);
  Conecta(recImprimeDanfe, &TfrmGerenciarDFe::recImprimeDanfeClick);
  Conecta(btnImpressao, &TfrmGerenciarDFe::btnImpressaoClick);
  Conecta(btnDownloadsXML, &TfrmGerenciarDFe::btnDownloadsXMLClick);
  Conecta(btnEventos, &TfrmGerenciarDFe::btnEventosClick);
  return p;
}

QWidget* TfrmGerenciarDFe::CriaPaginaCTe() {
  auto* p = new QWidget(this);
  auto* v = Coluna(p);
  QFrame* filtros = nullptr;
  auto* g = PainelFiltros(p, v, filtros);
  edtCampoPesquisaCTe = Combo(filtros, "edtCampoPesquisaCTe", {"Número", "Chave", "Emitente"}, 0);
  edtPesquisaCTe = Pesquisa(filtros, "edtPesquisaCTe", "Pesquisar...");
  btnPesquisaCTe = Botao(filtros, "btnPesquisaCTe", "Pesquisar", "pesquisa");
  edtOrdernarCTe = Combo(filtros, "edtOrdernarCTe", {"Número", "Chave", "Emitente", "Data de Emissão"}, 3);
  edtDeCTe = Data(filtros, "edtDeCTe");
  edtAteCTe = Data(filtros, "edtAteCTe");
  cbkSomenteTomados = new QCheckBox("Somente Tomados", filtros);
  cbkSomenteTomados->setObjectName("cbkSomenteTomados");
  btnFiltroCT = Botao(filtros, "btnFiltroCT", "Mais filtros", "secundario");
  Linha(g, {Rotulo("Pesquisar por", filtros), edtCampoPesquisaCTe, edtPesquisaCTe, btnPesquisaCTe, nullptr,
             Rotulo("Ordenar por", filtros), edtOrdernarCTe});
  Linha(g, {Rotulo("Emissão de", filtros), edtDeCTe, Rotulo("até", filtros), edtAteCTe, cbkSomenteTomados, nullptr,
             btnFiltroCT});

  // Hidden at first; FiltroCTe applies its filters only while this frame is shown.
  recFiltroMaisCTe = new QFrame(p);
  recFiltroMaisCTe->setObjectName("recFiltroMaisCTe");
  auto* mais = new QHBoxLayout(recFiltroMaisCTe);
  mais->setContentsMargins(12, 8, 12, 8);
  edtSituacaoCTe = Combo(recFiltroMaisCTe, "edtSituacaoCTe", {"Todas", "Autorizado", "Cancelado", "Denegado"}, 0);
  edtSituacaoManifestoCTE = Combo(recFiltroMaisCTe, "edtSituacaoManifestoCTE",
                                  {"Todas", "Sem Manifestação", "Desacordo", "Confirmação CT-e"}, 0);
  btnFiltroMaisCT = Botao(recFiltroMaisCTe, "btnFiltroMaisCT", "Fechar filtros", "secundario");
  mais->addWidget(Rotulo("Situação", recFiltroMaisCTe));
  mais->addWidget(edtSituacaoCTe);
  mais->addSpacing(12);
  mais->addWidget(Rotulo("Manifestação", recFiltroMaisCTe));
  mais->addWidget(edtSituacaoManifestoCTE);
  mais->addStretch();
  mais->addWidget(btnFiltroMaisCT);
  recFiltroMaisCTe->hide();
  v->addWidget(recFiltroMaisCTe);

  auto* acoes = new QHBoxLayout;
  btnImprimeDacte = Botao(p, "btnImprimeDacte", "Dacte", "acao");
  btnEventoCTe = Botao(p, "btnEventoCTe", "Eventos", "acao");
  btnManifestarCTe = Botao(p, "btnManifestarCTe", "Manifestar", "acao");
  for (auto* b : {btnImprimeDacte, btnEventoCTe, btnManifestarCTe}) acoes->addWidget(b);
  acoes->addStretch();
  v->addLayout(acoes);

  // The CT-e grid watches the same tableNotaFiscal as the NF-e grid; while the table has no
  // record, cells get the default drawing.
  modeloCTe_ = new TModeloGrade(
      controle_.tableNotaFiscal, ColunasCTe(),
      [this](int, int coluna, const std::string& valor) {
        if (controle_.tableNotaFiscal.RecordCount() < 1) return TDesenhoCelula{};
        return DesenhoCelulaCTe(coluna, valor);
      },
      this);
  GridCTe = CriaGrade(modeloCTe_, "GridCTe", OrdemVisualCTe());
  AplicaColunas(GridCTe, ColunasCTe());
  v->addWidget(GridCTe, 1);

  auto* legendas = new QHBoxLayout;
  Legenda(p, legendas, icoCaminhao, "imgTomador", "lblTomador", "Empresa tomadora do serviço");
  legendas->addStretch();
  v->addLayout(legendas);

  Conecta(btnPesquisaCTe, &TfrmGerenciarDFe::btnPesquisaCTeClick);
  PesquisaComEnter(edtPesquisaCTe, &TfrmGerenciarDFe::btnPesquisaCTeClick);
  Conecta(btnFiltroCT, &TfrmGerenciarDFe::btnFiltroCTClick);
  Conecta(btnFiltroMaisCT, &TfrmGerenciarDFe::btnFiltroMaisCTClick);
  Conecta(btnImprimeDacte, &TfrmGerenciarDFe::btnImprimeDacteClick);
  Conecta(btnEventoCTe, &TfrmGerenciarDFe::btnEventoCTeClick);
  return p;
}

QWidget* TfrmGerenciarDFe::CriaPaginaNFSe() {
  auto* p = new QWidget(this);
  auto* v = Coluna(p);
  QFrame* filtros = nullptr;
  auto* g = PainelFiltros(p, v, filtros);
  edtCampoPesquisaNFSe = Combo(filtros, "edtCampoPesquisaNFSe", {"Número", "CNPJ Prestador", "Razão Prestador"}, 0);
  edtPesquisaNFSe = Pesquisa(filtros, "edtPesquisaNFSe", "Pesquisar...");
  SearchEditButton1 = Botao(filtros, "SearchEditButton1", "Pesquisar", "pesquisa");
  edtOrdenaNFSe = Combo(filtros, "edtOrdenaNFSe", {"Número", "Razão Prestador"}, 0);
  edtDeNFSe = Data(filtros, "edtDeNFSe");
  edtAteNFSe = Data(filtros, "edtAteNFSe");
  Linha(g, {Rotulo("Pesquisar por", filtros), edtCampoPesquisaNFSe, edtPesquisaNFSe, SearchEditButton1, nullptr,
             Rotulo("Ordenar por", filtros), edtOrdenaNFSe});
  Linha(g, {Rotulo("Emissão de", filtros), edtDeNFSe, Rotulo("até", filtros), edtAteNFSe, nullptr});

  auto* acoes = new QHBoxLayout;
  btnDanfse = Botao(p, "btnDanfse", "Danfse", "acao");
  acoes->addWidget(btnDanfse);
  acoes->addStretch();
  v->addLayout(acoes);

  // As for NF-e: only rows with a positive NFSTM_ID get the NFS-e drawing.
  modeloNFSe_ = new TModeloGrade(
      controle_.tableNFSe, ColunasNFSe(),
      [this](int linha, int coluna, const std::string& valor) {
        const auto& t = controle_.tableNFSe;
        const auto* id = t.FindField("NFSTM_ID");
        if (!id || platform::ValueAsInt64(t.Cell(linha, static_cast<std::size_t>(id->Index()))) <= 0) return TDesenhoCelula{};
        return DesenhoCelulaNFSe(coluna, valor);
      },
      this);
  // An empty order keeps the model's column order.
  GridNFSe = CriaGrade(modeloNFSe_, "GridNFSe", {});
  AplicaColunas(GridNFSe, ColunasNFSe());
  v->addWidget(GridNFSe, 1);
  auto* legendas = new QHBoxLayout;
  Legenda(p, legendas, icoUtilizacao, "imgNFSeRegular", "lblNFSeRegular", "NFS-e Regular");
  Legenda(p, legendas, icoUtilizacaoNaoConcluida, "imgNFSeCancelada", "lblNFSeCancelada", "NFS-e Cancelada");
  legendas->addStretch();
  v->addLayout(legendas);

  Conecta(SearchEditButton1, &TfrmGerenciarDFe::SearchEditButton1Click);
  PesquisaComEnter(edtPesquisaNFSe, &TfrmGerenciarDFe::SearchEditButton1Click);
  Conecta(btnDanfse, &TfrmGerenciarDFe::btnDanfseClick);
  return p;
}

QWidget* TfrmGerenciarDFe::CriaPaginaEventos() {
  auto* p = new QWidget(this);
  auto* v = Coluna(p);
  auto* cab = Painel(p);
  auto* g = new QGridLayout(cab);
  g->setContentsMargins(14, 10, 14, 10);
  lblTituloEventos = new QLabel("EVENTOS NF-E", cab);
  lblTituloEventos->setObjectName("lblTituloEventos");
  lblCaptionNumeroEvento = Rotulo("Número NF-e:", cab);
  lblCaptionChaveEvento = Rotulo("Chave NF-e:", cab);
  lblNumeroEvento = new QLabel(cab);
  lblNumeroEvento->setObjectName("lblNumeroEvento");
  lblSerieEvento = new QLabel(cab);
  lblSerieEvento->setObjectName("lblSerieEvento");
  lblChaveEvento = new QLabel(cab);
  lblChaveEvento->setObjectName("lblChaveEvento");
  // The key can be selected with the mouse so the user can copy it.
  lblChaveEvento->setTextInteractionFlags(Qt::TextSelectableByMouse);
  for (auto* l : {lblNumeroEvento, lblSerieEvento, lblChaveEvento}) l->setProperty("class", "valorEvento");
  btnVoltarEventosNFe = Botao(cab, "btnVoltarEventosNFe", "Voltar", "acao");
  g->addWidget(lblTituloEventos, 0, 0, 1, 4);
  g->addWidget(btnVoltarEventosNFe, 0, 5, Qt::AlignRight);
  g->addWidget(lblCaptionNumeroEvento, 1, 0);
  g->addWidget(lblNumeroEvento, 1, 1);
  g->addWidget(Rotulo("Série:", cab), 1, 2);
  g->addWidget(lblSerieEvento, 1, 3);
  g->addWidget(lblCaptionChaveEvento, 2, 0);
  g->addWidget(lblChaveEvento, 2, 1, 1, 5);
  g->setColumnStretch(4, 1);
  v->addWidget(cab);

  // No drawing callback: event rows keep the default look.
  modeloEventos_ = new TModeloGrade(controle_.tableViewEvento, ColunasEventos(), {}, this);
  gridEventosNFe = CriaGrade(modeloEventos_, "gridEventosNFe", {});
  AplicaColunas(gridEventosNFe, ColunasEventos());
  v->addWidget(gridEventosNFe, 1);
  Conecta(btnVoltarEventosNFe, &TfrmGerenciarDFe::btnVoltarEventosNFeClick);
  return p;
}

namespace {

// A failure of a handler is shown by the application's error handler.
void Protegido(const std::function<void()>& acao) {
  // Catches every exception, so a handler's failure is reported by the application's handler and
  // the slot returns normally.
  try {
    acao();
  } catch (...) {
    ui::HandleException(std::current_exception());
  }
}

}  // namespace

void TfrmGerenciarDFe::Conecta(QAbstractButton* botao, void (TfrmGerenciarDFe::*acao)()) {
  // The member pointer lets one helper connect each button to its handler with the same exception
  // handling.
  connect(botao, &QAbstractButton::clicked, this, [this, acao] { Protegido([&] { (this->*acao)(); }); });
}

void TfrmGerenciarDFe::PesquisaComEnter(QLineEdit* caixa, void (TfrmGerenciarDFe::*pesquisa)()) {
  // Enter in a search box with a text searches that box's own list.
  connect(caixa, &QLineEdit::returnPressed, this, [this, caixa, pesquisa] {
    // Blank or space-only text does nothing on Enter, while the button searches even with an empty
    // box.
    if (!platform::Trim(S(caixa->text())).empty()) Protegido([&] { (this->*pesquisa)(); });
  });
}

// ---------------------------------------------------------------- opening

bool TfrmGerenciarDFe::getIniConexao() { return TRestConexaoTrelvano::getIniConexao(); }

// Empty while the controller has no data.
std::string TfrmGerenciarDFe::EmpresaAtiva() const {
  return controle_.Dados() ? controle_.Dados()->EmpresaAtivaID : std::string();
}

void TfrmGerenciarDFe::PreparaAbertura(const admin::TDadosBasico& pDadosBasicos) {
  ChangeTab(TPagina::tbNFe);
  const platform::TDateTime hoje = platform::Date();
  // The NF-e, CT-e and NFS-e periods all start at InicioPeriodoPadrao of today and end today.
  const QDate inicio = QData(InicioPeriodoPadrao(hoje));
  edtDe->setDate(inicio);
  edtDeNFSe->setDate(inicio);
  edtAteNFSe->setDate(QDate::currentDate());
  edtDeCTe->setDate(edtDe->date());
  edtAte->setDate(QDate::currentDate());
  edtAteCTe->setDate(QDate::currentDate());

  // Only when the company opens is the note table closed and the NF-e page shown.
  if (controle_.AbreEmpresa(pDadosBasicos)) {
    controle_.tableNotaFiscal.Close();
    btnNFeClick();
  }
  // Carriage returns in the company text become newlines, so the plain-text label breaks its
  // lines.
  lblEmpresaAtiva->setText(Q(platform::ReplaceAll(TextoEmpresaAtiva(pDadosBasicos), "\r", "\n")));
  // AplicaVisibilidade comes last because it reads the controller's data and cost-centre setting,
  // which need the company and configuration loaded.
  controle_.CarregaConfiguracao();
  AplicaVisibilidade();
}

void TfrmGerenciarDFe::ChamaForm(const admin::TDadosBasico& pDadosBasicos) {
  try {
    PreparaAbertura(pDadosBasicos);
    setWindowState(windowState() | Qt::WindowMaximized);
    ShowModal();
  } catch (const std::exception& e) {
    // Only std::exception is wrapped, with "Erro. " before its message; other exception types pass
    // as they are.
    throw EVORuException(std::string("Erro. ") + e.what());
  }
}

void TfrmGerenciarDFe::AplicaVisibilidade() {
  // Dereferences Dados() with no check, so the controller's data must be loaded before this runs.
  visibilidade_ = gerenciar::Visibilidade(*controle_.Dados(), controle_.UsaCentroCusto());
  const auto& v = visibilidade_;
  for (QWidget* w : {static_cast<QWidget*>(imgCentroCustoOK), static_cast<QWidget*>(lblCentroCustoOK),
                     static_cast<QWidget*>(imgCentroCustoNaoInformado), static_cast<QWidget*>(lblCentroCustoNaoInformado)})
    w->setVisible(v.LegendaCentroCusto);
  for (QWidget* w : {imgItensok, lblItensOK, imgItensNaoRel, lblItensNaoRel, imgOK, lblPelmOK, imgAlert, lblAlert})
    w->setVisible(v.LegendasCliente);
  // The grid is hidden while columns are toggled so it lays out once; it is shown again if it was
  // visible, or while the window itself is not shown yet, since then a child reports not visible
  // even though it will be shown with the window.
  const bool visivel = gridNFe->isVisible();
  gridNFe->setVisible(false);
  for (int c : {kColunaRelProdNFe, kColunaCentroCustoNFe, kColunaPelmNFe}) gridNFe->setColumnHidden(c, !v.ColunasSinaisCliente);
  gridNFe->setColumnHidden(kColunaCategoriaNFe, !v.ColunaCategoria);
  gridNFe->setVisible(visivel || !isVisible());
  for (auto& e : extensoes_) e->Abertura(visibilidade_);
}

void TfrmGerenciarDFe::FormShow() {
  // A default TDadosBasico is used when the controller has no data.
  habilitacao_ = gerenciar::Habilitacao(controle_.Dados() ? *controle_.Dados() : admin::TDadosBasico{}, perfil_);
  // The manifest buttons need both the user's permission and a feature that took them through
  // LigaAcao, which leaves these two as they are.
  btnManifestar->setEnabled(habilitacao_.Manifestar && AcaoDisponivel(btnManifestar));
  btnManifestarCTe->setEnabled(habilitacao_.ManifestarCTe && AcaoDisponivel(btnManifestarCTe));
  btnNFSe->setEnabled(habilitacao_.NFSe);
  btnFiltraCategoria->setToolTip("Clique para filtra as notas por categoria!");
  for (QTableView* g : {gridNFe, GridCTe, GridNFSe, gridEventosNFe}) g->verticalHeader()->setDefaultSectionSize(25);
  // The main window is hidden while this one is shown and shown again in FormClose.
  MostraPrincipal(false);
  for (auto& e : extensoes_) e->FormShow();
}

void TfrmGerenciarDFe::FormCloseQuery(bool& canClose) {
  // Closing is refused while an action runs; otherwise every feature is asked, and any one
  // returning false keeps the window open.
  if (execucao_.EmExecucao()) {
    canClose = false;
    return;
  }
  for (auto& e : extensoes_)
    if (!e->PodeFechar()) canClose = false;
}

void TfrmGerenciarDFe::FormClose() {
  // The overlay is hidden in case an action left it showing, then the main window comes back.
  ui::TLoading::Hide();
  MostraPrincipal(true);
}

void TfrmGerenciarDFe::MostraPrincipal(bool mostrar) {
  if (principal_) principal_->setVisible(mostrar);
}

// ---------------------------------------------------------------- pages

void TfrmGerenciarDFe::ChangeTab(TPagina pagina) { tbcPrincipal->setCurrentIndex(static_cast<int>(pagina)); }

// The stack index read back as TPagina, valid because paginas_ follows the enum order.
TPagina TfrmGerenciarDFe::PaginaAtual() const { return static_cast<TPagina>(tbcPrincipal->currentIndex()); }

// at throws for a value past the six pages.
QWidget* TfrmGerenciarDFe::Pagina(TPagina pagina) const { return paginas_.at(static_cast<std::size_t>(pagina)); }

void TfrmGerenciarDFe::MarcaBotaoMenu(QPushButton* atual) {
  for (QPushButton* b : {btnNFe, btnCTe, btnNFSe}) {
    const bool eu = b == atual;
    // The current page's button gets kCorMenuAtual with white text, the others kCorMenuOutro; the
    // disabled rule is repeated because a widget's own style sheet takes precedence over the
    // window's for that widget.
    b->setStyleSheet(QString("QPushButton { background: %1; color: %2; } "
                             "QPushButton:disabled { background: #3A4A68; color: #8290AA; }")
                         .arg(eu ? kCorMenuAtual : kCorMenuOutro, eu ? "white" : "#192845"));
  }
}

void TfrmGerenciarDFe::btnNFeClick() {
  // NF-e and CT-e lists share tableNotaFiscal, so switching kind closes it and a page never shows
  // the other kind's rows; the user searches again.
  controle_.tableNotaFiscal.SetFiltered(false);
  controle_.tableNotaFiscal.Close();
  ChangeTab(TPagina::tbNFe);
  lblTitulo->setText("Gerenciar DF-e [ NF-e ]");
  MarcaBotaoMenu(btnNFe);
}

void TfrmGerenciarDFe::btnCTeClick() {
  controle_.tableNotaFiscal.SetFiltered(false);
  controle_.tableNotaFiscal.Close();
  ChangeTab(TPagina::tbCTe);
  lblTitulo->setText("Gerenciar DF-e [ CT-e ]");
  MarcaBotaoMenu(btnCTe);
}

void TfrmGerenciarDFe::btnNFSeClick() {
  controle_.tableNotaFiscal.SetFiltered(false);
  controle_.tableNotaFiscal.Close();
  ChangeTab(TPagina::tbNFSe);
  lblTitulo->setText("Gerenciar DF-e [ NFS-e ]");
  MarcaBotaoMenu(btnNFSe);
}

void TfrmGerenciarDFe::btnSairClick() { close(); }

// Undoes AbreEventos' locking of the menu and exit, as btnVoltarEventosNFeClick does, but always
// to the NF-e page.
void TfrmGerenciarDFe::Rectangle7Click() {
  ChangeTab(TPagina::tbNFe);
  recMenu->setEnabled(true);
  btnSair->setEnabled(true);
}

// ---------------------------------------------------------------- features of other files

void TfrmGerenciarDFe::LigaAcao(QAbstractButton* botao, std::function<void()> acao) {
  // A null button is ignored; each one is recorded for AcaoDisponivel and its action runs through
  // Protegido. The two manifest buttons are not enabled here: FormShow enables them only with the
  // user's permission.
  if (!botao) return;
  acoesDisponiveis_.push_back(botao);
  connect(botao, &QAbstractButton::clicked, this, [acao = std::move(acao)] { Protegido(acao); });
  if (botao != btnManifestar && botao != btnManifestarCTe) botao->setEnabled(true);
}

bool TfrmGerenciarDFe::AcaoDisponivel(QAbstractButton* botao) const {
  return std::find(acoesDisponiveis_.begin(), acoesDisponiveis_.end(), botao) != acoesDisponiveis_.end();
}

bool TfrmGerenciarDFe::Executa(const std::string& aviso, std::function<void()> trabalho,
                               std::function<void(std::exception_ptr)> fim) {
  // The early check keeps the overlay from showing when another action runs.
  if (execucao_.EmExecucao()) return false;
  ui::TLoading::Show(this, aviso);
  // The end step runs on the UI thread and hides the overlay before fim, so a fim that throws
  // still leaves it hidden.
  return execucao_.Inicia(std::move(trabalho), [this, fim = std::move(fim)](std::exception_ptr erro) {
    ui::TLoading::Hide();
    fim(erro);
  });
}

bool TfrmGerenciarDFe::ExecutaComParada(const std::string& aviso, const std::string& espera,
                                        std::function<void(const std::atomic<bool>& parada)> trabalho,
                                        std::function<void(std::exception_ptr, bool parado)> fim) {
  if (execucao_.EmExecucao()) return false;
  // The stop flag is shared by the overlay's stop button, the worker and the end step, so it lives
  // in a shared_ptr that outlives this call.
  auto parada = std::make_shared<std::atomic<bool>>(false);
  ui::TLoading::Show(this, aviso);
  // Pressing stop only sets the flag; the work must check it, and the request guard below watches
  // it too.
  ui::TLoading::BotaoParar([parada] { *parada = true; });
  // Connections left from an earlier action are dropped so only this action's elapsed text
  // updates.
  relogioEspera_->disconnect();
  if (!espera.empty()) {
    const auto inicio = std::chrono::steady_clock::now();
    // Example: espera "Aguardando o servidor: " after 7 seconds shows "Aguardando o servidor: 7
    // s".
    const auto mostra = [espera, inicio] {
      const auto segundos =
          std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - inicio).count();
      ui::TLoading::Progresso(espera + std::to_string(segundos) + " s");
    };
    // Called once now so the overlay shows 0 s before the first tick.
    mostra();
    connect(relogioEspera_, &QTimer::timeout, this, mostra);
    relogioEspera_->start();
  }
  const bool iniciou = execucao_.Inicia(
      [parada, trabalho = std::move(trabalho)] {
        // The requests to the central server made for the action stop with it.
        platform::TParadaDaThread guarda(parada.get());
        trabalho(*parada);
      },
      [this, parada, fim = std::move(fim)](std::exception_ptr erro) {
        relogioEspera_->stop();
        ui::TLoading::Hide();
        // parado tells whether stop was pressed, even when the work finished anyway.
        fim(erro, parada->load());
      });
  // A refused start stops the timer and hides the overlay so nothing is left showing.
  if (!iniciou) {
    relogioEspera_->stop();
    ui::TLoading::Hide();
  }
  return iniciou;
}

// Row numbers are record positions, read through the "selecionar" column cell by cell; highlighted
// rows count only when none is ticked, each row once and in ascending order through the set, and
// rows past RecordCount are dropped. A closed table or one without the column gives an empty list.
std::vector<int> TfrmGerenciarDFe::LinhasEscolhidasNFe() const {
  std::vector<int> linhas;
  const auto& t = controle_.tableNotaFiscal;
  const auto* marca = t.Active() ? t.FindField("selecionar") : nullptr;
  if (!marca) return linhas;
  const auto coluna = static_cast<std::size_t>(marca->Index());
  for (int r = 0; r < t.RecordCount(); ++r)
    if (platform::ValueAsBoolean(t.Cell(r, coluna))) linhas.push_back(r);
  if (!linhas.empty()) return linhas;
  // Nothing ticked: the rows the user highlighted count, as "Danfe" takes
  // the highlighted row.
  if (auto* selecao = gridNFe->selectionModel()) {
    std::set<int> destacadas;
    for (const QModelIndex& i : selecao->selectedIndexes())
      if (i.isValid() && i.row() < t.RecordCount()) destacadas.insert(i.row());
    linhas.assign(destacadas.begin(), destacadas.end());
  }
  return linhas;
}

void TfrmGerenciarDFe::ToastErro(const std::string& texto) {
  ui::TLoading::ToastMessage(this, texto, Qt::AlignBottom, kFundoErro, kFonteToast, 5);
}

void TfrmGerenciarDFe::ToastSucesso(const std::string& texto) {
  ui::TLoading::ToastMessage(this, texto, Qt::AlignBottom, kFundoSucesso, kFonteToast, 5);
}

void TfrmGerenciarDFe::MostraFalha(const std::string& texto, const std::string& motivo) {
  // Example: ("Falhou.", "sem rede") shows "Falhou.", a blank line and "Motivo: sem rede"; without
  // a reason only the trimmed text is shown.
  ui::Dialogs::MessageDlg(platform::Trim(texto) + (motivo.empty() ? "" : "\n\nMotivo: " + motivo),
                          ui::TMsgDlgType::mtWarning, {ui::TMsgDlgBtn::mbOK});
}

// ---------------------------------------------------------------- lists

TFiltroNFe TfrmGerenciarDFe::FiltroNFe() const {
  TFiltroNFe f;
  f.CampoPesquisa = static_cast<TCampoPesquisa>(edtCampoPesquisaNFe->currentIndex());
  f.Pesquisa = S(edtPesquisaNFe->text());
  f.Ordem = static_cast<TOrdem>(edtOrdenaNFe->currentIndex());
  f.TipoData = static_cast<TTipoData>(edtDataNFe->currentIndex());
  f.De = DataDe(edtDe);
  f.Ate = DataDe(edtAte);
  f.Manifesto = static_cast<TManifestoNFe>(edtSituacaoManifestoNfe->currentIndex());
  f.Situacao = static_cast<TSituacaoDocumento>(edtSituacaoNFe->currentIndex());
  f.Utilizacao = static_cast<TUtilizacao>(edtUtilizacao->currentIndex());
  std::vector<std::string> marcadas;
  for (int i = 0; i < lstCategoria->count(); ++i)
    if (lstCategoria->item(i)->checkState() == Qt::Checked) marcadas.push_back(S(lstCategoria->item(i)->text()));
  // The checked category texts go to the controller, which turns them into the filter's
  // categories.
  f.Categorias = controle_.CategoriasDoFiltro(marcadas);
  return f;
}

TFiltroCTe TfrmGerenciarDFe::FiltroCTe() const {
  TFiltroCTe f;
  f.CampoPesquisa = static_cast<TCampoPesquisa>(edtCampoPesquisaCTe->currentIndex());
  f.Pesquisa = S(edtPesquisaCTe->text());
  f.Ordem = static_cast<TOrdem>(edtOrdernarCTe->currentIndex());
  f.De = DataDe(edtDeCTe);
  f.Ate = DataDe(edtAteCTe);
  f.SomenteTomados = cbkSomenteTomados->isChecked();
  // The extra filters count only while their frame is shown; closing it with btnFiltroMaisCT turns
  // them off.
  f.FiltrosExtras = !recFiltroMaisCTe->isHidden();
  f.Situacao = static_cast<TSituacaoDocumento>(edtSituacaoCTe->currentIndex());
  f.Manifesto = static_cast<TManifestoCTe>(edtSituacaoManifestoCTE->currentIndex());
  return f;
}

TFiltroNFSe TfrmGerenciarDFe::FiltroNFSe() const {
  TFiltroNFSe f;
  f.CampoPesquisa = static_cast<TCampoPesquisaNFSe>(edtCampoPesquisaNFSe->currentIndex());
  f.Pesquisa = S(edtPesquisaNFSe->text());
  f.Ordem = static_cast<TOrdemNFSe>(edtOrdenaNFSe->currentIndex());
  f.De = DataDe(edtDeNFSe);
  f.Ate = DataDe(edtAteNFSe);
  return f;
}

namespace {

// The line a list shows over its empty grid after a search that found
// nothing; hidden while the list has rows or was not searched.
void MostraListaVazia(QTableView* grade, bool vazia) {
  // The label is made once for each grid, on its viewport with a layout of its own, and found by
  // object name afterwards; when there is none and the list has rows, nothing is made.
  auto* aviso = grade->viewport()->findChild<QLabel*>("lblSemRegistros");
  if (!aviso) {
    if (!vazia) return;
    aviso = new QLabel(QString::fromUtf8("Nenhum registro encontrado para a pesquisa."), grade->viewport());
    aviso->setObjectName("lblSemRegistros");
    aviso->setAlignment(Qt::AlignCenter);
    aviso->setStyleSheet("color: #6B7586; font-size: 11pt; background: transparent;");
    auto* l = new QVBoxLayout(grade->viewport());
    l->setContentsMargins(0, 24, 0, 0);
    l->addWidget(aviso, 0, Qt::AlignHCenter | Qt::AlignTop);
    l->addStretch();
  }
  aviso->setVisible(vazia);
}

}  // namespace

void TfrmGerenciarDFe::CarregaLista(platform::TMemTable& destino, void (*declara)(platform::TMemTable&),
                                    const std::string& sql, QTableView* grade, TPagina pagina) {
  // The worker fills a private table, never the one the grid models watch, so no grid is touched
  // off the UI thread; the rows move into destino only in the end step. The shared_ptrs keep the
  // table, the result and the progress notice alive for both steps.
  auto privada = std::make_shared<platform::TMemTable>();
  declara(*privada);
  auto leitura = std::make_shared<TLeitura>();
  auto aviso = std::make_shared<ui::TAvisoDeProgresso>(this);
  // Hidden during the read and shown again in the end step, or at once when the action does not
  // start.
  grade->hide();
  const bool iniciou = Executa(
      "aguarde. carregando dados...",
      [privada, leitura, sql, aviso] {
        *leitura = LeTabela(*privada, sql, [aviso](const platform::TProgressoLeitura& p) {
          (*aviso)(platform::TextoProgressoLeitura(p));
        });
      },
      [this, &destino, privada, leitura, grade, pagina](std::exception_ptr erro) {
        // The filter is cleared even after a failed read.
        destino.SetFiltered(false);
        if (!erro && leitura->Ok) platform::TransfereTabela(*privada, destino);
        if (destino.Active()) destino.First();
        // The empty-list notice changes only after a good read; a failed one leaves it as it was.
        if (!erro && leitura->Ok) MostraListaVazia(grade, !destino.Active() || destino.RecordCount() == 0);
        grade->setAlternatingRowColors(true);
        grade->setShowGrid(true);
        grade->show();
        // A list that could not be read keeps the rows it showed, on its page.
        for (auto& e : extensoes_) e->ListaCarregada(pagina);
        // The failure is thrown after the grid is shown and the features told, with the worker's
        // exception text or the read's reason.
        if (erro || !leitura->Ok) throw EFalhaLeitura(erro ? ui::ExceptionMessage(erro) : leitura->Erro);
      });
  if (!iniciou) grade->show();
}

void TfrmGerenciarDFe::btnPesquisaNFeClick() {
  // A search while another action runs is ignored.
  if (EmExecucao()) return;
  TFiltroNFe f = FiltroNFe();
  const std::string sql = MontaSQLNFe(f, EmpresaAtiva());
  // The select may have changed the date kind or the manifest choice.
  edtDataNFe->setCurrentIndex(static_cast<int>(f.TipoData));
  edtSituacaoManifestoNfe->setCurrentIndex(static_cast<int>(f.Manifesto));
  // The select-all box starts unticked for the new list.
  cbkTodos->setChecked(false);
  CarregaLista(controle_.tableNotaFiscal, DeclaraNotaFiscal, sql, gridNFe, TPagina::tbNFe);
}

void TfrmGerenciarDFe::btnPesquisaCTeClick() {
  if (EmExecucao()) return;
  const TFiltroCTe f = FiltroCTe();
  // The CT-e list fills tableNotaFiscal, the same table as the NF-e list.
  CarregaLista(controle_.tableNotaFiscal, DeclaraNotaFiscal, MontaSQLCTe(f, EmpresaAtiva()), GridCTe, TPagina::tbCTe);
}

void TfrmGerenciarDFe::SearchEditButton1Click() {
  if (EmExecucao()) return;
  const TFiltroNFSe f = FiltroNFSe();
  CarregaLista(controle_.tableNFSe, DeclaraNFSe, MontaSQLNFSe(f, EmpresaAtiva()), GridNFSe, TPagina::tbNFSe);
}

void TfrmGerenciarDFe::btnFiltroCTClick() {
  recFiltroMaisCTe->show();
  btnFiltroCT->setEnabled(false);
}

void TfrmGerenciarDFe::btnFiltroMaisCTClick() {
  recFiltroMaisCTe->hide();
  btnFiltroCT->setEnabled(true);
  // Closing the extra filters searches again at once, so the list drops their effect.
  btnPesquisaCTeClick();
}

void TfrmGerenciarDFe::txtLimpaFiltroClick() {
  // With no categories left, FiltroNFe sends none, and the list is searched again.
  lstCategoria->clear();
  btnPesquisaNFeClick();
}

void TfrmGerenciarDFe::cbkTodosClick() {
  // The grid is hidden with updates off while every row is marked, so it repaints once; it is
  // shown again on failure too, before the exception goes on.
  gridNFe->setUpdatesEnabled(false);
  gridNFe->hide();
  try {
    controle_.MarcaTodos(cbkTodos->isChecked());
  } catch (...) {
    gridNFe->show();
    gridNFe->setUpdatesEnabled(true);
    throw;
  }
  gridNFe->show();
  gridNFe->setUpdatesEnabled(true);
}

bool TfrmGerenciarDFe::FiltraNotasSelecionadas() { return controle_.FiltraNotasSelecionadas(); }

// ---------------------------------------------------------------- documents

void TfrmGerenciarDFe::SolicitaDocumentoAuxiliar(TDocumentoAuxiliar tipo) {
  if (EmExecucao()) return;
  // Danfse takes the current NFS-e id, Danfe and Dacte the current note of tableNotaFiscal; 0
  // means no current record.
  const int idNumero = tipo == TDocumentoAuxiliar::Danfse ? controle_.IdNFSeAtual() : controle_.IdNotaAtual();
  if (idNumero == 0) {
    // An empty list (or none searched yet): say why nothing opens.
    ToastErro(tipo == TDocumentoAuxiliar::Danfe   ? "Nenhuma NF-e selecionada! "
              : tipo == TDocumentoAuxiliar::Dacte ? "Nenhuma CT-e selecionada! "
                                                  : "Nenhuma NFS-e selecionada! ");
    return;
  }
  const std::string id = std::to_string(idNumero);
  const char* aviso = tipo == TDocumentoAuxiliar::Danfe   ? "aguarde... carregando danfe."
                      : tipo == TDocumentoAuxiliar::Dacte ? "aguarde... carregando dacte."
                                                          : "aguarde... carregando danfse.";
  const std::string nome = NomeArquivoDocumento(tipo, id);
  const std::string endereco = EnderecoDocumento(tipo, EmpresaAtiva(), nome);
  // Shared between the worker, which fills them, and the end step, which reads them.
  auto resposta = std::make_shared<std::string>();
  auto naoAberto = std::make_shared<std::string>();  // why the system did not show it
  // When another action runs, nothing starts and nothing is shown.
  ExecutaComParada(
      aviso, "Aguardando o servidor: ",
      [tipo, id, nome, endereco, resposta, naoAberto](const std::atomic<bool>& parada) {
        *resposta = SolicitaDocumento(tipo, id, nome);
        // Opened here, off the window's thread: the system may take a few
        // seconds to say whether a program took it.
        if (!parada && resposta->find("Sucess:") != std::string::npos) TCNUtils::OpenPDF(endereco, 1, *naoAberto);
      },
      [this, tipo, resposta, naoAberto](std::exception_ptr erro, bool parado) {
        // A stop wins over any result: the toast is all the user sees.
        if (parado) {
          ToastErro("Documento não aberto: interrompido pelo usuário. ");
          return;
        }
        // Success is the "Sucess:" marker in the reply; the file was then handed to the system,
        // and only a viewer's refusal is left to report.
        if (!erro && resposta->find("Sucess:") != std::string::npos) {
          if (!naoAberto->empty())
            MostraFalha("Não foi possível abrir o documento no visualizador do sistema.", *naoAberto);
          return;
        }
        MostraFalha(MensagemFalhaDocumento(tipo), MotivoFalha(erro ? ui::ExceptionMessage(erro) : *resposta));
      });
}

void TfrmGerenciarDFe::recImprimeDanfeClick() { SolicitaDocumentoAuxiliar(TDocumentoAuxiliar::Danfe); }
void TfrmGerenciarDFe::btnImprimeDacteClick() { SolicitaDocumentoAuxiliar(TDocumentoAuxiliar::Dacte); }
void TfrmGerenciarDFe::btnDanfseClick() { SolicitaDocumentoAuxiliar(TDocumentoAuxiliar::Danfse); }

void TfrmGerenciarDFe::btnImpressaoClick() {
  // With no current note (no list searched, or an empty one) the button does nothing.
  if (EmExecucao() || controle_.IdNotaAtual() == 0) return;
  TFiltroNFe f = FiltroNFe();
  TPedidoRelatorio pedido;
  pedido.Excel = ui::Dialogs::MessageDlg("DESEJA GERAR O RELATÓRIO EM EXCEL ?", ui::TMsgDlgType::mtConfirmation,
                                         {ui::TMsgDlgBtn::mbYes, ui::TMsgDlgBtn::mbNo}) == ui::TModalResult::mrYes;
  pedido.Confirmadas = RelatorioConfirmadas(f);
  pedido.IdEmpresa = EmpresaAtiva();
  pedido.NomeArquivo = NomeArquivoRelatorio(pedido.Confirmadas);
  // Only the plain list select may change the filter, so only then are the combos set back from
  // it.
  pedido.Select = pedido.Confirmadas ? MontaSQLConfirmadas(f, pedido.IdEmpresa) : MontaSQLNFe(f, pedido.IdEmpresa);
  if (!pedido.Confirmadas) {
    edtDataNFe->setCurrentIndex(static_cast<int>(f.TipoData));
    edtSituacaoManifestoNfe->setCurrentIndex(static_cast<int>(f.Manifesto));
  }
  // The period goes to the server as dd.mm.yyyy text.
  pedido.De = platform::FormatDateTime("dd.mm.yyyy", f.De);
  pedido.Ate = platform::FormatDateTime("dd.mm.yyyy", f.Ate);
  const std::string endereco = EnderecoRelatorio(pedido.IdEmpresa, pedido.NomeArquivo);
  // What the worker learnt: the server's answer or its failure, whether the
  // spreadsheet is there, and why the system did not show the file it was
  // given (empty when it did).
  struct TRelatorioPedido {
    TResultadoRelatorio resultado;
    std::exception_ptr falha;
    bool pdf = false, planilha = false;
    std::string naoAberto;
  };
  // Shared by worker and end step; the worker catches every exception into it, so the end step
  // ignores its own exception argument.
  auto estado = std::make_shared<TRelatorioPedido>();
  // A month's report of many pages takes the server a while: the overlay
  // counts the seconds and the user may stop waiting.
  ExecutaComParada(
      "aguarde... carregando informações.", "Gerando o relatório no servidor: ",
      [pedido, endereco, estado](const std::atomic<bool>& parada) {
        try {
          // The failure is kept rather than thrown so the end step can tell a failed request from
          // a missing spreadsheet.
          estado->resultado = GeraRelatorio(pedido);
        } catch (...) {
          estado->falha = std::current_exception();
        }
        // After a stop nothing is opened; the end step reports only the stop.
        if (parada) return;
        // The report is opened here, off the window's thread: the system may
        // take a few seconds to say whether a program took it.
        estado->pdf =
            !estado->falha && !pedido.Excel && estado->resultado.Resultado.find("Sucess:") != std::string::npos;
        // A PDF is opened only when Excel was not asked for and the reply holds "Sucess:";
        // otherwise the spreadsheet file the report names is looked for on disk and opened when it
        // exists, even after a failed request.
        if (estado->pdf) {
          TCNUtils::OpenPDF(endereco, 1, estado->naoAberto);
          return;
        }
        // The error_code form keeps a failed file check from throwing; it counts as no
        // spreadsheet.
        std::error_code ec;
        const auto planilha = ArquivoExcel(pedido.NomeArquivo);
        estado->planilha = std::filesystem::is_regular_file(planilha, ec);
        if (estado->planilha) TCNUtils::OpenPDF(planilha.string(), 1, estado->naoAberto);
      },
      [this, estado](std::exception_ptr, bool parado) {
        if (parado) {
          ToastErro("Relatório interrompido pelo usuário. ");
          return;
        }
        if (estado->pdf || estado->planilha) {
          if (!estado->naoAberto.empty())
            MostraFalha(estado->pdf ? "Não foi possível abrir o relatório no visualizador do sistema."
                                    : "O relatório foi salvo, mas não foi possível abri-lo.",
                        estado->naoAberto);
          return;
        }
        // With no file to show, the reason is the failure's text or the server's reply; a reply
        // that holds "Sucess:" but left no spreadsheet gets its own reason.
        std::string motivo = estado->falha ? ui::ExceptionMessage(estado->falha) : estado->resultado.Resposta;
        if (!estado->falha && estado->resultado.Resposta.find("Sucess:") != std::string::npos)
          motivo = "o servidor não enviou a planilha do relatório.";
        MostraFalha("Não foi possível gerar o relatório.", MotivoFalha(motivo));
      });
}

void TfrmGerenciarDFe::btnDownloadsXMLClick() {
  if (EmExecucao() || controle_.IdNotaAtual() == 0) return;
  // The notes first: without any, the folder is not asked for, and the list
  // stays as it is.
  const std::vector<int> linhas = LinhasEscolhidasNFe();
  if (linhas.empty()) {
    ToastErro("Selecione ao menos uma nota para download do xml! ");
    return;
  }
  std::vector<TNotaExportacao> notas;
  auto& t = controle_.tableNotaFiscal;
  // Id, number and key of each chosen row are copied as text here on the UI thread, so the worker
  // never reads the grid's table.
  for (int r : linhas)
    notas.push_back({t.CellText(r, static_cast<std::size_t>(t.FieldByName("NFE_ID").Index())),
                     t.CellText(r, static_cast<std::size_t>(t.FieldByName("NFE_NUMERO").Index())),
                     t.CellText(r, static_cast<std::size_t>(t.FieldByName("NFE_CHAVE").Index()))});
  // A cancelled dialog gives an empty path and is handled as a missing folder.
  const std::string pasta = ui::EscolhePasta("Selecione a pasta onde será feito download do xml.").value_or("");
  std::error_code ec;
  if (pasta.empty() || !std::filesystem::is_directory(pasta, ec)) {
    ToastErro("Erro. Pasta informada não encontrada! ");
    return;
  }
  // Shared with the worker, which fills it and reports progress as "3 de 10 nota(s)".
  auto resultado = std::make_shared<TResultadoExportacao>();
  auto aviso = std::make_shared<ui::TAvisoDeProgresso>(this);
  ExecutaComParada(
      "aguarde... fazendo download do arquivo.", "",
      [notas, pasta, resultado, aviso](const std::atomic<bool>& parada) {
        *resultado = ExportaXMLSelecionadas(notas, pasta, std::chrono::milliseconds(200), &parada,
                                            [aviso](int feitas, int total) {
                                              (*aviso)(std::to_string(feitas) + " de " + std::to_string(total) +
                                                       " nota(s)");
                                            });
      },
      [this, notas, resultado](std::exception_ptr erro, bool parado) {
        // Outcomes in order: a stop with a good partial result, a failure, nothing written, some
        // notes without XML, all written.
        const auto& r = *resultado;
        // A stop that also failed is reported with the failures below.
        if (parado && !erro && r.Ok) {
          ToastErro("Download interrompido: " + std::to_string(r.Gravados) + " de " + std::to_string(notas.size()) +
                    " arquivo(s) gravado(s). ");
          return;
        }
        if (erro || !r.Ok) {
          ToastErro("Ocorreu um erro ao fazer download do arquivo xml. Tente novamente mais tarde, ou entre em "
                    "contato com o surpote! ");
          MostraFalha("O download do xml foi interrompido" +
                          (r.Gravados > 0 ? " depois de " + std::to_string(r.Gravados) + " arquivo(s) gravado(s)." : "."),
                      erro ? ui::ExceptionMessage(erro) : r.Erro);
          return;
        }
        // Nothing written without an error means every chosen note lacked XML on the server.
        if (r.Gravados == 0) {
          MostraFalha("Nenhum arquivo xml foi gravado.",
                      "as notas selecionadas não têm XML armazenado no servidor (nota " + TextoNotas(r.SemXML) + ").");
          return;
        }
        if (!r.SemXML.empty()) {
          MostraFalha("Download realizado para " + std::to_string(r.Gravados) + " de " + std::to_string(notas.size()) +
                          " nota(s).",
                      "sem XML armazenado no servidor: nota " + TextoNotas(r.SemXML) + ".");
          return;
        }
        ToastSucesso("Download realizado com sucesso!");
      });
}

// ---------------------------------------------------------------- events of a note

void TfrmGerenciarDFe::AbreEventos(bool cte) {
  // A note is needed; with none current, a toast says so and nothing is read.
  if (EmExecucao()) return;
  const int idNumero = controle_.IdNotaAtual();
  if (idNumero == 0) {
    ToastErro(cte ? "Nenhuma CT-e selecionada! " : "Nenhuma NF-e selecionada! ");
    return;
  }
  // ViewEventosCTe tells btnVoltarEventosNFeClick which list to go back to; only the NF-e path
  // locks the menu and exit, so the user leaves by Voltar.
  controle_.ViewEventosCTe = cte;
  if (!cte) {
    recMenu->setEnabled(false);
    btnSair->setEnabled(false);
  }
  const std::string id = std::to_string(idNumero);
  // Number, series and key are taken now, so the end step shows the note that was current when the
  // button was pressed.
  const std::string numero = controle_.CampoNotaAtual("NFE_NUMERO");
  const std::string serie = controle_.CampoNotaAtual("NFE_SERIE");
  const std::string chave = controle_.CampoNotaAtual("NFE_CHAVE");
  auto privada = std::make_shared<platform::TMemTable>();
  auto encontrou = std::make_shared<bool>(false);
  auto falha = std::make_shared<std::string>();
  Executa(
      "aguarde. carregando eventos...",
      [privada, encontrou, falha, id] { *encontrou = CarregaEventosNota(*privada, id, falha.get()); },
      [this, cte, privada, encontrou, falha, numero, serie, chave](std::exception_ptr erro) {
        // Whatever rows were read are moved in, even when none were found or the read failed, as
        // long as the private table was opened.
        if (privada->Active()) platform::TransfereTabela(*privada, controle_.tableViewEvento);
        // The menu is unlocked again; a read error throws from the end step, while a note without
        // events only gets a toast and the page stays.
        if (erro || !*encontrou) {
          recMenu->setEnabled(true);
          btnSair->setEnabled(true);
          if (erro || !falha->empty()) throw EFalhaLeitura(erro ? ui::ExceptionMessage(erro) : *falha);
          ToastErro(cte ? "Não há eventos para CT-e selecionado! " : "Não há eventos para NF-e selecionada! ");
          return;
        }
        // Captions follow the document kind, since one page serves both NF-e and CT-e events.
        lblTituloEventos->setText(cte ? "EVENTOS CT-E" : "EVENTOS NF-E");
        lblCaptionNumeroEvento->setText(cte ? "Número CT-e:" : "Número NF-e:");
        lblCaptionChaveEvento->setText(cte ? "Chave CT-e:" : "Chave NF-e:");
        lblNumeroEvento->setText(Q(numero));
        lblSerieEvento->setText(Q(serie));
        lblChaveEvento->setText(Q(chave));
        controle_.tableViewEvento.First();
        ChangeTab(TPagina::tbEventos);
      });
}

void TfrmGerenciarDFe::btnEventosClick() { AbreEventos(false); }
void TfrmGerenciarDFe::btnEventoCTeClick() { AbreEventos(true); }

void TfrmGerenciarDFe::btnVoltarEventosNFeClick() {
  // Back to the list the events were opened from, with the menu and exit unlocked.
  ChangeTab(controle_.ViewEventosCTe ? TPagina::tbCTe : TPagina::tbNFe);
  recMenu->setEnabled(true);
  btnSair->setEnabled(true);
}

}  // namespace gerenciar
