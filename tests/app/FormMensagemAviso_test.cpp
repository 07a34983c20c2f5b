/*
 * Tests the notice window: Prepara sets the text and the COMUNICADO_EMP row id, and the "don't
 * show again" button writes CMEMP_EXIBE for that row on the server, showing a toast over the
 * window when a row was changed. Exibe reads the column back through SQL. Other tests check that
 * the text is shown exactly as stored and that the window closes from its icon or from its label.
 */
#include "app/FormMensagemAviso.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>

#include "QtTeste.h"
#include "support/CentralRows.h"
#include "support/TempDir.h"
#include "ui/Loading.h"

namespace {

// The demo data holds notice link 1 of company 1, still to be shown.
class JanelaAviso : public apptest::JanelaComServidor {
 protected:
  static std::string Exibe(int id) {
    // Yields an empty string when no row has the id, which the test with id 999 relies on.
    return testsupport::LeValor("SELECT CMEMP_EXIBE FROM COMUNICADO_EMP WHERE CMEMP_ID = " + std::to_string(id),
                                "CMEMP_EXIBE");
  }
};

TEST_F(JanelaAviso, NaoExibirMaisDesligaOAvisoEMostraOToast) {
  app::TfrmMensagemAviso janela;
  janela.Prepara("Bem-vindo ao Trelvano.", 1);
  janela.show();
  EXPECT_EQ(janela.windowTitle(), "Aviso");
  EXPECT_EQ(janela.edtComunicado->toPlainText(), "Bem-vindo ao Trelvano.");
  EXPECT_TRUE(janela.edtComunicado->isReadOnly());
  ASSERT_EQ(Exibe(1), "S");

  janela.btnNaoExibeMais->click();
  EXPECT_EQ(Exibe(1), "N");
  // The button stays enabled after a successful write.
  EXPECT_TRUE(janela.btnNaoExibeMais->isEnabled());
  QPointer<QWidget> toast = ui::TLoading::Toast();
  ASSERT_FALSE(toast.isNull());
  // Parented to the notice window, so the toast shows over it.
  EXPECT_EQ(toast->parentWidget(), &janela);
  EXPECT_EQ(toast->findChild<QLabel*>("Mensagem")->text(), QString::fromUtf8("Aviso não será mais exibido!"));
  EXPECT_TRUE(janela.isVisible());  // the window stays until the user closes it
}

// The notice shows as the firm stored it: text that looks like markup or
// holds entities is not read as rich text, and line breaks stay.
TEST_F(JanelaAviso, TextoMostradoComoGravado) {
  const struct {
    const char* nome;
    const char* texto;
  } casos[] = {
      {"etiquetas", "Leia com <b>atenção</b> o aviso."},
      {"entidade e sinais", "Preço &amp; prazo: 3 < 5 > 2"},
      {"quebras de linha e um link", "Primeira linha\nSegunda <a href=\"x\">linha</a>"},
      {"documento html", "<html><body><h1>Titulo</h1></body></html>"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    app::TfrmMensagemAviso janela;
    janela.Prepara("texto anterior", 1);
    // The second call must replace the text, not append to it.
    janela.Prepara(c.texto, 1);
    // Plain text equal to the input: nothing is parsed as markup and "\n" stays a line break.
    EXPECT_EQ(janela.edtComunicado->toPlainText().toStdString(), c.texto);
  }
}

TEST_F(JanelaAviso, LinhaInexistenteNaoGravaNemMostraToast) {
  app::TfrmMensagemAviso janela;
  janela.Prepara("Aviso", 999);
  janela.show();
  QPointer<QWidget> antes = ui::TLoading::Toast();
  janela.btnNaoExibeMais->click();
  // No row was changed, so the current toast is still whatever it was before the click, possibly
  // none.
  EXPECT_EQ(ui::TLoading::Toast(), antes.data());
  EXPECT_TRUE(janela.btnNaoExibeMais->isEnabled());
  EXPECT_EQ(Exibe(999), "");
}

TEST_F(JanelaAviso, FecharPeloIconeOuPeloTexto) {
  // Round 0 closes with the button, round 1 with the label.
  for (int i = 0; i < 2; ++i) {
    app::TfrmMensagemAviso janela;
    janela.show();
    if (i == 0) {
      janela.btnSair->click();
    } else {
      // The left button is being released with no buttons still held, at a point inside the label;
      // the label reacts to the release.
      QMouseEvent soltou(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                         Qt::NoModifier);
      QApplication::sendEvent(janela.lblSair, &soltou);
    }
    EXPECT_FALSE(janela.isVisible()) << i;
  }
}

}  // namespace
