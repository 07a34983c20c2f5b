/*
 * Extends MemTableModel with a display format per column and optional tick boxes on Boolean
 * columns. data consults formatos_ only for DisplayRole and hands every other role to the base
 * model. flags and setData add the check state only while marcavel_ is set, and a tick is written
 * through the table's record cursor.
 */
#include "ui/MemTableGridModel.h"

#include <string>

#include "platform/DateTime.h"
#include "platform/Decimal.h"

namespace ui {

using platform::TFieldType;

namespace {

// "1.234.567,89": `minCasas` to `maxCasas` decimals (trailing zeros dropped
// in between), dots between thousands, a decimal comma; rounded on the
// decimal value, halves to the even last digit.
QString ComMilhar(double valor, int minCasas = 2, int maxCasas = 2) {
  // The double goes through TDecimal first, so rounding is applied to the decimal value rather
  // than the binary one.
  return QString::fromStdString(platform::TDecimal::DeDouble(valor).TextoBR(minCasas, maxCasas));
}

}  // namespace

void MemTableGridModel::SetFormato(int column, TFormato formato) {
  // The format is stored even for a column that does not exist yet. The views are told to redraw
  // only when that column has rows to show.
  formatos_[column] = formato;
  if (rowCount() > 0 && column < columnCount())
    Q_EMIT dataChanged(index(0, column), index(rowCount() - 1, column));
}

QString MemTableGridModel::Formata(const platform::TFieldValue& value, TFieldType type, TFormato formato) {
  // A null value is empty in every format.
  if (std::holds_alternative<std::monostate>(value)) return {};
  try {
    switch (formato) {
      case TFormato::Padrao: return DisplayText(value, type);
      case TFormato::Data:
        return QString::fromStdString(platform::FormatDateTime("dd/mm/yyyy", platform::ValueAsDateTime(value)));
      case TFormato::DataHora:
        return QString::fromStdString(
            platform::FormatDateTime("dd/mm/yyyy hh:nn", platform::ValueAsDateTime(value)));
      case TFormato::Milhar: return ComMilhar(platform::ValueAsFloat(value));
      case TFormato::Milhar4: return ComMilhar(platform::ValueAsFloat(value), 4, 4);
      // Takes two to ten decimals, so 1234.899 shows as "1.234,899" and 5 as "5,00".
      case TFormato::Unitario: return ComMilhar(platform::ValueAsFloat(value), 2, 10);
      case TFormato::Moeda: return "R$ " + ComMilhar(platform::ValueAsFloat(value));
    }
  } catch (const std::exception&) {
    // A value that does not read in the column's format is shown as it is.
  }
  // Reached when a conversion throws, and also for any enum value the switch does not list.
  return DisplayText(value, type);
}

Qt::ItemFlags MemTableGridModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = MemTableModel::flags(index);
  const platform::TField* campo = FieldAt(index.column());
  if (marcavel_ && campo && campo->DataType() == TFieldType::ftBoolean) f |= Qt::ItemIsUserCheckable;
  return f;
}

QVariant MemTableGridModel::data(const QModelIndex& index, int role) const {
  if (role == Qt::DisplayRole) {
    const auto it = formatos_.find(index.column());
    const platform::TField* campo = FieldAt(index.column());
    // The row bound keeps a stale index from reading past the table's records.
    if (it != formatos_.end() && campo && index.isValid() && index.row() < Table().RecordCount())
      return Formata(Table().Cell(index.row(), static_cast<std::size_t>(campo->Index())), campo->DataType(),
                     it->second);
  }
  return MemTableModel::data(index, role);
}

bool MemTableGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  const platform::TField* campo = FieldAt(index.column());
  if (!marcavel_ || role != Qt::CheckStateRole || !campo || campo->DataType() != TFieldType::ftBoolean ||
      !index.isValid() || index.row() >= Table().RecordCount())
    return false;
  platform::TMemTable& t = Table();
  // Records are numbered from 1, so row 0 is record 1. The call also moves the table's cursor,
  // which a bound view follows.
  t.SetRecNo(index.row() + 1);
  t.Edit();
  // Only Qt::Checked writes true; PartiallyChecked and Unchecked both write false.
  t.FieldByName(campo->FieldName()).SetAsBoolean(value.toInt() == Qt::Checked);
  t.Post();
  return true;
}

}  // namespace ui
