/*
 * Helpers that the item windows share for building screens. They set up a grid from a list of
 * column descriptions, make a styled group box, add a page with its layout to a stacked widget,
 * and place a right-aligned pair of footer buttons. Each one returns the widgets it creates, so
 * the caller can connect them.
 */
#include "windows/items/ControlesItens.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "windows/items/ElementosItens.h"

namespace itens {

// Column i of the list becomes model column i. A format is set only when it is not Padrao, and a
// width only when it is above zero; otherwise the defaults stay.
void PreparaGradeItens(QTableView* grade, ui::MemTableGridModel* modelo, const std::vector<TColunaItens>& colunas) {
  std::vector<ui::MemTableModel::Column> mostradas;
  for (const auto& c : colunas) mostradas.push_back({c.Campo, c.Titulo});
  modelo->SetColumns(mostradas);
  for (std::size_t i = 0; i < colunas.size(); ++i)
    if (colunas[i].Formato != ui::MemTableGridModel::TFormato::Padrao)
      modelo->SetFormato(static_cast<int>(i), colunas[i].Formato);
  ui::BindTableView(*grade, *modelo);
  grade->setAlternatingRowColors(true);
  grade->verticalHeader()->hide();
  grade->verticalHeader()->setDefaultSectionSize(28);
  grade->horizontalHeader()->setStretchLastSection(true);
  for (std::size_t i = 0; i < colunas.size(); ++i)
    if (colunas[i].Largura > 0) grade->setColumnWidth(static_cast<int>(i), colunas[i].Largura);
}

QGroupBox* GrupoItens(const char* titulo, QWidget* pai) {
  auto* g = new QGroupBox(QString::fromUtf8(titulo), pai);
  g->setStyleSheet(
      "QGroupBox { border: 1px solid #C9D2E0; border-radius: 6px; margin-top: 12px; padding: 10px; }"
      "QGroupBox::title { subcontrol-origin: margin; left: 10px; padding: 0 4px; color: #192845; font-weight: bold; }");
  return g;
}

// The page has no parent until the stack takes it. Its layout is handed back through the reference
// so the caller can fill it.
QWidget* PaginaDaPilha(QStackedWidget* pilha, const char* nome, QVBoxLayout*& layout) {
  auto* pagina = new QWidget;
  pagina->setObjectName(nome);
  layout = new QVBoxLayout(pagina);
  layout->setContentsMargins(0, 0, 0, 0);
  pilha->addWidget(pagina);
  return pagina;
}

// A stretch pushes both buttons to the right, action first and then back. The pair is returned in
// that order.
std::pair<QPushButton*, QPushButton*> BotoesDoRodape(QWidget* pagina, QVBoxLayout* layout,
                                                     std::pair<const char*, const char*> acao,
                                                     std::pair<const char*, const char*> voltar) {
  auto* linha = new QHBoxLayout;
  linha->addStretch();
  QPushButton* a = Botao(acao.first, acao.second, pagina);
  QPushButton* v = Botao(voltar.first, voltar.second, pagina, "voltar");
  linha->addWidget(a);
  linha->addWidget(v);
  layout->addLayout(linha);
  return {a, v};
}

}  // namespace itens
