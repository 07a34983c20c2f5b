#include "windows/manager/ModeloGrade.h"

#include <QColor>
#include <QFont>
#include <cmath>
#include <cstdio>

#include "windows/manager/IconesGerenciar.h"

namespace gerenciar {

using platform::TFieldType;

std::string FormataValor(double valor) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", std::fabs(valor));
  std::string inteiro(buf, std::string(buf).find('.'));
  const std::string decimais = std::string(buf).substr(inteiro.size() + 1);
  std::string out;
  for (std::size_t i = 0; i < inteiro.size(); ++i) {
    if (i > 0 && (inteiro.size() - i) % 3 == 0) out += '.';
    out += inteiro[i];
  }
  return (valor < 0 && std::round(valor * 100) != 0 ? "-" : "") + out + "," + decimais;
}

TModeloGrade::TModeloGrade(platform::TMemTable& tabela, const std::vector<TColunaGrade>& colunas, TDesenho desenho,
                           QObject* parent)
    : ui::MemTableModel(tabela, parent), colunas_(colunas), desenho_(std::move(desenho)) {
  std::vector<Column> lista;
  for (const auto& c : colunas_) lista.push_back({c.Campo, c.Titulo});
  SetColumns(std::move(lista));
}

std::string TModeloGrade::Campo(int coluna) const {
  return coluna >= 0 && coluna < static_cast<int>(colunas_.size()) ? colunas_[static_cast<std::size_t>(coluna)].Campo
                                                                    : std::string();
}

QVariant TModeloGrade::data(const QModelIndex& index, int role) const {
  const platform::TField* f = FieldAt(index.column());
  if (!f || !index.isValid() || index.row() >= Table().RecordCount()) return {};
  const auto& coluna = colunas_[static_cast<std::size_t>(index.column())];
  const platform::TFieldValue& v = Table().Cell(index.row(), static_cast<std::size_t>(f->Index()));
  const TFieldType tipo = f->DataType();
  const bool nulo = std::holds_alternative<std::monostate>(v);

  if (role == Qt::CheckStateRole || (tipo == TFieldType::ftBoolean && role == Qt::TextAlignmentRole))
    return role == Qt::CheckStateRole ? ui::MemTableModel::data(index, role) : QVariant(Qt::AlignCenter);

  TDesenhoCelula d;
  if (desenho_ && role != Qt::EditRole)
    d = desenho_(index.row(), index.column(), nulo ? std::string() : Table().CellText(index.row(), static_cast<std::size_t>(f->Index())));

  switch (role) {
    case Qt::DisplayRole:
      if (coluna.Sinal || nulo) return {};
      if (platform::IsDateTimeType(tipo))
        return QString::fromStdString(platform::FormatDateTime(
            tipo == TFieldType::ftDate ? "dd/mm/yyyy" : "dd/mm/yyyy hh:nn", platform::ValueAsDateTime(v)));
      if (platform::IsFloatType(tipo)) return QString::fromStdString(FormataValor(platform::ValueAsFloat(v)));
      return ui::MemTableModel::data(index, role);
    case Qt::DecorationRole:
      return d.Imagem >= 0 ? QVariant(ImagemGerenciar(d.Imagem)) : QVariant();
    case Qt::ToolTipRole:
      if (!d.Legenda.empty()) return QString::fromStdString(d.Legenda);
      return coluna.Sinal ? QVariant() : ui::MemTableModel::data(index, Qt::DisplayRole);
    case Qt::ForegroundRole:
      return d.CorTexto ? QVariant(QColor::fromRgba(d.CorTexto)) : QVariant();
    case Qt::FontRole: {
      if (!d.Negrito) return {};
      QFont fonte;
      fonte.setBold(true);
      return fonte;
    }
    case Qt::TextAlignmentRole:
      switch (d.Alinhamento) {
        case TAlinhamento::Centro: return QVariant(Qt::AlignCenter);
        case TAlinhamento::Fim: return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        case TAlinhamento::Padrao: break;
      }
      if (coluna.Sinal) return QVariant(Qt::AlignCenter);
      return ui::MemTableModel::data(index, role);
    default: return ui::MemTableModel::data(index, role);
  }
}

QVariant TModeloGrade::headerData(int section, Qt::Orientation orientation, int role) const {
  // Columns keep the titles of their layout, blank ones included.
  if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section >= 0 &&
      section < static_cast<int>(colunas_.size()))
    return QString::fromUtf8(colunas_[static_cast<std::size_t>(section)].Titulo);
  return ui::MemTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags TModeloGrade::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = ui::MemTableModel::flags(index);
  const platform::TField* campo = FieldAt(index.column());
  if (campo && campo->DataType() == TFieldType::ftBoolean && campo->FieldName() == "selecionar")
    f |= Qt::ItemIsUserCheckable;
  return f;
}

bool TModeloGrade::setData(const QModelIndex& index, const QVariant& value, int role) {
  const platform::TField* campo = FieldAt(index.column());
  if (role != Qt::CheckStateRole || !campo || campo->FieldName() != "selecionar") return false;
  platform::TMemTable& t = Table();
  if (index.row() < 0 || index.row() >= t.RecordCount()) return false;
  t.SetRecNo(index.row() + 1);
  t.Edit();
  // A null tick is stored as false.
  t.FieldByName("selecionar").SetAsBoolean(value.toInt() == Qt::Checked);
  t.Post();
  return true;
}

}  // namespace gerenciar
