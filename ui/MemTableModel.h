#pragma once
// Binds an in-memory table to Qt item views: one row per visible row of the
// table, one column per field (or per entry of a column list), refreshed
// whenever the table changes. The table must outlive the model.
#include <QAbstractTableModel>
#include <QPointer>
#include <string>
#include <vector>

#include "platform/MemTable.h"

class QTableView;

namespace ui {

class MemTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // A shown column: the field's name and the header title (empty: the
  // field's DisplayLabel).
  struct Column {
    std::string FieldName;
    std::string Title;
  };

  explicit MemTableModel(platform::TMemTable& table, QObject* parent = nullptr);
  ~MemTableModel() override;

  platform::TMemTable& Table() const { return table_; }

  // Shows only these columns, in this order (empty: every visible field).
  void SetColumns(std::vector<Column> columns);
  // The field shown in a column, or nullptr.
  const platform::TField* FieldAt(int column) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  // Text of a value as a grid shows it: dates "dd/mm/yyyy", numbers with a
  // decimal comma, currency with two decimals, Boolean as a check box.
  static QString DisplayText(const platform::TFieldValue& value, platform::TFieldType type);

 signals:
  // The table's cursor moved to this row (0-based; -1 when none).
  void currentRowChanged(int row);

 private:
  void OnTableChange(platform::TMemTableChange change);
  void Reset();
  std::vector<int> ShownFields() const;

  platform::TMemTable& table_;
  int handlerId_ = 0;
  std::vector<Column> columns_;
  std::vector<int> shown_;  // field index per column, -1 for an unknown field
};

// Makes `view` a list grid over `model`: whole rows are chosen one at a time,
// the view's current row and the table's cursor stay together (choosing a
// row moves the cursor, moving the cursor selects the row), and no cell
// opens for editing (a double-click does only what the window connects to
// it). A grid whose cells the user edits sets its edit triggers after
// binding.
void BindTableView(QTableView& view, MemTableModel& model);

}  // namespace ui
