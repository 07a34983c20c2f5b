/*
 * Builds the shared parts of the register windows: a frame with a top bar, a side menu, a two-page
 * body (list and data) and a footer, plus helpers that wire single widgets. MontaMoldura creates
 * every widget under `janela` and returns raw pointers in a TMolduraCadastro; Qt's parent tree
 * owns the widgets, not that struct. The grid helpers meet in PreparaGrade, which binds the model,
 * installs TDelegateGrade and ties header clicks to the table's index order. The delegate then
 * draws column 0's "A"/"I" as images and masks the CNPJ field on display only.
 */
#include "admin/janelas/ElementosCadastro.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QTableView>

#include "platform/Errors.h"
#include "server/CNUtils.h"
#include "ui/Edicao.h"
#include "ui/Form.h"
#include "ui/Icones.h"
#include "ui/OpacidadeAoPassar.h"

namespace admin {

// Selectors match object names set by MontaMoldura, MontaBarraTopo and MontaRodape (barraTopo,
// menuLateral, btnSearch, btnGravar, btnVoltar, lblCopyright), so renaming one of those objects
// drops its style.
const char* const kEstiloCadastro = R"(
QDialog { background: #EEF2F8; }
QFrame#barraTopo { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #192845, stop:1 #395997); }
QFrame#barraTopo QLabel { color: white; background: transparent; font-size: 11pt; }
QFrame#barraTopo QPushButton { background: transparent; color: white; border: 1px solid #A9C4F5; border-radius: 6px;
  padding: 6px 18px; font-weight: bold; }
QFrame#barraTopo QPushButton:disabled { color: #7D8CA8; border-color: #7D8CA8; }
QFrame#menuLateral { background: #FFFFFF; border-right: 1px solid #D5DCE8; }
QFrame#menuLateral QPushButton { text-align: left; padding: 12px 10px; border: none; border-radius: 8px;
  background: #F2F5FA; color: #192845; font-weight: bold; }
QFrame#menuLateral QPushButton:disabled { color: #A7B0BF; background: #F7F8FA; }
QPushButton#btnSearch, QPushButton#btnGravar, QPushButton#btnSelCertificado, QPushButton#btnSelArquivo {
  background: #2F6FD0; color: white; border-radius: 6px; padding: 6px 16px; font-weight: bold; }
QPushButton#btnVoltar { background: #5B6578; color: white; border-radius: 6px; padding: 6px 16px; font-weight: bold; }
QGroupBox { background: #FFFFFF; border: 1px solid #D5DCE8; border-radius: 8px; margin-top: 14px; padding: 12px; }
QGroupBox::title { subcontrol-origin: margin; left: 12px; padding: 0 4px; color: #192845; font-weight: bold; }
QTableView { background: #FFFFFF; alternate-background-color: #F4F7FC; gridline-color: #DDE3EC; }
QHeaderView::section { background: #E3E9F3; color: #192845; padding: 4px; border: none;
  border-right: 1px solid #C9D2E0; font-weight: bold; }
QLineEdit, QDateEdit { padding: 4px; border: 1px solid #B8C3D6; border-radius: 4px; background: white; }
QComboBox { min-height: 24px; }
QLineEdit:read-only, QDateEdit:read-only { background: #F2F5FA; }
QLineEdit:disabled { background: #E6EAF1; color: #6B7586; }
QLabel#lblCopyright { color: #6B7586; }
)";

void TransparenciaAoPassar(QAbstractButton* botao) { ui::OpacidadeAoPassar(botao, 0.2); }

TMolduraCadastro MontaMoldura(ui::TForm* janela, int larguraMenu,
                              const std::vector<std::pair<const char*, const char*>>& menu,
                              const QStringList& camposPesquisa, const char* nomeGrade, const TFabricaCombo& combo) {
  TMolduraCadastro m;
  // Set first so a window can append its own rules to styleSheet() afterwards; a later
  // setStyleSheet would replace this sheet.
  janela->setStyleSheet(kEstiloCadastro);
  // Becomes the window's layout, so the window must not have one yet. Rows stack in the order they
  // are added: top bar, body, footer.
  auto* raiz = new QVBoxLayout(janela);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);
  // Returns the pointer it got, so each call keeps the concrete type (QPushButton*, QLabel*) for
  // assignment and chained calls.
  auto nomeado = [](auto* w, const char* nome) {
    w->setObjectName(nome);
    return w;
  };

  const TBarraTopo topo = MontaBarraTopo(janela, raiz);
  m.Titulo = topo.Titulo;
  m.btnSair = topo.btnSair;

  auto* corpo = new QHBoxLayout;
  corpo->setSpacing(0);
  auto* lateral = nomeado(new QFrame(janela), "menuLateral");
  lateral->setFixedWidth(larguraMenu);
  auto* vm = new QVBoxLayout(lateral);
  vm->setContentsMargins(12, 16, 12, 16);
  // Buttons appear and are stored in the order of `menu`, so a window reads them back by index:
  // Menu[0] is the first pair given.
  for (const auto& [nome, texto] : menu) {
    auto* b = nomeado(new QPushButton(QString::fromUtf8(texto), lateral), nome);
    vm->addWidget(b);
    TransparenciaAoPassar(b);
    m.Menu.push_back(b);
  }
  // Added after the buttons and before the stretch, so when shown it sits right under them.
  m.lblMotivoMenu = nomeado(new QLabel(lateral), "lblMotivoMenu");
  m.lblMotivoMenu->setWordWrap(true);
  m.lblMotivoMenu->setStyleSheet("color: #6B7586; padding: 8px 4px;");
  m.lblMotivoMenu->hide();
  vm->addWidget(m.lblMotivoMenu);
  vm->addStretch();
  corpo->addWidget(lateral);

  m.Paginas = nomeado(new QTabWidget(janela), "tcUsuarios");
  // With the bar hidden, only code switches pages, through setCurrentWidget.
  m.Paginas->tabBar()->hide();
  m.Paginas->setDocumentMode(true);

  // Created without a parent; addTab below reparents it to the tab widget. Page order is fixed:
  // list at index 0, data at 1.
  m.tbListagem = nomeado(new QWidget, "tbListagem");
  auto* vl = new QVBoxLayout(m.tbListagem);
  vl->setContentsMargins(16, 16, 16, 16);
  auto* busca = new QHBoxLayout;
  busca->addWidget(new QLabel("Pesquisar", m.tbListagem));
  // Both combo boxes come from the window's factory and get the same items, so their indices
  // follow `camposPesquisa`.
  m.edtCampoPesquisa = nomeado(combo(m.tbListagem), "edtCampoPesquisa");
  m.edtCampoPesquisa->addItems(camposPesquisa);
  busca->addWidget(m.edtCampoPesquisa);
  m.edtPesquisa = nomeado(new QLineEdit(m.tbListagem), "edtPesquisa");
  m.edtPesquisa->setPlaceholderText("Digite para pessquisa!");
  busca->addWidget(m.edtPesquisa, 1);
  m.btnSearch = nomeado(new QPushButton("Pesquisar", m.tbListagem), "btnSearch");
  busca->addWidget(m.btnSearch);
  busca->addSpacing(16);
  m.lblOrdenar = new QLabel("Ordernar", m.tbListagem);
  busca->addWidget(m.lblOrdenar);
  m.edtOrdenar = nomeado(combo(m.tbListagem), "edtOrdenar");
  m.edtOrdenar->addItems(camposPesquisa);
  busca->addWidget(m.edtOrdenar);
  vl->addLayout(busca);
  m.Grade = nomeado(new QTableView(m.tbListagem), nomeGrade);
  vl->addWidget(m.Grade, 1);
  m.Paginas->addTab(m.tbListagem, "Listagem");

  m.tbDados = nomeado(new QWidget, "tbDados");
  // The Gravar/Voltar row is this layout's first item: insertWidget at 0 puts a group above it,
  // while addWidget puts it below.
  m.Dados = new QVBoxLayout(m.tbDados);
  m.Dados->setContentsMargins(16, 16, 16, 16);
  auto* acoes = new QHBoxLayout;
  m.btnGravar = nomeado(new QPushButton("Gravar", m.tbDados), "btnGravar");
  m.btnVoltar = nomeado(new QPushButton("Voltar", m.tbDados), "btnVoltar");
  acoes->addWidget(m.btnGravar);
  acoes->addWidget(m.btnVoltar);
  acoes->addStretch();
  m.Dados->addLayout(acoes);
  m.Paginas->addTab(m.tbDados, "Dados");
  // Captures the two pointers by value, not `m`, because `m` is returned by copy and a reference
  // to it would dangle.
  const auto naPaginaDeDados = [paginas = m.Paginas, dados = m.tbDados] { return paginas->currentWidget() == dados; };
  janela->SetEmEdicao(naPaginaDeDados);
  // The record on the data page: every way out of the window, and "Voltar"
  // (DescartaEdicao), asks before it throws away what the user changed. Its
  // fields are filled before the page is shown: what they hold then is where
  // the edit starts.
  auto* edicao = new ui::TEdicao(m.tbDados, naPaginaDeDados);
  // Inicio runs each time the data page becomes current. The connection belongs to `edicao` and
  // ends when that object is destroyed.
  QObject::connect(m.Paginas, &QTabWidget::currentChanged, edicao, [edicao, naPaginaDeDados] {
    if (naPaginaDeDados()) edicao->Inicio();
  });
  corpo->addWidget(m.Paginas, 1);
  raiz->addLayout(corpo, 1);

  m.lblCopyright = MontaRodape(janela, raiz);
  return m;
}

// Sair is registered with the form through SetBotaoSair. The bar is appended to `raiz`, so call
// order decides its place.
TBarraTopo MontaBarraTopo(ui::TForm* janela, QVBoxLayout* raiz) {
  TBarraTopo b;
  auto* topo = new QFrame(janela);
  topo->setObjectName("barraTopo");
  auto* ht = new QHBoxLayout(topo);
  ht->setContentsMargins(16, 10, 16, 10);
  b.Titulo = new QLabel(topo);
  // Plain text, so a company name holding '<' or '&' shows literally and is not read as rich text.
  b.Titulo->setTextFormat(Qt::PlainText);
  ht->addWidget(b.Titulo, 1);
  b.btnSair = new QPushButton("Sair", topo);
  b.btnSair->setObjectName("btnSair");
  ht->addWidget(b.btnSair);
  janela->SetBotaoSair(b.btnSair);
  raiz->addWidget(topo);
  return b;
}

// The label starts empty; the caller fills it through the returned pointer.
QLabel* MontaRodape(QWidget* janela, QVBoxLayout* raiz) {
  auto* rodape = new QLabel(janela);
  rodape->setObjectName("lblCopyright");
  rodape->setContentsMargins(16, 6, 16, 6);
  raiz->addWidget(rodape);
  return rodape;
}

// Only buttons that exist now are changed. A push button created later in a dialog is auto-default
// again, so call this once the window is complete.
void SemBotaoPadrao(QWidget* janela) {
  for (auto* b : janela->findChildren<QPushButton*>()) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }
}

// A null `rotulo` changes only the tips. An empty `motivo` hides the label and sets empty tips,
// which Qt shows as no tip.
void MostraMotivoMenu(QLabel* rotulo, const std::vector<QPushButton*>& botoes, const std::string& motivo) {
  const QString texto = QString::fromStdString(motivo);
  if (rotulo) {
    rotulo->setText(texto);
    rotulo->setVisible(!motivo.empty());
  }
  for (auto* b : botoes) b->setToolTip(texto);
}

// Labels go in column 0 and fields in column 1, which has stretch 1 and takes the spare width. The
// group is appended to `onde`; on MontaMoldura's data page that places it below the Gravar/Voltar
// row.
TGrupoCampos::TGrupoCampos(QWidget* pagina, QVBoxLayout* onde, const char* titulo)
    : grupo_(new QGroupBox(QString::fromUtf8(titulo), pagina)), grade_(new QGridLayout(grupo_)) {
  grade_->setHorizontalSpacing(12);
  grade_->setColumnStretch(1, 1);
  onde->addWidget(grupo_);
}

// Each call fills row linha_ and then advances it by one, so fields appear in call order.
QLabel* TGrupoCampos::Campo(const char* rotulo, QWidget* campo) {
  auto* l = new QLabel(QString::fromUtf8(rotulo), grupo_);
  grade_->addWidget(l, linha_, 0);
  grade_->addWidget(campo, linha_, 1);
  ++linha_;
  return l;
}

// `prepara` runs before show, so if it throws, a window that was not yet visible stays hidden.
// raise and activateWindow bring an already open window to the front. Only std::exception is
// caught; the function returns true or throws.
bool AbreJanelaMantida(QWidget* janela, const std::function<void()>& prepara) {
  try {
    prepara();
    janela->show();
    janela->raise();
    janela->activateWindow();
    return true;
  } catch (const std::exception& e) {
    throw EVORuException(std::string("Erro. ") + e.what());
  }
}

void EmMaiusculas(QLineEdit* edit) {
  // textEdited fires on typing but not on setText, so the replacement does not loop. setText moves
  // the cursor to the end, hence the saved position: typing x into "AB" after the A gives "AxB"
  // with the cursor at 2, shown as "AXB" with the cursor still at 2.
  QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& t) {
    const int pos = edit->cursorPosition();
    edit->setText(t.toUpper());
    edit->setCursorPosition(pos);
  });
}

void BotaoRevelarSenha(QLineEdit* edit) {
  edit->setEchoMode(QLineEdit::Password);
  QAction* revelar = edit->addAction(QIcon(ui::IconeOlho(32, QColor(0x39, 0x59, 0x97))), QLineEdit::TrailingPosition);
  revelar->setObjectName("revelarSenha");
  // Unchecked at start, which matches the Password mode set above.
  revelar->setCheckable(true);
  QObject::connect(revelar, &QAction::toggled, edit, [edit](bool on) {
    edit->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password);
  });
}

// The model's columns follow `colunas`, so grid column i is colunas[i]. Widths are set for every
// column but the last: {ID 100, Descrição 500} sets column 0 to 100, and Descrição stretches.
void PreparaGrade(QTableView* grade, ui::MemTableModel* modelo, const std::vector<TColunaGrade>& colunas) {
  std::vector<ui::MemTableModel::Column> shown;
  for (const auto& c : colunas) shown.push_back({c.Campo, c.Titulo});
  modelo->SetColumns(shown);
  ui::BindTableView(*grade, *modelo);
  grade->setItemDelegate(new TDelegateGrade(modelo, grade));
  grade->setAlternatingRowColors(true);
  grade->setShowGrid(true);
  grade->verticalHeader()->hide();
  QHeaderView* h = grade->horizontalHeader();
  h->setSectionsMovable(true);
  h->setSectionResizeMode(QHeaderView::Interactive);
  h->setStretchLastSection(true);
  h->setSectionsClickable(true);
  // The last column takes the width left (at least its own).
  for (std::size_t i = 0; i + 1 < colunas.size(); ++i)
    if (colunas[i].Largura > 0) grade->setColumnWidth(static_cast<int>(i), colunas[i].Largura);
  // The header passes the logical index, which stays the model column after columns are moved. An
  // index with no field is ignored. Updates are off while the table reorders, so the grid repaints
  // once.
  QObject::connect(h, &QHeaderView::sectionClicked, grade, [grade, modelo](int coluna) {
    const platform::TField* f = modelo->FieldAt(coluna);
    if (!f) return;
    grade->setUpdatesEnabled(false);
    modelo->Table().SetIndexFieldNames(f->FieldName());
    grade->setUpdatesEnabled(true);
  });
}

TDelegateGrade::TDelegateGrade(ui::MemTableModel* modelo, QObject* parent)
    : QStyledItemDelegate(parent), modelo_(modelo) {}

// The base fills the option first. Clearing the text only keeps the letter from being drawn, and
// paint adds the image; the CNPJ mask changes only the displayed text.
void TDelegateGrade::initStyleOption(QStyleOptionViewItem* o, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(o, index);
  const platform::TField* f = modelo_->FieldAt(index.column());
  if (index.column() == 0 && (o->text == "A" || o->text == "I"))
    o->text.clear();  // the image stands for the text
  else if (f && f->FieldName() == "EMP_CNPJ" && !o->text.isEmpty())
    o->text = QString::fromStdString(TCNUtils::MascaraCNPJ(o->text.toStdString(), true));
}

void TDelegateGrade::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyledItemDelegate::paint(painter, option, index);
  const QString texto = index.data().toString();
  // index.data() still holds the raw letter, because the text was cleared only in the style
  // option.
  if (index.column() != 0 || (texto != "A" && texto != "I")) return;
  // Leaves a 3-pixel margin on each side: a cell 30 high and 100 wide gets a 24-pixel image at its
  // centre. Cells too small for that get no image.
  const int lado = std::min(option.rect.height(), option.rect.width()) - 6;
  if (lado <= 0) return;
  const QPixmap img = texto == "A" ? ui::IconeCheck(lado, QColor(0x06, 0xBE, 0x58))
                                   : ui::IconeFechar(lado, QColor(0xD3, 0x2F, 0x2F));
  const QRect alvo(option.rect.center().x() - lado / 2, option.rect.center().y() - lado / 2, lado, lado);
  if (option.state & QStyle::State_Selected) {
    // A white disc keeps the image readable on the selection colour.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::white);
    painter->drawEllipse(alvo);
    painter->restore();
  }
  painter->drawPixmap(alvo, img);
}

}  // namespace admin
