#pragma once
// Esc is a window's way out: at rest it does what a click on "Sair" (or the
// button that closes the window) does; while a record is being edited, and
// while "Sair" is disabled or covered (a panel open over the window), it
// does nothing and what was typed stays.
//
//   testsupport::EscNaoSaiDaEdicao(janela);          // in the middle of an edit
//   testsupport::EscFazOQueSairFaz(janela, *btnSair);  // at rest
//   testsupport::EscNoCadastroEmEdicao(janela, *paginas, *edtNome, *btnVoltar, *btnSair);
//
// Every way out of an edit (title bar, "Sair", "Voltar", Esc, the program's
// end through the main window) keeps what was typed: it asks first
// (ui::TForm::kPerguntaDescarte, "Não" keeps everything, "Sim" leaves), or it
// is disabled there and does nothing; with nothing typed nothing is asked.
//
//   testsupport::CaminhosDeSaidaDaEdicao(linhaDaTabela);
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabWidget>
#include <QWidget>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ui/Dialogs.h"
#include "ui/Form.h"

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

// Types `texto` into `campo` as the keyboard does, key by key, at the end of
// what it holds.
inline void Digita(QWidget* campo, const QString& texto) {
  campo->setFocus();
  if (auto* e = qobject_cast<QLineEdit*>(campo)) e->end(false);
  for (const QChar c : texto) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(campo, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(campo, &release);
  }
}

// A register on its data page (`paginas` shows it): a text typed into
// `campo` stays, and so does the page, whatever field Esc is pressed in;
// "Voltar" asks before it discards it, and back on the list (`voltar`), Esc
// does what `sair` does: the window closes.
inline void EscNoCadastroEmEdicao(QWidget& janela, QTabWidget& paginas, QLineEdit& campo, QAbstractButton& voltar,
                                  QAbstractButton& sair) {
  QWidget* dados = paginas.currentWidget();
  Digita(&campo, " DIGITADO");
  const QString digitado = campo.text();
  EscNaoSaiDaEdicao(janela);
  EXPECT_EQ(paginas.currentWidget(), dados);
  EXPECT_EQ(campo.text(), digitado);
  if (!janela.isVisible()) return;
  {
    ui::TDialogRecorder respostas;
    respostas.Answer(ui::TModalResult::mrYes);
    voltar.click();
    EXPECT_EQ(respostas.Texts(), std::vector<std::string>{ui::TForm::kPerguntaDescarte});
  }
  ASSERT_NE(paginas.currentWidget(), dados);
  EscFazOQueSairFaz(janela, sair);
  EXPECT_FALSE(janela.isVisible());
}

// What a way out does in the middle of an edit with something typed.
enum class TComDigitacao {
  Pergunta,     // asks kPerguntaDescarte: "Não" keeps all, "Sim" leaves
  Desabilitada  // does nothing there and asks nothing
};

// One way out of a window's edit.
struct TCaminhoDeSaida {
  std::string Nome;
  std::function<void()> Toma;
  TComDigitacao ComDigitacao = TComDigitacao::Pergunta;
  // Taken with nothing typed, it leaves (without a question).
  bool SaiSemDigitacao = true;
  // It has left: the window closed, the list page back, the program free to end.
  std::function<bool()> Saiu;
  // The question it asks, when not ui::TForm::kPerguntaDescarte (the program's
  // end names the window).
  std::string Pergunta;
};

// A window with an edit, as a row of a sweep.
struct TJanelaComEdicao {
  std::string Nome;
  // Opens the window, brings it into the middle of an edit (the record's
  // fields loaded) and runs `corpo` there; it may close the window after.
  std::function<void(const std::function<void()>& corpo)> NaEdicao;
  // The edit is still open.
  std::function<bool()> EmEdicao;
  // A field of the edit to type in (asked for after NaEdicao began).
  std::function<QWidget*()> Campo;
  std::vector<TCaminhoDeSaida> Caminhos;
};

// For each way out of the window's edit: taken with something typed, it
// asks (answered "Não": the window, its edit and every field stay as they
// were; "Sim": it leaves) or, disabled there, does nothing; taken with
// nothing typed, it asks nothing.
inline void CaminhosDeSaidaDaEdicao(const TJanelaComEdicao& j) {
  SCOPED_TRACE(j.Nome);
  for (const auto& c : j.Caminhos) {
    SCOPED_TRACE(c.Nome);
    bool rodou = false;
    j.NaEdicao([&] {
      rodou = true;
      ASSERT_TRUE(j.EmEdicao());
      QWidget* campo = j.Campo();
      ASSERT_NE(campo, nullptr);
      QWidget& janela = *campo->window();
      Digita(campo, " DIGITADO");
      const auto digitado = ConteudoDosCampos(janela);
      ui::TDialogRecorder respostas;
      respostas.Answer(ui::TModalResult::mrNo);
      c.Toma();
      const std::string pergunta = c.Pergunta.empty() ? ui::TForm::kPerguntaDescarte : c.Pergunta;
      if (c.ComDigitacao == TComDigitacao::Pergunta)
        EXPECT_EQ(respostas.Texts(), std::vector<std::string>{pergunta});
      else
        EXPECT_TRUE(respostas.Texts().empty());
      EXPECT_TRUE(janela.isVisible()) << "a janela fechou com o que foi digitado";
      EXPECT_TRUE(j.EmEdicao()) << "a edição foi deixada";
      EXPECT_EQ(ConteudoDosCampos(janela), digitado) << "o que foi digitado mudou";
      if (c.ComDigitacao != TComDigitacao::Pergunta) return;
      respostas.Clear();
      respostas.Answer(ui::TModalResult::mrYes);
      c.Toma();
      EXPECT_EQ(respostas.Texts(), std::vector<std::string>{pergunta});
      EXPECT_TRUE(c.Saiu()) << "\"Sim\" não saiu";
    });
    EXPECT_TRUE(rodou);
    rodou = false;
    j.NaEdicao([&] {
      rodou = true;
      ui::TDialogRecorder respostas;
      c.Toma();
      EXPECT_TRUE(respostas.Texts().empty()) << "perguntou sem nada digitado";
      if (c.SaiSemDigitacao) {
        EXPECT_TRUE(c.Saiu()) << "sem nada digitado, não saiu";
      } else {
        EXPECT_TRUE(j.EmEdicao());
      }
    });
    EXPECT_TRUE(rodou);
  }
}

}  // namespace testsupport
