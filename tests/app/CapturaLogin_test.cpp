// Renders the login window to a picture. With TRELVANO_CAPTURA=<file.png>
// the picture is kept (see the README's development notes for the command
// that takes it under Xvfb).
#include <gtest/gtest.h>

#include <QGraphicsEffect>
#include <QImage>
#include <QVariantAnimation>
#include <QPixmap>

#include "QtTeste.h"
#include "app/FormLogin.h"
#include "support/TempDir.h"

namespace {

TEST(CapturaLogin, JanelaDeLoginDesenhada) {
  apptest::Aplicacao();
  testsupport::ScopedAppHome home;
  app::TfrmLogin* login = new app::TfrmLogin();
  login->resize(1280, 800);
  login->show();
  // The panel fades in after the circle has crossed the window.
  ASSERT_TRUE(apptest::EsperaAte([&] { return login->AnimationCircle->state() == QAbstractAnimation::Stopped; }));
  ASSERT_TRUE(apptest::EsperaAte([&] { return login->layoutLogin->graphicsEffect()->property("opacity").toDouble() >= 1.0; }));
  const QImage imagem = login->grab().toImage();
  EXPECT_EQ(imagem.size(), QSize(1280, 800));
  // The circle covers the left half; the fields half keeps the light background.
  EXPECT_EQ(imagem.pixelColor(40, 400), QColor(0x19, 0x28, 0x45));
  EXPECT_EQ(imagem.pixelColor(1270, 10), QColor(0xF4, 0xF6, 0xFA));
  if (const QByteArray destino = qgetenv("TRELVANO_CAPTURA"); !destino.isEmpty()) {
    EXPECT_TRUE(imagem.save(QString::fromLocal8Bit(destino), "PNG"));
  }
  delete login;
}

}  // namespace
