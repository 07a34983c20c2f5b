/*
 * Builds the shared pieces of the item screens: the style sheet, toasts, buttons and labels, the
 * modal panel, the editable grid model and the type choice lists. A TPainelModal is built hidden
 * as a child of its window, next to a dimming sibling widget. Abre sizes and shows both, the
 * window's resize events move them while the panel is open, and Fecha hides both and then runs
 * AoFechar. TModeloEditavel adds the editable flag to listed text fields and posts their edits
 * straight into the table. PreencheTipos marks the optional "no type" entry with a data role, so
 * that TipoEscolhido and EscolheTipo can tell it from a real type with the same text.
 */
#include "windows/items/ElementosItens.h"

#include <QColor>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/Edicao.h"
#include "ui/Loading.h"

namespace itens {

// Rules match object names (paginaItens, barraPainel, tituloPagina) and the dynamic property papel
// that Botao, Rotulo and the panel constructor set. If either side is renamed, that rule no longer
// applies.
const char* const kEstiloItens = R"(
QWidget#paginaItens, QDialog#janelaItens { background: #EEF2F8; }
QFrame[papel="painel"] { background: #FFFFFF; border: 1px solid #8FA3C4; border-radius: 10px; }
QFrame#barraPainel { background: #192845; border: none; border-top-left-radius: 10px; border-top-right-radius: 10px; }
QFrame#barraPainel QLabel { background: transparent; color: white; font-weight: bold; font-size: 11pt; padding: 8px 4px; }
QFrame#barraPainel QPushButton { background: transparent; color: white; border: none; font-size: 13pt; padding: 2px 8px; }
QLabel#tituloPagina { color: #192845; font-size: 14pt; font-weight: bold; }
QLabel[papel="rotulo"] { color: #5B6578; }
QLabel[papel="valor"] { color: #192845; font-weight: bold; }
QPushButton[papel="acao"] { background: #2F6FD0; color: white; border-radius: 6px; padding: 6px 16px; font-weight: bold; }
QPushButton[papel="acao"]:disabled { background: #A7B8D6; }
QPushButton[papel="voltar"] { background: #5B6578; color: white; border-radius: 6px; padding: 6px 16px; font-weight: bold; }
QTableView { background: #FFFFFF; alternate-background-color: #F4F7FC; gridline-color: #DDE3EC;
  selection-background-color: #D6E4FA; selection-color: #192845; }
QHeaderView::section { background: #E3E9F3; color: #192845; padding: 4px; border: none;
  border-right: 1px solid #C9D2E0; font-weight: bold; }
QLineEdit { padding: 4px; border: 1px solid #B8C3D6; border-radius: 4px; background: white; }
QComboBox { min-height: 24px; }
)";

void Aviso(QWidget* janela, const std::string& msg, bool sucesso) {
  // Only the background changes with sucesso. The text colour is the same in both cases.
  ui::TLoading::ToastMessage(janela, msg, Qt::AlignBottom, sucesso ? 0xFF06BE58u : 0xFFF83939u, 0xFFF9F9F9u, 5);
}

QPushButton* Botao(const char* nome, const char* texto, QWidget* pai, const char* papel) {
  auto* b = new QPushButton(QString::fromUtf8(texto), pai);
  // With a null papel no papel rule applies. The close icon relies on this to take the title bar's
  // button rule instead.
  if (papel) b->setProperty("papel", papel);
  b->setObjectName(nome);
  // In a dialog, a button left as auto-default would be clicked by Enter pressed in any field of
  // the page.
  b->setAutoDefault(false);
  b->setDefault(false);
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

TPainelModal::TPainelModal(QWidget* janela, const QString& titulo, QSize tamanho, bool fechar)
    : QFrame(janela), janela_(janela), fundo_(new QWidget(janela)), tamanho_(tamanho) {
  setObjectName("painelModal");
  setProperty("papel", "painel");
  setAttribute(Qt::WA_StyledBackground);
  // The panel carries its look: it opens over windows of any style.
  setStyleSheet(kEstiloItens);
  fundo_->setObjectName("recFundo");
  // A plain QWidget paints its style-sheet background only with this attribute. Without it the
  // dimming colour would not show.
  fundo_->setAttribute(Qt::WA_StyledBackground);
  fundo_->setStyleSheet("background-color: rgba(32, 32, 32, 200);");
  // Both widgets start hidden. Only Abre shows them.
  fundo_->hide();
  hide();
  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);
  auto* faixa = new QFrame(this);
  faixa->setObjectName("barraPainel");
  auto* barra = new QHBoxLayout(faixa);
  barra->setContentsMargins(10, 0, 6, 0);
  titulo_ = new QLabel(titulo, faixa);
  titulo_->setObjectName("tituloPainel");
  barra->addWidget(titulo_, 1);
  if (fechar) {
    fechar_ = Botao("btnFecharPainel", "\u2715", faixa, nullptr);
    barra->addWidget(fechar_);
    // The close icon is a way out of what the panel holds typed: it asks first.
    connect(fechar_, &QPushButton::clicked, this, [this] {
      if (ui::DescartaEdicoesEm(*this)) Fecha();
    });
  }
  raiz->addWidget(faixa);
  auto* conteudo = new QWidget(this);
  conteudo->setObjectName("corpoPainel");
  corpo_ = new QVBoxLayout(conteudo);
  corpo_->setContentsMargins(16, 12, 16, 16);
  raiz->addWidget(conteudo, 1);
  // The window's events pass through eventFilter, so the panel follows the window's resizes. The
  // destructor removes the filter.
  if (janela) janela->installEventFilter(this);
}

TPainelModal::~TPainelModal() {
  // janela_ is a QPointer: if the window is destroyed first, it reads null and nothing is removed.
  if (janela_) janela_->removeEventFilter(this);
}

void TPainelModal::Posiciona() {
  if (!janela_) return;
  const QRect area = janela_->rect();
  fundo_->setGeometry(area);
  // The panel keeps a 10-pixel border inside the window. For example, tamanho_ 600x400 in a
  // 500x800 window gives w=min(600,480)=480 and h=400. The centre is (249,399), so the panel is
  // placed at (9,199).
  const int w = std::min(tamanho_.width(), area.width() - 20);
  const int h = std::min(tamanho_.height(), area.height() - 20);
  setGeometry(area.center().x() - w / 2, area.center().y() - h / 2, w, h);
}

void TPainelModal::Abre() {
  Posiciona();
  // The dimmer is raised first and the panel after it, so the panel ends up above the dimmer.
  // setFocus takes keyboard focus away from the widgets under the dimmer.
  fundo_->show();
  fundo_->raise();
  show();
  raise();
  setFocus();
}

void TPainelModal::Fecha() {
  // A second Fecha on a closed panel returns here, so AoFechar runs once per close.
  if (!isVisible() && !fundo_->isVisible()) return;
  hide();
  fundo_->hide();
  if (AoFechar) AoFechar();
}

bool TPainelModal::eventFilter(QObject* o, QEvent* e) {
  // Returning false lets the window handle its own resize. The panel is moved only while it is
  // shown.
  if (o == janela_ && e->type() == QEvent::Resize && isVisible()) Posiciona();
  return false;
}

TModeloEditavel::TModeloEditavel(platform::TMemTable& table, std::set<std::string> textos, QObject* parent)
    : ui::MemTableGridModel(table, parent), textos_(std::move(textos)) {
  SetMarcavel(true);
}

Qt::ItemFlags TModeloEditavel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = ui::MemTableGridModel::flags(index);
  const platform::TField* campo = FieldAt(index.column());
  // FieldAt may give null for a column without a field. Such cells keep the base model's flags.
  if (campo && textos_.count(campo->FieldName())) f |= Qt::ItemIsEditable;
  return f;
}

bool TModeloEditavel::setData(const QModelIndex& index, const QVariant& value, int role) {
  const platform::TField* f = FieldAt(index.column());
  // Edits are rejected for rows beyond the table's records.
  if (!f || !index.isValid() || index.row() >= Table().RecordCount()) return false;
  const std::string nome = f->FieldName();
  if (role == Qt::CheckStateRole) {
    // A tick the base model refuses returns false, and AoEditar does not run.
    if (!ui::MemTableGridModel::setData(index, value, role)) return false;
  } else if (role == Qt::EditRole && textos_.count(nome)) {
    platform::TMemTable& t = Table();
    // SetRecNo counts from 1: grid row 0 is record 1. The cursor stays on this record, which
    // AoEditar relies on.
    t.SetRecNo(index.row() + 1);
    t.Edit();
    t.FieldByName(nome).SetAsString(value.toString().toStdString());
    t.Post();
  } else {
    // Any other role, and text edits of fields not in textos_, are refused without a callback.
    return false;
  }
  if (AoEditar) AoEditar(nome);
  return true;
}

QLabel* Rotulo(const char* texto, QWidget* pai, const char* papel) {
  auto* l = new QLabel(QString::fromUtf8(texto), pai);
  l->setProperty("papel", papel);
  return l;
}

namespace {

// The entry that stands for "no type" carries this mark as its data.
constexpr int kPapelSemTipo = Qt::UserRole + 1;

bool SemTipo(const QComboBox* lista, int i) {
  // The bounds test lets callers pass -1, for example a findText miss, and get false.
  return i >= 0 && i < lista->count() && lista->itemData(i, kPapelSemTipo).toBool();
}

}  // namespace

void PreencheTipos(QComboBox* lista, const std::vector<std::string>& descricoes, bool vazia) {
  lista->clear();
  lista->setPlaceholderText(QString::fromUtf8(kEscolhaTipo));
  if (vazia) {
    lista->addItem(QString::fromUtf8(kSemTipo));
    // The mark goes on index 0, the only place the "no type" entry is ever added.
    lista->setItemData(0, true, kPapelSemTipo);
    lista->setItemData(0, QColor(0x78, 0x78, 0x78), Qt::ForegroundRole);
  }
  for (const auto& d : descricoes) lista->addItem(QString::fromStdString(d));
  // With vazia the "no type" entry starts chosen. Without it nothing is chosen and the placeholder
  // shows.
  lista->setCurrentIndex(vazia ? 0 : -1);
}

std::string TipoEscolhido(const QComboBox* lista) {
  const int i = lista->currentIndex();
  // No selection and the "no type" entry both read as an empty string.
  return i < 0 || SemTipo(lista, i) ? std::string() : lista->currentText().toStdString();
}

void EscolheTipo(QComboBox* lista, const std::string& descricao) {
  int i = descricao.empty() ? -1 : lista->findText(QString::fromStdString(descricao), Qt::MatchExactly);
  if (SemTipo(lista, i)) i = -1;  // a type named like the "no type" entry is not that entry
  if (i >= 0) {
    lista->setCurrentIndex(i);
    return;
  }
  // For example, "X" missing from a list filled with vazia chooses index 0. The same miss in a
  // list without it chooses -1, and the prompt shows.
  lista->setCurrentIndex(SemTipo(lista, 0) ? 0 : -1);
}

}  // namespace itens
