#pragma once
// Esc is a window's way out: at rest it does what a click on "Sair" (or the
// button that closes the window) does; while a record is being edited, and
// while "Sair" is disabled or covered (a panel open over the window), it
// does nothing and what was typed stays.
//
//   testsupport::EscNaoSaiDaEdicao(janela);          // in the middle of an edit
//   testsupport::EscFazOQueSairFaz(janela, *btnSair);  // at rest
//   testsupport::EscNoCadastroEmEdicao(janela, *paginas, *edtNome, *btnVoltar, *btnSair);
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabWidget>
#include <QWidget>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

// The fields of the window the user can reach with the keyboard: shown,
// enabled and taking focus, neither a list nor inside one (Esc in a list
// belongs to the list, ListasDaJanela.h), nor the pop-up of a combo box.
inline std::vector<QWidget*> CamposAlcancaveis(QWidget& janela) {
  std::vector<QWidget*> campos;
  for (QWidget* w : janela.findChildren<QWidget*>()) {
    if (!w->isVisible() || !w->isEnabled() || w->focusPolicy() == Qt::NoFocus || w->window() != janela.window())
      continue;
    bool dentroDeLista = false;
    for (QWidget* p = w; p && p != &janela; p = p->parentWidget())
      if (qobject_cast<QAbstractItemView*>(p)) dentroDeLista = true;
    if (!dentroDeLista) campos.push_back(w);
  }
  return campos;
}

inline void TeclaEsc(QWidget* alvo) {
  alvo->setFocus();
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(alvo, &esc);
}

// What the window's edits and choice lists hold, by object name and order.
inline std::map<std::string, std::string> ConteudoDosCampos(QWidget& janela) {
  std::map<std::string, std::string> c;
  int i = 0;
  for (auto* e : janela.findChildren<QLineEdit*>())
    c[e->objectName().toStdString() + "#" + std::to_string(i++)] = e->text().toStdString();
  for (auto* e : janela.findChildren<QComboBox*>())
    c[e->objectName().toStdString() + "#" + std::to_string(i++)] = e->currentText().toStdString();
  return c;
}

// The window is in the middle of an edit: Esc pressed in each field the
// user can reach leaves it open with every field as it was.
inline void EscNaoSaiDaEdicao(QWidget& janela) {
  ASSERT_TRUE(janela.isVisible()) << "a janela precisa estar aberta";
  const auto antes = ConteudoDosCampos(janela);
  const auto campos = CamposAlcancaveis(janela);
  ASSERT_FALSE(campos.empty());
  for (QWidget* campo : campos) {
    SCOPED_TRACE(campo->objectName().isEmpty() ? std::string(campo->metaObject()->className())
                                               : campo->objectName().toStdString());
    TeclaEsc(campo);
    EXPECT_TRUE(janela.isVisible()) << "Esc fechou a janela no meio da edição";
    if (!janela.isVisible()) return;
  }
  EXPECT_EQ(ConteudoDosCampos(janela), antes) << "Esc mudou o que foi digitado";
}

// The window at rest: Esc pressed in a field does what one click on `sair`
// does (the caller checks what that is: the window closed, hidden ...).
inline void EscFazOQueSairFaz(QWidget& janela, QAbstractButton& sair) {
  ASSERT_TRUE(janela.isVisible()) << "a janela precisa estar aberta";
  ASSERT_TRUE(sair.isEnabled());
  const auto campos = CamposAlcancaveis(janela);
  int cliques = 0;
  const auto conexao = QObject::connect(&sair, &QAbstractButton::clicked, [&] { ++cliques; });
  TeclaEsc(campos.empty() ? &janela : campos.front());
  QObject::disconnect(conexao);
  EXPECT_EQ(cliques, 1) << "Esc não fez o que \"" << sair.text().toStdString() << "\" faz";
}

// A register on its data page (`paginas` shows it): a text typed into
// `campo` stays, and so does the page, whatever field Esc is pressed in;
// back on the list (`voltar`), Esc does what `sair` does: the window closes.
inline void EscNoCadastroEmEdicao(QWidget& janela, QTabWidget& paginas, QLineEdit& campo, QAbstractButton& voltar,
                                  QAbstractButton& sair) {
  QWidget* dados = paginas.currentWidget();
  campo.setFocus();
  campo.end(false);
  campo.insert(" DIGITADO");
  const QString digitado = campo.text();
  EscNaoSaiDaEdicao(janela);
  EXPECT_EQ(paginas.currentWidget(), dados);
  EXPECT_EQ(campo.text(), digitado);
  if (!janela.isVisible()) return;
  voltar.click();
  ASSERT_NE(paginas.currentWidget(), dados);
  EscFazOQueSairFaz(janela, sair);
  EXPECT_FALSE(janela.isVisible());
}

}  // namespace testsupport
