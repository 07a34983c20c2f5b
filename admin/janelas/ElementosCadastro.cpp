#include "admin/janelas/ElementosCadastro.h"

#include <QAbstractButton>
#include <algorithm>
#include <QAction>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QTableView>

#include "server/CNUtils.h"
#include "ui/Icones.h"

namespace admin {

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

namespace {

class TFiltroTransparencia : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* o, QEvent* e) override {
    auto* w = qobject_cast<QWidget*>(o);
    if (w && (e->type() == QEvent::Enter || e->type() == QEvent::Leave)) {
      auto* efeito = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect());
      if (!efeito) {
        efeito = new QGraphicsOpacityEffect(w);
        w->setGraphicsEffect(efeito);
      }
      efeito->setOpacity(e->type() == QEvent::Enter ? 0.2 : 1.0);
    }
    return false;
  }
};

}  // namespace

void TransparenciaAoPassar(QAbstractButton* botao) { botao->installEventFilter(new TFiltroTransparencia(botao)); }

void BotaoRevelarSenha(QLineEdit* edit) {
  edit->setEchoMode(QLineEdit::Password);
  QAction* revelar = edit->addAction(QIcon(ui::IconeOlho(32, QColor(0x39, 0x59, 0x97))), QLineEdit::TrailingPosition);
  revelar->setObjectName("revelarSenha");
  revelar->setCheckable(true);
  QObject::connect(revelar, &QAction::toggled, edit, [edit](bool on) {
    edit->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password);
  });
}

void PreparaGrade(QTableView* grade, ui::MemTableModel* modelo, const std::vector<TColunaGrade>& colunas) {
  std::vector<ui::MemTableModel::Column> shown;
  for (const auto& c : colunas) shown.push_back({c.Campo, c.Titulo});
  modelo->SetColumns(shown);
  ui::BindTableView(*grade, *modelo);
  grade->setItemDelegate(new TDelegateGrade(modelo, grade));
  grade->setAlternatingRowColors(true);
  grade->setShowGrid(true);
  grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grade->verticalHeader()->hide();
  QHeaderView* h = grade->horizontalHeader();
  h->setSectionsMovable(true);
  h->setSectionResizeMode(QHeaderView::Interactive);
  h->setStretchLastSection(true);
  h->setSectionsClickable(true);
  // The last column takes the width left (at least its own).
  for (std::size_t i = 0; i + 1 < colunas.size(); ++i)
    if (colunas[i].Largura > 0) grade->setColumnWidth(static_cast<int>(i), colunas[i].Largura);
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
  if (index.column() != 0 || (texto != "A" && texto != "I")) return;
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
