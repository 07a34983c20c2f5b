/*
 * Builds the grid model over the window's in-memory table and its column layout. The constructor
 * hands each column's field and title to the base model, turns on row ticking and picks each
 * column's display format from its field type. data() answers each role by mixing the base model's
 * value with the grid's drawing rule, which is called once per request. headerData() shows the
 * layout's titles.
 */
#include "windows/manager/ModeloGrade.h"

#include <QColor>
#include <QFont>

#include "server/CNUtils.h"
#include "windows/manager/IconesGerenciar.h"

namespace gerenciar {

using platform::TFieldType;

TModeloGrade::TModeloGrade(platform::TMemTable& tabela, const std::vector<TColunaGrade>& colunas, TDesenho desenho,
                           QObject* parent)
    : ui::MemTableGridModel(tabela, parent), colunas_(colunas), desenho_(std::move(desenho)) {
  std::vector<Column> lista;
  for (const auto& c : colunas_) lista.push_back({c.Campo, c.Titulo});
  SetColumns(std::move(lista));
  // The user ticks the rows of a list (selecionar).
  SetMarcavel(true);
  // The index i is also the model column, because the base columns were listed in the same order
  // as colunas_. A column whose field is not in the table keeps the default format. A plain date
  // is tested before the broader date-time check.
  for (std::size_t i = 0; i < colunas_.size(); ++i) {
    const auto* def = tabela.FieldDefs().Find(colunas_[i].Campo);
    if (!def) continue;
    if (def->DataType == TFieldType::ftDate) SetFormato(static_cast<int>(i), TFormato::Data);
    else if (platform::IsDateTimeType(def->DataType)) SetFormato(static_cast<int>(i), TFormato::DataHora);
    else if (platform::IsFloatType(def->DataType)) SetFormato(static_cast<int>(i), TFormato::Milhar);
  }
}

// A negative or out-of-range column gives an empty name instead of indexing past colunas_.
std::string TModeloGrade::Campo(int coluna) const {
  return coluna >= 0 && coluna < static_cast<int>(colunas_.size()) ? colunas_[static_cast<std::size_t>(coluna)].Campo
                                                                    : std::string();
}

QVariant TModeloGrade::data(const QModelIndex& index, int role) const {
  const platform::TField* f = FieldAt(index.column());
  // Nothing is shown for a column with no field, an invalid index, or a row at or past
  // RecordCount, so a table that has shrunk is never read beyond its end.
  if (!f || !index.isValid() || index.row() >= Table().RecordCount()) return {};
  const auto& coluna = colunas_[static_cast<std::size_t>(index.column())];
  const platform::TFieldValue& v = Table().Cell(index.row(), static_cast<std::size_t>(f->Index()));
  const TFieldType tipo = f->DataType();
  const bool nulo = std::holds_alternative<std::monostate>(v);

  // The tick is answered before the drawing rule is called, so the rule never changes it and costs
  // nothing for this role.
  if (role == Qt::CheckStateRole) return ui::MemTableGridModel::data(index, role);
  if (tipo == TFieldType::ftBoolean && role == Qt::TextAlignmentRole) return QVariant(Qt::AlignCenter);

  TDesenhoCelula d;
  // With no rule, or for EditRole, the default TDesenhoCelula is used. A null cell passes empty
  // text to the rule.
  if (desenho_ && role != Qt::EditRole)
    d = desenho_(index.row(), index.column(), nulo ? std::string() : Table().CellText(index.row(), static_cast<std::size_t>(f->Index())));

  switch (role) {
    case Qt::DisplayRole:
      // Sign columns show only their image (DecorationRole). Null cells show no text.
      if (coluna.Sinal || nulo) return {};
      if (coluna.Documento) {
        // Every list shows a CNPJ (or CPF) the same way, whether the row
        // holds its digits or its mask.
        const std::string texto = Table().CellText(index.row(), static_cast<std::size_t>(f->Index()));
        const std::string digitos = TCNUtils::MascaraCNPJ(texto, false);
        // Only an all-digit result of 14 or 11 digits is masked again. Any other length, or a
        // result with other characters, shows the row's text as it is.
        const bool numero = !digitos.empty() && digitos.find_first_not_of("0123456789") == std::string::npos;
        if (numero && (digitos.size() == 14 || digitos.size() == 11))
          return QString::fromStdString(TCNUtils::MascaraCNPJ(digitos, true));
        return QString::fromStdString(texto);
      }
      return ui::MemTableGridModel::data(index, role);
    case Qt::DecorationRole:
      // A negative image index means no image.
      return d.Imagem >= 0 ? QVariant(ImagemGerenciar(d.Imagem)) : QVariant();
    case Qt::ToolTipRole:
      if (!d.Legenda.empty()) return QString::fromStdString(d.Legenda);
      // Without a caption the tooltip repeats the base display text. This is the unmasked text
      // even for document columns. Sign columns get no tooltip.
      return coluna.Sinal ? QVariant() : ui::MemTableGridModel::data(index, Qt::DisplayRole);
    case Qt::ForegroundRole:
      // A colour of zero keeps the view's default. Any other value is read as RGBA.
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
        // Padrao falls through: sign columns are centred, and the rest take the base model's
        // alignment.
        case TAlinhamento::Padrao: break;
      }
      if (coluna.Sinal) return QVariant(Qt::AlignCenter);
      return ui::MemTableGridModel::data(index, role);
    default: return ui::MemTableGridModel::data(index, role);
  }
}

QVariant TModeloGrade::headerData(int section, Qt::Orientation orientation, int role) const {
  // Columns keep the titles of their layout, blank ones included.
  if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section >= 0 &&
      section < static_cast<int>(colunas_.size()))
    return QString::fromUtf8(colunas_[static_cast<std::size_t>(section)].Titulo);
  // Vertical headers, other roles and out-of-range sections go to the base model.
  return ui::MemTableGridModel::headerData(section, orientation, role);
}

}  // namespace gerenciar
