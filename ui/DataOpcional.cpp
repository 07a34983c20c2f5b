/*
 * A date edit with a clear button in which the edit's minimum date, 1900-01-01, stands for "no
 * date": the special value text shows it as blank, Vazia and Data read it as empty, and SetData
 * stores it for an invalid date or one not after it.
 */
#include "ui/DataOpcional.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QToolButton>

namespace ui {

namespace {

// The edit's lowest date stands for "no date" and shows as a blank.
const QDate kSemData(1900, 1, 1);

}  // namespace

TDataOpcional::TDataOpcional(QWidget* parent) : QWidget(parent) {
  auto* h = new QHBoxLayout(this);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(2);
  edicao_ = new QDateEdit(this);
  edicao_->setDisplayFormat("dd/MM/yyyy");
  edicao_->setCalendarPopup(true);
  edicao_->setMinimumDate(kSemData);
  edicao_->setSpecialValueText(" ");
  // The widget starts on today's date, not on the empty value.
  edicao_->setDate(QDate::currentDate());
  limpar_ = new QToolButton(this);
  limpar_->setText(QString::fromUtf8("\u2715"));
  limpar_->setToolTip("Limpar a data");
  limpar_->setAutoRaise(true);
  h->addWidget(edicao_, 1);
  h->addWidget(limpar_);
  connect(limpar_, &QToolButton::clicked, this, &TDataOpcional::Limpa);
  setFocusProxy(edicao_);
}

bool TDataOpcional::Vazia() const { return edicao_->date() == kSemData; }

// An empty widget gives back an invalid QDate, never the minimum date itself.
QDate TDataOpcional::Data() const { return Vazia() ? QDate() : edicao_->date(); }

void TDataOpcional::SetData(const QDate& data) {
  // Invalid dates and dates on or before 1900-01-01 become empty, so a stored 1900-01-01 cannot be
  // told apart from no date.
  edicao_->setDate(data.isValid() && data > kSemData ? data : kSemData);
}

}  // namespace ui
