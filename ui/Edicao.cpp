/*
 * Snapshots what the field widgets under an area hold, as text keyed by widget, and compares a
 * later snapshot with the one taken at Inicio to tell whether the user changed anything. The free
 * functions find TEdicao objects among a root's children. They ask whether any of them is changed,
 * ask the discard question through Dialogs, and end every edit when the user agrees.
 */
#include "ui/Edicao.h"

#include "ui/Dialogs.h"
#include "ui/Form.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace ui {

namespace {

// The value of one field as text; nothing for a widget that is no field.
std::optional<QString> ValorDoCampo(const QWidget& w) {
  // A line edit owned by a combo box or spin box is skipped; its owner reports the value.
  if (auto* e = qobject_cast<const QLineEdit*>(&w)) {
    // The edit inside a choice list or a date is read through its owner.
    const QWidget* dono = e->parentWidget();
    if (qobject_cast<const QComboBox*>(dono) || qobject_cast<const QAbstractSpinBox*>(dono)) return std::nullopt;
    return e->text();
  }
  // Index and text together, as in "2|Ativo", so typing in an editable list counts even when the
  // index stays the same.
  if (auto* c = qobject_cast<const QComboBox*>(&w)) return QString::number(c->currentIndex()) + '|' + c->currentText();
  if (auto* b = qobject_cast<const QAbstractButton*>(&w)) {
    // Push buttons that are not checkable are no fields.
    if (!b->isCheckable()) return std::nullopt;
    return QString(b->isChecked() ? "1" : "0");
  }
  if (auto* s = qobject_cast<const QAbstractSpinBox*>(&w)) return s->text();
  if (auto* t = qobject_cast<const QPlainTextEdit*>(&w)) {
    // Read-only texts are shown, not edited, so they are left out.
    if (t->isReadOnly()) return std::nullopt;
    return t->toPlainText();
  }
  if (auto* t = qobject_cast<const QTextEdit*>(&w)) {
    if (t->isReadOnly()) return std::nullopt;
    return t->toPlainText();
  }
  return std::nullopt;
}

}  // namespace

std::map<const QObject*, QString> RetratoDosCampos(const QWidget& area) {
  std::map<const QObject*, QString> retrato;
  // findChildren searches recursively, so fields in nested panels are included.
  for (const QWidget* w : area.findChildren<QWidget*>())
    if (auto valor = ValorDoCampo(*w)) retrato.emplace(w, std::move(*valor));
  return retrato;
}

// The edit is a child of campos and is deleted with it; the QPointer becomes null if campos goes
// first.
TEdicao::TEdicao(QWidget* campos, std::function<bool()> aberta)
    : QObject(campos), campos_(campos), aberta_(std::move(aberta)) {}

bool TEdicao::Aberta() const {
  if (!campos_) return false;
  return aberta_ ? aberta_() : campos_->isVisible();
}

void TEdicao::Inicio() {
  if (campos_) inicio_ = RetratoDosCampos(*campos_);
}

void TEdicao::Fim() { inicio_.reset(); }

bool TEdicao::Alterada() const {
  // Before Inicio, after Fim or while closed, nothing counts as changed.
  if (!inicio_ || !Aberta()) return false;
  for (const auto& [campo, valor] : RetratoDosCampos(*campos_)) {
    const auto antes = inicio_->find(campo);
    // Only widgets present in both snapshots are compared.
    if (antes != inicio_->end() && antes->second != valor) return true;
  }
  return false;
}

bool EdicoesAlteradasEm(const QObject& raiz) {
  for (const TEdicao* e : raiz.findChildren<TEdicao*>())
    if (e->Alterada()) return true;
  return false;
}

bool DescartaEdicoesEm(QObject& raiz) { return DescartaEdicoesEm(raiz, TForm::kPerguntaDescarte); }

bool DescartaEdicoesEm(QObject& raiz, const std::string& pergunta) {
  if (!EdicoesAlteradasEm(raiz)) return true;
  // No is the default, so Enter keeps the data; any answer other than Yes returns false.
  if (Dialogs::MessageDlg(pergunta, TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo},
                          TMsgDlgBtn::mbNo) != TModalResult::mrYes)
    return false;
  // The edits are forgotten so that later checks do not ask again.
  EncerraEdicoesEm(raiz);
  return true;
}

void EncerraEdicoesEm(QObject& raiz) {
  for (TEdicao* e : raiz.findChildren<TEdicao*>()) e->Fim();
}

}  // namespace ui
