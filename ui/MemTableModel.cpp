/*
 * Presents a TMemTable as a Qt table model, with its columns cached in shown_ as field indices.
 * The columns are either the table's visible fields or an explicit Column list matched by field
 * name. A change handler registered in the constructor and removed in the destructor maps
 * structure changes to resets, record changes to dataChanged on the current row, and cursor moves
 * to currentRowChanged. BindTableView links that signal and the view's current row in both
 * directions.
 */
#include "ui/MemTableModel.h"

#include <QItemSelectionModel>
#include <QTableView>
#include <QThread>
#include <cstdio>

#include "ui/Synchronize.h"

namespace ui {

using platform::TFieldType;
using platform::TMemTableChange;

MemTableModel::MemTableModel(platform::TMemTable& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table) {
  // The handler captures `this`; removing it in the destructor keeps the table from calling a
  // destroyed model.
  handlerId_ = table_.AddChangeHandler([this](TMemTableChange c) { OnTableChange(c); });
  shown_ = ShownFields();
}

MemTableModel::~MemTableModel() { table_.RemoveChangeHandler(handlerId_); }

void MemTableModel::SetColumns(std::vector<Column> columns) {
  beginResetModel();
  columns_ = std::move(columns);
  shown_ = ShownFields();
  endResetModel();
}

// A name with no matching field maps to -1. This keeps positions aligned with columns_, so that
// column still shows its Title.
std::vector<int> MemTableModel::ShownFields() const {
  std::vector<int> out;
  if (columns_.empty()) {
    for (std::size_t i = 0; i < table_.FieldCount(); ++i)
      if (table_.Fields(i).Visible) out.push_back(static_cast<int>(i));
    return out;
  }
  for (const auto& c : columns_) {
    const platform::TField* f = table_.FindField(c.FieldName);
    out.push_back(f ? f->Index() : -1);
  }
  return out;
}

const platform::TField* MemTableModel::FieldAt(int column) const {
  // A -1 entry, or an index past the table's fields after a structure change, gives null, and
  // callers show nothing there.
  if (column < 0 || column >= static_cast<int>(shown_.size()) || shown_[column] < 0) return nullptr;
  if (shown_[column] >= static_cast<int>(table_.FieldCount())) return nullptr;
  return &table_.Fields(static_cast<std::size_t>(shown_[column]));
}

int MemTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : table_.RecordCount();
}

int MemTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

QString MemTableModel::DisplayText(const platform::TFieldValue& value, TFieldType type) {
  // Boolean cells have no text; their value is shown through CheckStateRole.
  if (std::holds_alternative<std::monostate>(value) || type == TFieldType::ftBoolean) return {};
  if (platform::IsBlobType(type)) return QStringLiteral("(BLOB)");
  if (type == TFieldType::ftCurrency) {
    char buf[64];
    // Currency always has two decimals and a comma, with no thousands separator: 12.5 shows as
    // "12,50".
    std::snprintf(buf, sizeof buf, "%.2f", platform::ValueAsFloat(value));
    return QString::fromLatin1(buf).replace('.', ',');
  }
  QString text = QString::fromStdString(platform::ValueAsString(value, type));
  // Floats only swap the dot for a comma and keep the digits ValueAsString produced.
  if (platform::IsFloatType(type)) text.replace('.', ',');
  return text;
}

QVariant MemTableModel::data(const QModelIndex& index, int role) const {
  const platform::TField* f = FieldAt(index.column());
  if (!f || !index.isValid() || index.row() >= table_.RecordCount()) return {};
  const platform::TFieldValue& v = table_.Cell(index.row(), static_cast<std::size_t>(f->Index()));
  const TFieldType type = f->DataType();
  switch (role) {
    case Qt::DisplayRole: return DisplayText(v, type);
    // The edit text is the raw string, with the dot left in place.
    case Qt::EditRole: return QString::fromStdString(platform::ValueAsString(v, type));
    case Qt::CheckStateRole:
      if (type != TFieldType::ftBoolean) return {};
      return platform::ValueAsBoolean(v) ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
      if (platform::IsIntegerType(type) || platform::IsFloatType(type))
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
      return {};
    default: return {};
  }
}

QVariant MemTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  // Row headers are numbered from 1, like the table's records.
  if (orientation == Qt::Vertical) return section + 1;
  // A non-empty Title overrides the field's DisplayLabel; an empty one falls back to the label.
  if (!columns_.empty() && section >= 0 && section < static_cast<int>(columns_.size()) &&
      !columns_[section].Title.empty())
    return QString::fromStdString(columns_[section].Title);
  const platform::TField* f = FieldAt(section);
  return f ? QString::fromStdString(f->DisplayLabel) : QVariant();
}

void MemTableModel::Reset() {
  beginResetModel();
  shown_ = ShownFields();
  endResetModel();
  // After a reset the cursor row is sent again so that a bound view reselects it. RecNo 0 gives
  // -1, which the view's handler ignores.
  Q_EMIT currentRowChanged(table_.RecNo() - 1);
}

void MemTableModel::OnTableChange(TMemTableChange change) {
  // A change of any kind made on another thread becomes a full Reset on the model's thread.
  if (QThread::currentThread() != thread()) {
    // A change made off the UI thread: the view catches up on its own
    // thread, unless the model is gone by then.
    ForceQueue(this, [this] { Reset(); });
    return;
  }
  switch (change) {
    case TMemTableChange::Structure: Reset(); break;
    case TMemTableChange::Record: {
      // A record change redraws every column of the cursor's row only, and only when that row is
      // in range.
      const int row = table_.RecNo() - 1;
      if (row >= 0 && row < rowCount() && columnCount() > 0)
        Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
      break;
    }
    case TMemTableChange::Cursor: Q_EMIT currentRowChanged(table_.RecNo() - 1); break;
  }
}

void BindTableView(QTableView& view, MemTableModel& model) {
  view.setModel(&model);
  view.setSelectionBehavior(QAbstractItemView::SelectRows);
  view.setSelectionMode(QAbstractItemView::SingleSelection);
  view.setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The guard lets the model-to-view handler check that the view still exists.
  QPointer<QTableView> guard(&view);
  // The flag shared by both handlers stops an echo. A selection moves the cursor, which emits
  // currentRowChanged, which would otherwise set the selection again.
  auto syncing = std::make_shared<bool>(false);
  QObject::connect(view.selectionModel(), &QItemSelectionModel::currentRowChanged, &model,
                   [&model, syncing](const QModelIndex& current) {
                     if (*syncing || !current.isValid()) return;
                     platform::TMemTable& t = model.Table();
                     // Reselecting the record the cursor is already on causes no SetRecNo.
                     if (t.RecNo() == current.row() + 1) return;
                     *syncing = true;
                     try {
                       t.SetRecNo(current.row() + 1);
                     } catch (...) {
                       *syncing = false;
                       throw;
                     }
                     *syncing = false;
                   });
  QObject::connect(&model, &MemTableModel::currentRowChanged, &view, [guard, &model, syncing](int row) {
    // Rows outside the model are ignored, so RecNo 0 (row -1) leaves the selection as it is.
    if (*syncing || !guard || row < 0 || row >= model.rowCount()) return;
    *syncing = true;
    guard->selectionModel()->setCurrentIndex(model.index(row, 0),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    *syncing = false;
  });
}

}  // namespace ui
