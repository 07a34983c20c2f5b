#pragma once
// A grid model over an in-memory table for lists the user works on: Boolean
// columns show a box the user ticks (the tick is written into that row of
// the table), and each column may show its values in a format of its own
// (date, date and time, number with thousands separator, currency).
#include <map>

#include "ui/MemTableModel.h"

namespace ui {

class MemTableGridModel : public MemTableModel {
  Q_OBJECT

 public:
  enum class TFormato {
    Padrao,    // as MemTableModel shows it
    Data,      // dd/mm/yyyy
    DataHora,  // dd/mm/yyyy hh:nn
    Milhar,    // 1.234,56
    Milhar4,   // 1.234,5678 (percentages and quantities of four decimals)
    Unitario,  // 1.234,899: the decimals the value has, two to ten (unit values)
    Moeda,     // R$ 1.234,56
  };

  using MemTableModel::MemTableModel;

  void SetFormato(int column, TFormato formato);
  // Boolean columns take the user's tick (default: read-only).
  void SetMarcavel(bool marcavel) { marcavel_ = marcavel; }

  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

  // Text of a value in a format; empty for a null value.
  static QString Formata(const platform::TFieldValue& value, platform::TFieldType type, TFormato formato);

 private:
  std::map<int, TFormato> formatos_;
  bool marcavel_ = false;
};

}  // namespace ui
