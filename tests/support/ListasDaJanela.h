#pragma once
// The rule every list of a window keeps: no cell opens for editing (a
// double-click or a key does only what the window connects to it), and Esc
// pressed inside a list never closes the window. `editaveis` names the
// grids whose cells the user edits by design (their Esc still stays inside).
//
//   testsupport::VerificaListas(janela, {"gridCategoria"});
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QWidget>
#include <set>
#include <string>

namespace testsupport {

// Not a list of the window: a grid's header, or the list of a combo box
// (its pop-up).
inline bool NaoEhLista(const QWidget* v, const QWidget& janela) {
  if (qobject_cast<const QHeaderView*>(v) || v->window() != janela.window()) return true;
  for (const QWidget* w = v->parentWidget(); w && w != &janela; w = w->parentWidget())
    if (qobject_cast<const QComboBox*>(w)) return true;
  return false;
}

// Object names of the lists `janela` holds (its own, not those of combo
// boxes' pop-ups), for a test that wants to be sure it checked them.
inline std::set<std::string> ListasDe(QWidget& janela) {
  std::set<std::string> nomes;
  for (auto* v : janela.findChildren<QAbstractItemView*>())
    if (!NaoEhLista(v, janela)) nomes.insert(v->objectName().toStdString());
  return nomes;
}

inline void VerificaListas(QWidget& janela, const std::set<std::string>& editaveis = {}) {
  ASSERT_TRUE(janela.isVisible()) << "a janela precisa estar aberta";
  for (auto* v : janela.findChildren<QAbstractItemView*>()) {
    if (NaoEhLista(v, janela)) continue;
    const std::string nome = v->objectName().toStdString();
    SCOPED_TRACE(nome.empty() ? std::string("lista sem nome") : nome);
    // No cell can open for editing: the view opens none, or no cell may be edited.
    const auto* m = v->model();
    if (!editaveis.count(nome) && m && v->editTriggers() != QAbstractItemView::NoEditTriggers) {
      for (int r = 0; r < m->rowCount(); ++r)
        for (int c = 0; c < m->columnCount(); ++c)
          EXPECT_FALSE(m->flags(m->index(r, c)) & Qt::ItemIsEditable) << r << "," << c;
    }
    if (!v->isVisible() || !v->isEnabled()) continue;  // no Esc reaches a list the user cannot reach
    v->setFocus();
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(v, &esc);
    EXPECT_TRUE(janela.isVisible()) << "Esc na lista fechou a janela";
    if (!janela.isVisible()) janela.show();
  }
}

}  // namespace testsupport
