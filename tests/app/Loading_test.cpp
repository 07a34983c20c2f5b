/*
 * Tests the busy overlay and the toast of ui::TLoading, and the per-area ui::TLoadingPanel.
 * TLoading keeps one overlay and one toast at a time behind the static Show, Hide, Overlay and
 * Toast. A second Show therefore replaces the first overlay, and destroying the window drops it
 * from tracking. The overlay fills its window's rect and follows resizes, with its "Mensagem"
 * label 100 pixels narrower than the window. OpacidadeToast gives the toast's fade-in, hold and
 * fade-out curve, and each toast frees itself when its fade ends.
 */
#include "ui/Loading.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "QtTeste.h"

namespace {

class Loading : public ::testing::Test {
 protected:
  void SetUp() override { apptest::Aplicacao(); }
  // Hide clears the shared overlay after every test, so a test that fails midway leaves no overlay
  // for the next one.
  void TearDown() override { ui::TLoading::Hide(); }
};

TEST_F(Loading, OverlayCobreAJanelaEMensagemTemLarguraDaJanelaMenos100) {
  QWidget janela;
  janela.resize(600, 400);
  janela.show();
  ui::TLoading::Show(&janela, "aguarde. validando usuário...");
  QWidget* overlay = ui::TLoading::Overlay();
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(overlay->parentWidget(), &janela);
  EXPECT_EQ(overlay->geometry(), janela.rect());
  auto* msg = overlay->findChild<QLabel*>("Mensagem");
  ASSERT_NE(msg, nullptr);
  EXPECT_EQ(msg->text(), QString::fromUtf8("aguarde. validando usuário..."));
  // The window is 600 wide, so the label is 600 − 100 = 500; after the resize to 800 it must
  // become 700.
  EXPECT_EQ(msg->width(), 500);
  ASSERT_NE(overlay->findChild<QWidget*>("Arco"), nullptr);

  janela.resize(800, 500);
  // The overlay follows the resize through the event loop, so the test polls until the geometry
  // matches before checking the label.
  EXPECT_TRUE(apptest::EsperaAte([&] { return overlay->geometry() == janela.rect(); }));
  EXPECT_EQ(msg->width(), 700);

  ui::TLoading::Hide();
  EXPECT_EQ(ui::TLoading::Overlay(), nullptr);
  EXPECT_TRUE(janela.findChildren<QLabel*>("Mensagem").isEmpty());
}

// The cover darkens the window even when the window's style sheet paints
// every widget's background.
TEST_F(Loading, OverlayEscureceAJanelaComFolhaDeEstilo) {
  QWidget janela;
  janela.resize(300, 200);
  janela.setStyleSheet("background: white;");
  janela.show();
  ui::TLoading::Show(&janela, "aguarde");
  QColor canto;
  EXPECT_TRUE(apptest::EsperaAte([&] {
    // Pixel (3, 196) lies near the bottom-left corner of the 300×200 window. A lightness under 100
    // on the white background shows the cover darkened it despite the style sheet.
    canto = janela.grab().toImage().pixelColor(3, 196);
    return canto.lightness() < 100;
  })) << canto.name().toStdString();
  ui::TLoading::Hide();
  // After Hide the same pixel must be pure white again, so the darkening came from the overlay
  // alone.
  EXPECT_EQ(janela.grab().toImage().pixelColor(3, 196), QColor(Qt::white));
}

TEST_F(Loading, HideSemOverlayNaoFazNada) {
  ui::TLoading::Hide();
  EXPECT_EQ(ui::TLoading::Overlay(), nullptr);
}

// A second Show replaces the first overlay instead of leaving it behind.
TEST_F(Loading, SegundoShowSubstituiOPrimeiro) {
  QWidget a, b;
  a.resize(300, 200);
  b.resize(300, 200);
  ui::TLoading::Show(&a, "um");
  // QPointer turns null when its widget is deleted, which shows whether the second Show destroyed
  // the first overlay.
  QPointer<QWidget> primeiro = ui::TLoading::Overlay();
  ui::TLoading::Show(&a, "dois");
  EXPECT_TRUE(primeiro.isNull());
  EXPECT_EQ(a.findChildren<QLabel*>("Mensagem").size(), 1);
  // Showing on another window moves the single overlay, so the first window is left with no label.
  ui::TLoading::Show(&b, "três");
  EXPECT_TRUE(a.findChildren<QLabel*>("Mensagem").isEmpty());
  ui::TLoading::Hide();
  EXPECT_TRUE(b.findChildren<QLabel*>("Mensagem").isEmpty());
}

TEST_F(Loading, OverlayDeJanelaDestruidaNaoFicaRastreado) {
  auto janela = std::make_unique<QWidget>();
  ui::TLoading::Show(janela.get(), "x");
  // Destroying the window deletes its child overlay; Overlay must then report null, and the
  // following Hide must not touch the deleted widget.
  janela.reset();
  EXPECT_EQ(ui::TLoading::Overlay(), nullptr);
  ui::TLoading::Hide();
}

TEST(OpacidadeToast, SobeFicaEDesce) {
  struct {
    double t, esperado;
  } casos[] = {{0, 0}, {0.4165, 0.4998}, {5.0 / 6, 1}, {2.5, 1}, {4.0, 1}, {25.0 / 6, 1}, {4.5833, 0.5}, {5, 0}};
  for (const auto& c : casos) EXPECT_NEAR(ui::OpacidadeToast(c.t, 5), c.esperado, 1e-3) << c.t;
  // A zero duration yields opacity 0 at t = 1.
  EXPECT_EQ(ui::OpacidadeToast(1, 0), 0);
}

// Each toast removes itself when its own fade ends, also when a second
// toast was started meanwhile.
TEST_F(Loading, CadaToastSeLiberaAoFim) {
  QWidget janela;
  janela.resize(400, 300);
  janela.show();
  ui::TLoading::ToastMessage(&janela, "primeiro", Qt::AlignBottom, 0xFFF83939, 0xFFF9F9F9, 1);
  QPointer<QWidget> primeiro = ui::TLoading::Toast();
  ASSERT_FALSE(primeiro.isNull());
  auto* barra = primeiro->findChild<QLabel*>("Mensagem");
  ASSERT_NE(barra, nullptr);
  // The bar is 40 high and, with AlignBottom, ends 20 pixels above the window's bottom edge.
  // geometry().bottom() is inclusive, hence the −1.
  EXPECT_EQ(barra->height(), 40);
  EXPECT_EQ(barra->geometry().bottom(), janela.height() - 20 - 1);
  // Mouse events pass through the toast to the window beneath.
  EXPECT_TRUE(primeiro->testAttribute(Qt::WA_TransparentForMouseEvents));

  ui::TLoading::ToastMessage(&janela, "segundo", Qt::AlignTop, 0xFF06BE58, 0xFFF9F9F9, 2);
  QPointer<QWidget> segundo = ui::TLoading::Toast();
  // With AlignTop the bar starts 20 pixels below the top instead.
  EXPECT_EQ(segundo->findChild<QLabel*>("Mensagem")->y(), 20);

  // The first toast, started with the smaller last argument, must free itself while the second
  // still lives. The second then goes too, after which Toast() reports null.
  EXPECT_TRUE(apptest::EsperaAte([&] { return primeiro.isNull(); }, 5000));
  EXPECT_FALSE(segundo.isNull());
  EXPECT_TRUE(apptest::EsperaAte([&] { return segundo.isNull(); }, 8000));
  EXPECT_EQ(ui::TLoading::Toast(), nullptr);
}

TEST_F(Loading, PainelCobreSoSuaAreaESaiComODestrutor) {
  QWidget janela;
  janela.resize(600, 400);
  auto* area = new QWidget(&janela);
  area->setGeometry(10, 10, 200, 120);
  {
    // Unlike the static overlay, the panel is an instance bound to its area: it covers only the
    // 200×120 area with a 100-wide label, and its destructor removes the overlay when the block
    // ends.
    ui::TLoadingPanel painel(area);
    painel.Show("carregando");
    ASSERT_NE(painel.Overlay(), nullptr);
    EXPECT_EQ(painel.Overlay()->parentWidget(), area);
    EXPECT_EQ(painel.Overlay()->geometry(), area->rect());
    EXPECT_EQ(painel.Overlay()->findChild<QLabel*>("Mensagem")->width(), 100);
  }
  EXPECT_TRUE(area->findChildren<QLabel*>("Mensagem").isEmpty());
}

}  // namespace
